#include "platform/mouse_queue.hpp"

#include "platform/video_memory.hpp"

namespace tarvell {

namespace {

std::int16_t clamp_to(std::int16_t value, int limit)
{
    if (value < 0)
        return 0;
    return value >= limit ? static_cast<std::int16_t>(limit - 1) : value;
}

} // namespace

bool MouseQueue::push(MouseEvent event, std::uint64_t keys_before)
{
    event.x = clamp_to(event.x, SCREEN_WIDTH_PX);
    event.y = clamp_to(event.y, SCREEN_HEIGHT_PX);
    if (count_ == CAPACITY) {
        Slot& newest = slots_[(head_ + count_ - 1) % CAPACITY];
        // Only a move may be folded, and only into a move: the press or
        // release before it must stay, or a drag would lose its end.
        const bool move = event.buttons == newest.event.buttons && count_ >= 2 &&
                          slots_[(head_ + count_ - 2) % CAPACITY].event.buttons == event.buttons &&
                          newest.keys_before == keys_before;
        if (!move)
            return false;
        newest.event = event;
        return true;
    }
    slots_[(head_ + count_) % CAPACITY] = Slot{event, keys_before};
    ++count_;
    return true;
}

void MouseQueue::pop()
{
    if (count_ == 0)
        return;
    head_ = (head_ + 1) % CAPACITY;
    --count_;
}

void MouseQueue::drop_before_key(std::uint64_t key)
{
    while (count_ > 0 && front_keys_before() <= key)
        pop();
}

} // namespace tarvell
