/*
 * Keys enter behind the newest and leave at head_, both wrapping at CAPACITY.
 */
#include "platform/machine/keyboard_buffer.hpp"

namespace tarvell {

bool KeyboardBuffer::push(KeyEntry entry)
{
    if (full())
        return false;
    // With head_ 13 and count_ 4, slot 2.
    slots_[(head_ + count_) % CAPACITY] = entry;
    ++count_;
    return true;
}

KeyEntry KeyboardBuffer::pop()
{
    KeyEntry entry = slots_[head_];
    head_ = (head_ + 1) % CAPACITY;
    --count_;
    return entry;
}

} // namespace tarvell
