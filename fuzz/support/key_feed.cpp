/*
 * Builds the entries of a target's key table and plays them into a TestHost. The builder functions
 * fill only the KeyToken fields their kind needs, and KeyFeed::at_key_wait reads those same fields
 * back. The feed shares one FuzzInput with the target's action, so each read shifts what later
 * steps see.
 */
#include "fuzz/support/key_feed.hpp"

namespace tarvell::fuzzing {

KeyToken named_key(NamedKey key, std::uint8_t shift_state)
{
    KeyToken token;
    token.kind = KeyToken::Kind::KEY;
    token.code = pc_named_key_code(key, shift_state);
    token.shift_state = shift_state;
    return token;
}

KeyToken character_key(char character)
{
    const auto c = static_cast<std::uint8_t>(character);
    KeyToken token;
    token.kind = KeyToken::Kind::KEY;
    // Shift is settled first because the key code lookup depends on it.
    token.shift_state = pc_typed_with_shift(c) ? SHIFT_NUM_LOCK | SHIFT_LEFT : SHIFT_NUM_LOCK;
    token.code = pc_character_key_code(c, token.shift_state);
    return token;
}

KeyToken typed_text(const char* text)
{
    KeyToken token;
    token.kind = KeyToken::Kind::TEXT;
    // Only the pointer is kept, so the text must outlive the token.
    token.text = text;
    return token;
}

KeyToken raw_key()
{
    KeyToken token;
    token.kind = KeyToken::Kind::RAW;
    return token;
}

KeyToken action(int id)
{
    KeyToken token;
    token.kind = KeyToken::Kind::ACTION;
    token.action = id;
    return token;
}

KeyToken mouse_event(std::uint8_t buttons)
{
    KeyToken token;
    token.kind = KeyToken::Kind::MOUSE;
    token.buttons = buttons;
    return token;
}

// The host, input and token table are referred to, not copied, and must outlive the feed.
KeyFeed::KeyFeed(TestHost& host, FuzzInput& input, std::span<const KeyToken> tokens, std::size_t max_steps, Action act)
    : host_(host), input_(input), tokens_(tokens), steps_left_(max_steps), act_(std::move(act))
{
}

void KeyFeed::at_key_wait()
{
    while (host_.keys_left() == 0 && steps_left_ > 0 && !input_.empty()) {
        --steps_left_;
        // The table needs at least one entry; with 12 entries, byte 200 picks entry 8.
        const KeyToken& token = tokens_[input_.byte() % tokens_.size()];
        switch (token.kind) {
        case KeyToken::Kind::KEY: host_.queue_key(token.code, token.shift_state); break;
        case KeyToken::Kind::TEXT: host_.queue_text(token.text); break;
        case KeyToken::Kind::RAW: {
            // Read in its own statement, since the order of reads inside one call's arguments is
            // unspecified.
            const std::uint8_t shift_state = input_.byte();
            host_.queue_key(input_.word(), shift_state);
            break;
        }
        case KeyToken::Kind::MOUSE: {
            // Scaling keeps the pixel on screen: byte 255 gives x 637, and y 199 below.
            const int x = input_.byte() * 640 / 256;
            const int y = input_.byte() * 200 / 256;
            host_.queue_mouse(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), token.buttons);
            break;
        }
        case KeyToken::Kind::ACTION:
            // Even without a callback the step is spent, so the loop still ends.
            if (act_)
                act_(token.action, input_);
            break;
        }
    }
}

} // namespace tarvell::fuzzing
