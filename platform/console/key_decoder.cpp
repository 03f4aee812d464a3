#include "key_decoder.hpp"

#include "pc_keyboard.hpp"

namespace tarvell {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t DEL = 0x7F;

void add(DecodedKeys& out, KeyCode code, std::uint8_t shift_state = SHIFT_NUM_LOCK)
{
    if (out.count < DecodedKeys::CAPACITY)
        out.keys[out.count++] = KeyEntry{code, shift_state};
}

void add_named(DecodedKeys& out, NamedKey key, std::uint8_t shift_state = SHIFT_NUM_LOCK)
{
    add(out, pc_named_key_code(key, shift_state), shift_state);
}

// The shift state an xterm modifier parameter stands for: 1 plus a sum of
// 1 for Shift, 2 for Alt and 4 for Ctrl.
std::uint8_t modifier_shift_state(int modifier)
{
    std::uint8_t state = SHIFT_NUM_LOCK;
    if (modifier < 2)
        return state;
    const int bits = modifier - 1;
    if (bits & 1)
        state |= SHIFT_LEFT;
    if (bits & 2)
        state |= SHIFT_ALT;
    if (bits & 4)
        state |= SHIFT_CTRL;
    return state;
}

// Keys of "ESC [ n ~", by n.
bool tilde_key(int number, NamedKey& key)
{
    switch (number) {
    case 1: case 7: key = NamedKey::HOME; return true;
    case 2: key = NamedKey::INSERT; return true;
    case 3: key = NamedKey::DELETE; return true;
    case 4: case 8: key = NamedKey::END; return true;
    case 5: key = NamedKey::PAGE_UP; return true;
    case 6: key = NamedKey::PAGE_DOWN; return true;
    case 11: case 12: case 13: case 14: case 15:
        key = static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 11);
        return true;
    case 17: case 18: case 19: case 20: case 21:
        key = static_cast<NamedKey>(static_cast<int>(NamedKey::F6) + number - 17);
        return true;
    default: return false;
    }
}

// Keys named by the last byte of "ESC [ ... x" or "ESC O x".
bool letter_key(std::uint8_t letter, NamedKey& key)
{
    switch (letter) {
    case 'A': key = NamedKey::UP; return true;
    case 'B': key = NamedKey::DOWN; return true;
    case 'C': key = NamedKey::RIGHT; return true;
    case 'D': key = NamedKey::LEFT; return true;
    case 'H': key = NamedKey::HOME; return true;
    case 'F': key = NamedKey::END; return true;
    case 'P': key = NamedKey::F1; return true;
    case 'Q': key = NamedKey::F2; return true;
    case 'R': key = NamedKey::F3; return true;
    case 'S': key = NamedKey::F4; return true;
    default: return false;
    }
}

bool is_parameter_byte(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

bool is_final_byte(std::uint8_t byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}

} // namespace

DecodedKeys KeyDecoder::feed(std::uint8_t byte)
{
    DecodedKeys out;
    if (length_ == 0) {
        if (byte == ESC) {
            after_cr_ = false;
            sequence_[length_++] = byte;
            return out;
        }
        return plain_byte(byte);
    }

    if (length_ == 1) {
        if (byte == '[' || byte == 'O') {
            sequence_[length_++] = byte;
            return out;
        }
        // ESC followed by anything else was the Esc key itself.
        add_named(out, NamedKey::ESC);
        reset();
        if (byte == ESC) {
            sequence_[length_++] = byte;
            return out;
        }
        const DecodedKeys next = plain_byte(byte);
        for (int i = 0; i < next.count; ++i)
            add(out, next.keys[i].code, next.keys[i].shift_state);
        return out;
    }

    const bool ss3 = sequence_[1] == 'O';
    if (!ss3 && length_ == 2 && byte == '[') {
        sequence_[length_++] = byte;
        return out;
    }
    if (is_final_byte(byte))
        return end_sequence(byte);
    // Only a CSI sequence ("ESC [") has parameters before its last byte.
    const bool linux_function = length_ >= 3 && sequence_[2] == '[';
    if (!ss3 && !linux_function && is_parameter_byte(byte)) {
        if (length_ < MAX_SEQUENCE_BYTES)
            sequence_[length_++] = byte;
        else
            overflowed_ = true;
        return out;
    }
    // A byte that cannot belong to a sequence: what came before it is no
    // key, and the byte counts on its own.
    reset();
    if (byte == ESC) {
        sequence_[length_++] = byte;
        return out;
    }
    return plain_byte(byte);
}

DecodedKeys KeyDecoder::finish()
{
    DecodedKeys out;
    if (length_ == 0)
        return out;
    if (!overflowed_) {
        // Someone typed Esc and then a bracket or an O quickly.
        add_named(out, NamedKey::ESC);
        for (int i = 1; i < length_; ++i)
            add(out, pc_character_key_code(sequence_[i]));
    }
    reset();
    return out;
}

DecodedKeys KeyDecoder::end_sequence(std::uint8_t final_byte)
{
    DecodedKeys out;
    const bool ss3 = sequence_[1] == 'O';
    const bool linux_function = !ss3 && length_ >= 3 && sequence_[2] == '[';
    const bool usable = !overflowed_;

    // Up to two numbers separated by ';': the key number and the modifier.
    int numbers[2] = {0, 0};
    int which = 0;
    for (int i = 2; i < length_ && !ss3 && !linux_function; ++i) {
        const std::uint8_t c = sequence_[i];
        if (c >= '0' && c <= '9') {
            if (which < 2 && numbers[which] < 1000)
                numbers[which] = numbers[which] * 10 + (c - '0');
        } else if (c == ';') {
            ++which;
        }
    }
    const std::uint8_t shift_state = modifier_shift_state(numbers[1]);
    reset();
    if (!usable)
        return out;

    NamedKey key{};
    if (linux_function) {
        if (final_byte >= 'A' && final_byte <= 'E')
            add_named(out, static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + final_byte - 'A'));
    } else if (ss3) {
        if (final_byte == 'M')
            add_named(out, NamedKey::ENTER);
        else if (letter_key(final_byte, key))
            add_named(out, key);
    } else if (final_byte == '~') {
        if (tilde_key(numbers[0], key))
            add_named(out, key, shift_state);
    } else if (final_byte == 'Z') {
        add_named(out, NamedKey::TAB, SHIFT_NUM_LOCK | SHIFT_LEFT);
    } else if (letter_key(final_byte, key)) {
        add_named(out, key, shift_state);
    }
    // Any other sequence (a mouse report, F11, a focus event) is no PC key.
    return out;
}

DecodedKeys KeyDecoder::plain_byte(std::uint8_t byte)
{
    DecodedKeys out;
    const bool line_feed_after_cr = byte == '\n' && after_cr_;
    after_cr_ = byte == '\r';
    if (line_feed_after_cr)
        return out;
    switch (byte) {
    case '\r':
    case '\n':
        add_named(out, NamedKey::ENTER);
        return out;
    case DEL: // what a terminal's Backspace key sends
    case '\b':
        add_named(out, NamedKey::BACKSPACE);
        return out;
    case '\t':
        add_named(out, NamedKey::TAB);
        return out;
    case 0x00: // Ctrl+2 or Ctrl+Space
        add(out, pc_character_key_code('2', SHIFT_NUM_LOCK | SHIFT_CTRL), SHIFT_NUM_LOCK | SHIFT_CTRL);
        return out;
    default:
        break;
    }
    if (byte >= 0x01 && byte <= 0x1A) {
        const std::uint8_t state = SHIFT_NUM_LOCK | SHIFT_CTRL;
        add(out, pc_character_key_code(static_cast<std::uint8_t>('a' + byte - 1), state), state);
        return out;
    }
    add(out, pc_character_key_code(byte));
    return out;
}

void KeyDecoder::reset()
{
    length_ = 0;
    overflowed_ = false;
}

} // namespace tarvell
