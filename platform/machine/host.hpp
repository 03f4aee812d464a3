#pragma once
// What a host gives the machine: keys, time, the text streams and a place to
// show the screen. The base class is the simplest host: it reads the
// process's clock and writes to the process's standard streams; each real
// host (headless, window, terminal, test) overrides what it has.

#include <cstddef>
#include <cstdint>

namespace tarvell {

class Machine;

// How a host has the machine built on it set up, given once at attach.
struct HostSettings {
    // Whether line input shows what is typed: off where the input is a
    // pipe, whose bytes were never typed here.
    bool echo_line_input = true;
};

class Host {
public:
    virtual ~Host() = default;

    // Called once by the machine built on this host, before the program
    // runs: a host may get ready here (a terminal into single-key mode) and
    // gives the machine its settings. The default echoes line input.
    virtual HostSettings attach(Machine& machine);

    // Called whenever a program waits and the keyboard buffer is empty; a
    // timeout of 0 only looks, and never ends the program.
    // Shows machine.screen() first when video memory or the cursor changed,
    // then waits until the host has put a key (machine.put_key) or a mouse
    // event (machine.put_mouse), or timeout_ms have passed (a negative
    // timeout has no limit). When no key can ever come (the end of standard
    // input, a closed window, a key script used up), it ends the program
    // through machine.halt().
    virtual void wait_input(Machine& machine, int timeout_ms) = 0;

    // Sleeps about ms milliseconds without looking for keys (the tick waits
    // use it). Test hosts advance their clock instead.
    virtual void sleep_ms(Machine& machine, int ms);

    // Microseconds on a monotonic clock; the tick counter is made from it.
    virtual std::uint64_t monotonic_us();

    // The shift-state byte. The default reports the state recorded with the
    // key last read, for hosts that only learn modifiers with each key.
    virtual std::uint8_t shift_state(const Machine& machine);

    // Console text of a program whose console is not the graphics screen.
    virtual void write_output(const char* bytes, std::size_t count);
    // Error text; standard error by default.
    virtual void write_error(const char* bytes, std::size_t count);

    // Called by the machine when the program writes console text for the
    // first time since it last took a key (unread true), and when it next
    // takes a key (unread false). The default does nothing; the window host
    // keeps the last screen open when a program ends with text unread.
    virtual void console_text_unread(bool unread);

    // Called by the program (Machine::set_document) when the file it works
    // on or its place in that file changes: name is the file as the program
    // now knows it ("" before one is named), hole and holes its place (the
    // editor's "hole 3 of 18"; 0 and 0 for a program without holes). The
    // default does nothing; the window host names them in its title.
    virtual void set_document(const char* name, std::int16_t hole, std::int16_t holes);

    // Called by the program (Machine::set_document_unsaved) when its
    // document starts or stops having changes that are not in the file
    // yet: the editor's shown hole, compared with what was last loaded or
    // saved. The default does nothing; the window marks its title with a
    // "*", the page marks the course and asks before it is left.
    virtual void set_document_unsaved(bool unsaved);

    // Called once after the program has ended, with its exit status, before
    // the process ends: a host may show the last screen or write pictures.
    virtual void program_ended(Machine& machine, int status);

    // The status the process ends with, given the program's, asked after
    // program_ended: a host that failed at something it was asked for
    // (a screenshot that could not be written) gives its own failure.
    virtual int exit_status(int program_status) const;
};

} // namespace tarvell
