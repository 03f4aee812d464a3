#pragma once
// Keys for a whole program run on a TestHost, taken from the fuzz input one
// byte per step at the program's key waits. Each byte picks an entry of the
// target's table: a key, a text typed key by key (a file name, an answer),
// a raw key code from the next two bytes, or an action of the target's own
// (cut or remove a file) that is done at that wait before the next key.
// When the input ends, or the key limit is reached, no key comes and the
// test host ends the run (exit status 3).

#include "fuzz/support/fuzz_input.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/testing/test_host.hpp"

#include <cstddef>
#include <functional>
#include <span>

namespace tarvell::fuzzing {

struct KeyToken {
    enum class Kind : std::uint8_t { KEY, TEXT, RAW, ACTION, MOUSE };
    Kind kind = Kind::KEY;
    KeyCode code = 0;
    std::uint8_t shift_state = SHIFT_NUM_LOCK;
    const char* text = nullptr;
    int action = 0;
    std::uint8_t buttons = 0; // for MOUSE
};

KeyToken named_key(NamedKey key, std::uint8_t shift_state = SHIFT_NUM_LOCK);
// The US key that types the character (Shift held where it needs it).
KeyToken character_key(char character);
KeyToken typed_text(const char* text);
KeyToken raw_key();
KeyToken action(int id);
// A mouse event with these buttons held, at the screen pixel the next two
// bytes name (x, y, each spread over the screen's width or height).
KeyToken mouse_event(std::uint8_t buttons);

class KeyFeed {
public:
    using Action = std::function<void(int id, FuzzInput& input)>;

    KeyFeed(TestHost& host, FuzzInput& input, std::span<const KeyToken> tokens, std::size_t max_steps, Action act = {});

    // For TestHost::on_key_wait: when no key is queued, does the actions
    // the input asks for here and queues the next key.
    void at_key_wait();

private:
    TestHost& host_;
    FuzzInput& input_;
    std::span<const KeyToken> tokens_;
    std::size_t steps_left_;
    Action act_;
};

} // namespace tarvell::fuzzing
