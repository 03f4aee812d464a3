#pragma once
// The keyboard buffer: a fixed ring of key entries, filled by the host and
// emptied by the programs. Unlike the PC's buffer it tells a key of code
// 0000h (Ctrl+Break) from an empty buffer.

#include "platform/keys/key_code.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

struct KeyEntry {
    KeyCode code = 0;
    // The shift-state byte as it was when the key was pressed; hosts that
    // cannot read live modifiers report this while the key is handled.
    std::uint8_t shift_state = SHIFT_NUM_LOCK;
};

class KeyboardBuffer {
public:
    static constexpr int CAPACITY = 15;

    // Returns false, and stores nothing, when the buffer is full.
    bool push(KeyEntry entry);
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == CAPACITY; }
    int size() const { return count_; }
    // The oldest key; only valid when not empty.
    KeyEntry peek() const { return slots_[head_]; }
    // Removes and returns the oldest key; only valid when not empty.
    KeyEntry pop();
    void clear()
    {
        head_ = 0;
        count_ = 0;
    }

private:
    std::array<KeyEntry, CAPACITY> slots_{};
    int head_ = 0;
    int count_ = 0;
};

} // namespace tarvell
