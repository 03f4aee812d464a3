/*
 * Sorts a terminal's byte stream, one byte at a time, into answers to the probe and bytes typed
 * meanwhile. feed() runs a state machine that gathers a control sequence or an APC string in
 * reply_; end_csi() or end_apc() then judges the gathered text and notes what it proves in
 * abilities_. The two free functions at the end hold the decisions around the parser: which
 * queries go out next, and which way of showing pixels follows from the answers.
 */
#include "platform/terminal/terminal_reply_parser.hpp"

namespace tarvell {

namespace {

constexpr std::uint8_t ESC = 0x1B;

} // namespace

void TerminalReplyParser::feed(std::uint8_t byte)
{
    switch (state_) {
    case State::GROUND:
        if (byte == ESC)
            state_ = State::ESCAPE;
        else
            other_bytes_.push_back(static_cast<char>(byte));
        return;
    case State::ESCAPE:
        reply_.clear();
        if (byte == '[') {
            state_ = State::CSI;
        } else if (byte == '_') {
            state_ = State::APC;
        } else if (byte == ESC) {
            // The first ESC was a key press, but the second may still begin an answer, so the
            // state stays ESCAPE.
            other_bytes_.push_back(static_cast<char>(ESC));
        } else {
            other_bytes_.push_back(static_cast<char>(ESC));
            other_bytes_.push_back(static_cast<char>(byte));
            state_ = State::GROUND;
        }
        return;
    case State::CSI:
        if (byte >= 0x40 && byte <= 0x7E) {
            state_ = State::GROUND;
            end_csi(byte);
        } else if (byte >= 0x20 && byte <= 0x3F) {
            if (reply_.size() < MAX_REPLY_BYTES)
                reply_.push_back(static_cast<char>(byte));
        } else {
            // Not an answer after all: hand what came on as typed.
            other_bytes_ += "\x1b[" + reply_;
            state_ = State::GROUND;
            // The state is GROUND by now, so the byte is judged afresh: an ESC begins a new
            // sequence, and the recursion goes one level deep.
            feed(byte);
        }
        return;
    case State::APC:
        // Nothing but ESC can end the string, and text past MAX_REPLY_BYTES is dropped, so a
        // string that is never closed cannot grow reply_ without bound.
        if (byte == ESC)
            state_ = State::APC_ESCAPE;
        else if (reply_.size() < MAX_REPLY_BYTES)
            reply_.push_back(static_cast<char>(byte));
        return;
    case State::APC_ESCAPE:
        if (byte == '\\') {
            state_ = State::GROUND;
            end_apc();
        } else {
            state_ = State::ESCAPE; // a new sequence; the broken string is dropped
            feed(byte);
        }
        return;
    }
}

void TerminalReplyParser::finish()
{
    if (state_ == State::ESCAPE)
        other_bytes_.push_back(static_cast<char>(ESC));
    else if (state_ == State::CSI)
        other_bytes_ += "\x1b[" + reply_;
    state_ = State::GROUND;
    reply_.clear();
}

void TerminalReplyParser::end_csi(std::uint8_t final_byte)
{
    if (!reply_.empty() && reply_[0] == '?' && final_byte == 'c') {
        // Primary device attributes: ? and a list of numbers.
        std::size_t at = 1;
        while (at < reply_.size()) {
            // For "?62;4" the first turn reads "62" and moves on to index 4, the second reads "4"
            // and stops. Whole numbers are compared, so "64" does not count as 4.
            const std::size_t end = reply_.find(';', at);
            const std::string number = reply_.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (number == "4")
                abilities_.sixel = true;
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        // No method sets this back to false, so a parser that has read one round's end stays
        // complete.
        complete_ = true;
        return;
    }
    // Any flags count, also "?0u": that the terminal answers is what matters. The round goes on
    // until the device attributes come.
    if (!reply_.empty() && reply_[0] == '?' && final_byte == 'u') {
        abilities_.kitty_keyboard = true;
        return;
    }
    // Not an answer: a key typed during the probe.
    other_bytes_ += "\x1b[" + reply_;
    other_bytes_.push_back(static_cast<char>(final_byte));
}

void TerminalReplyParser::end_apc()
{
    // "G" with the query's id and, after the semicolon, "OK".
    if (reply_.rfind("Gi=31", 0) != 0)
        return;
    // "Gi=31;OK" passes; an error text after the semicolon leaves kitty_graphics false.
    const std::size_t semicolon = reply_.find(';');
    if (semicolon != std::string::npos && reply_.compare(semicolon + 1, std::string::npos, "OK") == 0)
        abilities_.kitty_graphics = true;
}

std::string_view probe_round_queries(TerminalGraphicsChoice choice, bool in_multiplexer, int rounds_done,
                                     const TerminalAbilities& found)
{
    if (choice != TerminalGraphicsChoice::AUTO)
        return {};
    if (rounds_done == 0)
        return KEYBOARD_ROUND_QUERIES;
    if (rounds_done == 1 && found.kitty_keyboard && !in_multiplexer)
        return GRAPHICS_ROUND_QUERIES;
    return {};
}

TerminalGraphics choose_terminal_graphics(const TerminalAbilities& abilities, TerminalGraphicsChoice choice)
{
    switch (choice) {
    case TerminalGraphicsChoice::BRAILLE: return TerminalGraphics::BRAILLE;
    case TerminalGraphicsChoice::SIXEL: return TerminalGraphics::SIXEL;
    case TerminalGraphicsChoice::KITTY: return TerminalGraphics::KITTY;
    case TerminalGraphicsChoice::AUTO: break;
    }
    return abilities.kitty_graphics ? TerminalGraphics::KITTY
           : abilities.sixel        ? TerminalGraphics::SIXEL
                                    : TerminalGraphics::BRAILLE;
}

} // namespace tarvell
