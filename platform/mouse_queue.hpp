#pragma once
// The mouse as a program sees it: positions in screen pixels (640 x 200,
// x from the left, y from the top) and which buttons are held. Hosts put
// an event for every press and release and for every move while a button
// is held; programs tell presses, drags and releases from the change of
// the buttons themselves.
//
// MouseQueue keeps the events a host has put in a fixed ring, each with the
// number of keys put before it, so that a program that takes keys and
// mouse events together takes them in the order they came, and a wait for
// a key alone (a question) drops the mouse events that came before its key.

#include <array>
#include <cstdint>

namespace tarvell {

inline constexpr std::uint8_t MOUSE_LEFT = 0x01;
inline constexpr std::uint8_t MOUSE_RIGHT = 0x02;
inline constexpr std::uint8_t MOUSE_MIDDLE = 0x04;

struct MouseEvent {
    std::int16_t x = 0; // 0 to 639
    std::int16_t y = 0; // 0 to 199
    std::uint8_t buttons = 0;
};

class MouseQueue {
public:
    static constexpr int CAPACITY = 64;

    // Puts an event that came after keys_before keys (a position beyond the
    // screen is brought to its edge). When the ring is full, a move is
    // folded into the newest event when that is a move with the same
    // buttons; any other event is lost and false returned.
    bool push(MouseEvent event, std::uint64_t keys_before);
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    // The oldest event and the keys put before it; only valid when not empty.
    const MouseEvent& front() const { return slots_[head_].event; }
    std::uint64_t front_keys_before() const { return slots_[head_].keys_before; }
    void pop();
    // Drops the events that came before key number key (counted from 0).
    void drop_before_key(std::uint64_t key);

private:
    struct Slot {
        MouseEvent event;
        std::uint64_t keys_before = 0;
    };
    std::array<Slot, CAPACITY> slots_{};
    int head_ = 0;
    int count_ = 0;
};

} // namespace tarvell
