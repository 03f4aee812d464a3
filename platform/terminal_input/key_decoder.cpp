#include "platform/terminal_input/key_decoder.hpp"

#include "platform/pc_keyboard.hpp"
#include "platform/utf8_decoder.hpp"

#include <array>
#include <string_view>

namespace tarvell {

namespace {

constexpr std::uint8_t ESC = 0x1B;

// The parameters of a CSI sequence: up to four, each with up to three
// colon-separated parts; -1 where one is missing.
struct CsiParameters {
    static constexpr int COUNT = 4;
    static constexpr int PARTS = 3;
    std::array<std::array<long, PARTS>, COUNT> values{};
    bool private_marker = false;
    bool intermediate = false;

    long get(int index, int part = 0, long missing = -1) const
    {
        const long value = values[index][part];
        return value < 0 ? missing : value;
    }
};

CsiParameters parse_parameters(const std::uint8_t* bytes, int count)
{
    CsiParameters parameters;
    for (auto& parts : parameters.values)
        parts.fill(-1);
    int index = 0;
    int part = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            if (index < CsiParameters::COUNT && part < CsiParameters::PARTS) {
                long& value = parameters.values[index][part];
                // Capped so that absurd digit strings cannot overflow.
                value = value < 0 ? byte - '0' : (value > 1000000 ? value : value * 10 + (byte - '0'));
            }
        } else if (byte == ';') {
            ++index;
            part = 0;
        } else if (byte == ':') {
            ++part;
        } else if (byte >= 0x3C && byte <= 0x3F) {
            parameters.private_marker = true;
        } else if (byte >= 0x20 && byte <= 0x2F) {
            parameters.intermediate = true;
        }
    }
    return parameters;
}

// The shift-state byte of xterm's modifier parameter (1 + a bit mask of
// Shift 1, Alt 2, Ctrl 4, ..., Caps Lock 64); Num Lock stays on, as it is
// when a PC starts.
std::uint8_t shift_state_of_modifier(long modifier)
{
    std::uint8_t state = SHIFT_NUM_LOCK;
    if (modifier < 1)
        return state;
    const long bits = modifier - 1;
    if (bits & 1)
        state |= SHIFT_LEFT;
    if (bits & 2)
        state |= SHIFT_ALT;
    if (bits & 4)
        state |= SHIFT_CTRL;
    if (bits & 64)
        state |= SHIFT_CAPS_LOCK;
    return state;
}

void push_named(NamedKey key, std::uint8_t shift_state, std::vector<KeyEntry>& keys)
{
    keys.push_back({pc_named_key_code(key, shift_state), shift_state});
}

void push_character(std::uint8_t character, std::uint8_t shift_state, std::vector<KeyEntry>& keys)
{
    keys.push_back({pc_character_key_code(character, shift_state), shift_state});
}

// The keys of xterm's "CSI number ~" sequences.
bool tilde_key(long number, NamedKey& key)
{
    switch (number) {
    case 1:
    case 7: key = NamedKey::HOME; return true;
    case 2: key = NamedKey::INSERT; return true;
    case 3: key = NamedKey::DELETE; return true;
    case 4:
    case 8: key = NamedKey::END; return true;
    case 5: key = NamedKey::PAGE_UP; return true;
    case 6: key = NamedKey::PAGE_DOWN; return true;
    case 11: key = NamedKey::F1; return true;
    case 12: key = NamedKey::F2; return true;
    case 13: key = NamedKey::F3; return true;
    case 14: key = NamedKey::F4; return true;
    case 15: key = NamedKey::F5; return true;
    case 17: key = NamedKey::F6; return true;
    case 18: key = NamedKey::F7; return true;
    case 19: key = NamedKey::F8; return true;
    case 20: key = NamedKey::F9; return true;
    case 21: key = NamedKey::F10; return true;
    default: return false;
    }
}

// The keys whose final byte is the same in CSI and SS3 sequences.
bool letter_key(std::uint8_t final_byte, NamedKey& key)
{
    switch (final_byte) {
    case 'A': key = NamedKey::UP; return true;
    case 'B': key = NamedKey::DOWN; return true;
    case 'C': key = NamedKey::RIGHT; return true;
    case 'D': key = NamedKey::LEFT; return true;
    case 'H': key = NamedKey::HOME; return true;
    case 'F': key = NamedKey::END; return true;
    case 'E': key = NamedKey::KP5; return true;
    case 'P': key = NamedKey::F1; return true;
    case 'Q': key = NamedKey::F2; return true;
    case 'R': key = NamedKey::F3; return true;
    case 'S': key = NamedKey::F4; return true;
    default: return false;
    }
}

// The keypad in application mode: SS3 and a letter.
bool keypad_key(std::uint8_t final_byte, NamedKey& key)
{
    if (final_byte >= 'p' && final_byte <= 'y') {
        key = static_cast<NamedKey>(static_cast<int>(NamedKey::KP0) + (final_byte - 'p'));
        return true;
    }
    switch (final_byte) {
    case 'n': key = NamedKey::KP_DOT; return true;
    case 'j': key = NamedKey::KP_STAR; return true;
    case 'o': key = NamedKey::KP_SLASH; return true;
    case 'm': key = NamedKey::KP_MINUS; return true;
    case 'k': key = NamedKey::KP_PLUS; return true;
    case 'M': key = NamedKey::KP_ENTER; return true;
    default: return false;
    }
}

// The keypad's middle key without Num Lock has a scan code but no
// character; with the lock bit cleared the table gives exactly that.
void push_key(NamedKey key, std::uint8_t shift_state, std::vector<KeyEntry>& keys)
{
    if (key == NamedKey::KP5)
        shift_state = static_cast<std::uint8_t>(shift_state & ~SHIFT_NUM_LOCK);
    push_named(key, shift_state, keys);
}

// Key numbers of the kitty keyboard protocol beyond Unicode characters.
constexpr long KITTY_KEYPAD_0 = 57399; // ... 57408 for 9
constexpr long KITTY_KEYPAD_DECIMAL = 57409;
constexpr long KITTY_KEYPAD_DIVIDE = 57410;
constexpr long KITTY_KEYPAD_MULTIPLY = 57411;
constexpr long KITTY_KEYPAD_SUBTRACT = 57412;
constexpr long KITTY_KEYPAD_ADD = 57413;
constexpr long KITTY_KEYPAD_ENTER = 57414;
constexpr long KITTY_KEYPAD_LEFT = 57417; // ... 57427, the keypad without Num Lock
constexpr long KITTY_KEYPAD_BEGIN = 57427;
constexpr long KITTY_LEFT_SHIFT = 57441;
constexpr long KITTY_LEFT_CONTROL = 57442;
constexpr long KITTY_LEFT_ALT = 57443;
constexpr long KITTY_RIGHT_SHIFT = 57447;
constexpr long KITTY_RIGHT_CONTROL = 57448;
constexpr long KITTY_RIGHT_ALT = 57449;
constexpr long KITTY_FIRST_PRIVATE = 57344;

constexpr long KITTY_RELEASE = 3;

// The modifier bit a kitty modifier key stands for, or 0.
std::uint8_t kitty_modifier_bit(long key)
{
    switch (key) {
    case KITTY_LEFT_SHIFT: return SHIFT_LEFT;
    case KITTY_RIGHT_SHIFT: return SHIFT_RIGHT;
    case KITTY_LEFT_CONTROL:
    case KITTY_RIGHT_CONTROL: return SHIFT_CTRL;
    case KITTY_LEFT_ALT:
    case KITTY_RIGHT_ALT: return SHIFT_ALT;
    default: return 0;
    }
}

} // namespace

int KeyDecoder::pending_timeout_ms() const
{
    return state_ == State::STRING || state_ == State::STRING_ESCAPE ? STRING_TIMEOUT_MS : options_.escape_timeout_ms;
}

void KeyDecoder::start(State state)
{
    state_ = state;
    length_ = 0;
    overflowed_ = false;
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<KeyEntry>& keys)
{
    switch (state_) {
    case State::GROUND: ground_byte(byte, keys); return;
    case State::ESCAPE:
        switch (byte) {
        case '[': start(State::CSI); return;
        case 'O': start(State::SS3); return;
        case 'P':
        case ']':
        case '_':
        case '^':
        case 'X':
            if (options_.terminal_replies) {
                start(State::STRING);
                return;
            }
            break;
        case ESC: push_named(NamedKey::ESC, SHIFT_NUM_LOCK, keys); return; // a new sequence may start with this one
        default: break;
        }
        // ESC and a character: the Esc key, then that key. (Alt as an ESC
        // prefix is not read, so that Esc and a quick answer that arrive
        // together over a slow link stay two keys.)
        state_ = State::GROUND;
        push_named(NamedKey::ESC, SHIFT_NUM_LOCK, keys);
        ground_byte(byte, keys);
        return;
    case State::CSI:
        if (byte >= 0x40 && byte <= 0x7E) {
            if (byte == '[' && length_ == 0) {
                state_ = State::LINUX_FUNCTION; // the Linux console's F1..F5: ESC [ [ A..E
                return;
            }
            state_ = State::GROUND;
            if (!overflowed_)
                end_csi(byte, keys);
            return;
        }
        if (byte >= 0x20 && byte <= 0x3F) {
            if (length_ < MAX_SEQUENCE_BYTES)
                sequence_[length_++] = byte;
            else
                overflowed_ = true;
            return;
        }
        // Anything else breaks the sequence off; the byte counts on its own.
        state_ = State::GROUND;
        ground_byte(byte, keys);
        return;
    case State::SS3:
        if (byte >= '0' && byte <= '9' && length_ < 4) {
            sequence_[length_++] = byte; // an old xterm's modifier: ESC O 2 P
            return;
        }
        state_ = State::GROUND;
        if (byte >= 0x40 && byte <= 0x7E) {
            end_ss3(byte, keys);
            return;
        }
        ground_byte(byte, keys);
        return;
    case State::LINUX_FUNCTION:
        state_ = State::GROUND;
        if (byte >= 'A' && byte <= 'E') {
            push_named(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (byte - 'A')), SHIFT_NUM_LOCK, keys);
            return;
        }
        ground_byte(byte, keys);
        return;
    case State::STRING:
        if (byte == ESC)
            state_ = State::STRING_ESCAPE;
        else if (byte == 0x07)
            state_ = State::GROUND; // BEL ends an OSC string
        return;
    case State::STRING_ESCAPE:
        // ESC \ ends the string; another ESC begins a new sequence.
        if (byte == '\\')
            state_ = State::GROUND;
        else if (byte == ESC)
            state_ = State::ESCAPE;
        else
            state_ = State::STRING;
        return;
    }
}

void KeyDecoder::ground_byte(std::uint8_t byte, std::vector<KeyEntry>& keys)
{
    const bool line_feed_after_cr = byte == '\n' && after_carriage_return_;
    after_carriage_return_ = byte == '\r';
    if (options_.line_feed_is_enter && byte == '\n') {
        if (!line_feed_after_cr)
            push_named(NamedKey::ENTER, SHIFT_NUM_LOCK, keys);
        return;
    }
    if (options_.eight_bit_characters && byte >= 0x80) {
        push_character(byte, SHIFT_NUM_LOCK, keys);
        return;
    }
    // Characters beyond ASCII have no US key: their bytes are dropped, and
    // so are bytes that are no UTF-8. A byte that breaks a sequence off is
    // read for itself.
    if (utf8_length_ > 0) {
        utf8_bytes_[utf8_length_++] = static_cast<char>(byte);
        const Utf8Character character =
            decode_utf8(std::string_view(utf8_bytes_, static_cast<std::size_t>(utf8_length_)));
        if (character.cut_short)
            return;
        utf8_length_ = 0;
        if (character.length > 0)
            return;
    }
    if (byte >= 0x80) {
        utf8_bytes_[0] = static_cast<char>(byte);
        if (decode_utf8(std::string_view(utf8_bytes_, 1)).cut_short)
            utf8_length_ = 1;
        return;
    }
    switch (byte) {
    case ESC: start(State::ESCAPE); return;
    case '\r': push_named(NamedKey::ENTER, SHIFT_NUM_LOCK, keys); return;
    case '\n': keys.push_back({make_key(0x1C, 0x0A), SHIFT_NUM_LOCK | SHIFT_CTRL}); return;
    case '\t': push_named(NamedKey::TAB, SHIFT_NUM_LOCK, keys); return;
    case 0x08:
    case 0x7F: push_named(NamedKey::BACKSPACE, SHIFT_NUM_LOCK, keys); return;
    case 0x00: push_character('2', SHIFT_NUM_LOCK | SHIFT_CTRL, keys); return;
    case 0x1C: push_character('\\', SHIFT_NUM_LOCK | SHIFT_CTRL, keys); return;
    case 0x1D: push_character(']', SHIFT_NUM_LOCK | SHIFT_CTRL, keys); return;
    case 0x1E: push_character('6', SHIFT_NUM_LOCK | SHIFT_CTRL, keys); return;
    case 0x1F: push_character('-', SHIFT_NUM_LOCK | SHIFT_CTRL, keys); return;
    default: break;
    }
    if (byte < 0x20) {
        push_character(static_cast<std::uint8_t>('a' + byte - 1), SHIFT_NUM_LOCK | SHIFT_CTRL, keys);
        return;
    }
    push_character(byte, pc_typed_with_shift(byte) ? SHIFT_NUM_LOCK | SHIFT_LEFT : SHIFT_NUM_LOCK, keys);
}

void KeyDecoder::end_csi(std::uint8_t final_byte, std::vector<KeyEntry>& keys)
{
    if (TerminalMouseReport report;
        mouse_reports_ != nullptr && read_sgr_mouse_report(sequence_, length_, final_byte, held_buttons_, report)) {
        held_buttons_ = report.buttons;
        report.keys_before = keys.size();
        mouse_reports_->push_back(report);
        return;
    }
    const CsiParameters parameters = parse_parameters(sequence_, length_);
    if (parameters.private_marker || parameters.intermediate)
        return; // a reply to a query, or a report the host never asked for
    const std::uint8_t shift_state = shift_state_of_modifier(parameters.get(1, 0, 1));
    const long event = parameters.get(1, 1, 1);
    if (parameters.get(1, 1) >= 0)
        knows_held_modifiers_ = true;
    if (final_byte == 'u') {
        kitty_key(keys);
        return;
    }
    if (knows_held_modifiers_)
        held_modifiers_ = static_cast<std::uint8_t>(shift_state & (SHIFT_LEFT | SHIFT_CTRL | SHIFT_ALT));
    if (event == KITTY_RELEASE)
        return;
    NamedKey key{};
    if (final_byte == '~') {
        if (tilde_key(parameters.get(0, 0, 0), key))
            push_key(key, shift_state, keys);
        return;
    }
    if (final_byte == 'Z') {
        push_named(NamedKey::TAB, shift_state | SHIFT_LEFT, keys); // Shift+Tab
        return;
    }
    if (final_byte >= 'a' && final_byte <= 'd') {
        // rxvt's Shift+arrows
        static constexpr NamedKey ARROWS[] = {NamedKey::UP, NamedKey::DOWN, NamedKey::RIGHT, NamedKey::LEFT};
        push_named(ARROWS[final_byte - 'a'], SHIFT_NUM_LOCK | SHIFT_LEFT, keys);
        return;
    }
    if (letter_key(final_byte, key))
        push_key(key, shift_state, keys);
}

void KeyDecoder::end_ss3(std::uint8_t final_byte, std::vector<KeyEntry>& keys)
{
    long modifier = 1;
    if (length_ > 0) {
        modifier = 0;
        for (int i = 0; i < length_; ++i)
            modifier = modifier * 10 + (sequence_[i] - '0');
    }
    const std::uint8_t shift_state = shift_state_of_modifier(modifier);
    NamedKey key{};
    // The application keypad's digits are typed with Num Lock on, its 5
    // (SS3 u) as well: only the middle key's own letter E lacks the lock.
    if (letter_key(final_byte, key))
        push_key(key, shift_state, keys);
    else if (keypad_key(final_byte, key))
        push_named(key, shift_state, keys);
}

void KeyDecoder::kitty_key(std::vector<KeyEntry>& keys)
{
    const CsiParameters parameters = parse_parameters(sequence_, length_);
    const long key = parameters.get(0, 0, 0);
    const long shifted = parameters.get(0, 1);
    const std::uint8_t shift_state = shift_state_of_modifier(parameters.get(1, 0, 1));
    const bool release = parameters.get(1, 1, 1) == KITTY_RELEASE;
    const bool shift = (shift_state & SHIFT_LEFT) != 0;

    if (const std::uint8_t bit = kitty_modifier_bit(key); bit != 0) {
        knows_held_modifiers_ = knows_held_modifiers_ || release;
        held_modifiers_ = release ? static_cast<std::uint8_t>(held_modifiers_ & ~bit)
                                  : static_cast<std::uint8_t>(held_modifiers_ | bit);
        return;
    }
    if (knows_held_modifiers_) {
        // Which Shift key is held is known only from the modifier keys' own
        // reports; keep that, and take the rest from this report.
        const std::uint8_t shifts = shift ? static_cast<std::uint8_t>(held_modifiers_ & (SHIFT_LEFT | SHIFT_RIGHT)) : 0;
        held_modifiers_ = static_cast<std::uint8_t>((shifts != 0 ? shifts : (shift ? SHIFT_LEFT : 0)) |
                                                    (shift_state & (SHIFT_CTRL | SHIFT_ALT)));
    }
    if (release)
        return;

    switch (key) {
    case 27: push_named(NamedKey::ESC, shift_state, keys); return;
    case 13: push_named(NamedKey::ENTER, shift_state, keys); return;
    case 9: push_named(NamedKey::TAB, shift_state, keys); return;
    case 8:
    case 127: push_named(NamedKey::BACKSPACE, shift_state, keys); return;
    case KITTY_KEYPAD_DECIMAL: push_named(NamedKey::KP_DOT, shift_state, keys); return;
    case KITTY_KEYPAD_DIVIDE: push_named(NamedKey::KP_SLASH, shift_state, keys); return;
    case KITTY_KEYPAD_MULTIPLY: push_named(NamedKey::KP_STAR, shift_state, keys); return;
    case KITTY_KEYPAD_SUBTRACT: push_named(NamedKey::KP_MINUS, shift_state, keys); return;
    case KITTY_KEYPAD_ADD: push_named(NamedKey::KP_PLUS, shift_state, keys); return;
    case KITTY_KEYPAD_ENTER: push_named(NamedKey::KP_ENTER, shift_state, keys); return;
    default: break;
    }
    if (key >= KITTY_KEYPAD_0 && key <= KITTY_KEYPAD_0 + 9) {
        push_named(static_cast<NamedKey>(static_cast<int>(NamedKey::KP0) + (key - KITTY_KEYPAD_0)), shift_state, keys);
        return;
    }
    if (key >= KITTY_KEYPAD_LEFT && key <= KITTY_KEYPAD_BEGIN) {
        // The keypad with Num Lock off: its cursor and editing keys.
        static constexpr NamedKey KEYPAD[] = {NamedKey::KP4, NamedKey::KP6,    NamedKey::KP8, NamedKey::KP2,
                                              NamedKey::KP9, NamedKey::KP3,    NamedKey::KP7, NamedKey::KP1,
                                              NamedKey::KP0, NamedKey::KP_DOT, NamedKey::KP5};
        push_named(KEYPAD[key - KITTY_KEYPAD_LEFT], static_cast<std::uint8_t>(shift_state & ~SHIFT_NUM_LOCK), keys);
        return;
    }
    if (key < 0x20 || key > 0x7E || key >= KITTY_FIRST_PRIVATE)
        return; // no US key types it
    std::uint8_t character = static_cast<std::uint8_t>(key);
    if (character >= 'a' && character <= 'z') {
        // Caps Lock turns letters to capitals, and Shift back again.
        const bool caps = (shift_state & SHIFT_CAPS_LOCK) != 0;
        if (shift != caps)
            character = pc_shifted_character(character);
    } else if (shift) {
        character =
            shifted > 0x20 && shifted < 0x7F ? static_cast<std::uint8_t>(shifted) : pc_shifted_character(character);
    }
    push_character(character, shift_state, keys);
}

void KeyDecoder::finish(std::vector<KeyEntry>& keys)
{
    const State state = state_;
    state_ = State::GROUND;
    utf8_length_ = 0;
    switch (state) {
    case State::ESCAPE: push_named(NamedKey::ESC, SHIFT_NUM_LOCK, keys); return;
    case State::CSI:
    case State::SS3:
    case State::LINUX_FUNCTION: {
        if (overflowed_)
            return; // too long to have been typed by hand
        // Esc and what was typed after it, as characters.
        push_named(NamedKey::ESC, SHIFT_NUM_LOCK, keys);
        ground_byte(state == State::SS3 ? 'O' : '[', keys);
        if (state == State::LINUX_FUNCTION)
            ground_byte('[', keys);
        const int count = length_;
        for (int i = 0; i < count && state_ == State::GROUND; ++i)
            ground_byte(sequence_[i], keys);
        return;
    }
    default: return;
    }
}

} // namespace tarvell
