// The course file utility, the whole program in-process, on a few course
// files and any keys.
//
// Input: a flags byte (bit 0: console text to the host's text stream, where
// the messages are read, rather than onto the screen; bit 1: a killed Add
// left its note beside one file), then for each of six
// names ("a.dat", "b.dat", "C.DAT", "COURSE1.DAT", "odd.dat", "notes.txt")
// a byte: bit 7 leaves the file out, bits 0-2 give its number of holes,
// bit 3 adds a few bytes, a cut-off end, so that it is no whole number of
// holes (listed with its whole holes when it has one, else not listed); a
// seed byte fills the records. With flag bit 1, a byte picks the file of
// the note and a word its length before the Add (up to its length now).
// Then the key stream: each byte picks a key, a typed name or a raw key
// code.
//
// Checked after the run, against the files as they were before it:
//   - nothing changes when the user quits, the keys run out, or a name is
//     refused;
//   - after Connect, the output is absent or as it was, or the whole holes
//     of the chosen sources joined in list order, each source's cut-off end
//     left out (Overwrite; also a new file), or its old content, a cut-off
//     end of its own included (what a note does not cut),
//     followed by them (Add), the join stopping at a chosen entry that
//     names no file; on the text console an error message is printed
//     exactly when the output was left as it was or the join stopped, each
//     source joined is told "NAME ... Connected", with " (its cut-off end
//     left out)" exactly when it had one;
//   - a killed Add's note goes exactly when its file is written (the
//     Connect output, a Divide piece), and only then what the Add left of
//     a hole past its whole ones is cut off, before anything else reads or
//     writes the file; on the text console Connect says "NAME: N bytes of a
//     cut-off hole removed from its end" exactly when it cut N > 0 bytes;
//   - after Divide, COURSE1.DAT, COURSE2.DAT, ... hold the source's whole
//     holes one each, in order (its cut-off end makes no piece), and
//     nothing else is made;
//   - no other file changes, no other file appears, and no temporary output
//     file is left.

#include "courseutil/courseutil.hpp"
#include "fuzz/support/folder_only_file_system.hpp"
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/fuzz_input.hpp"
#include "course/hole_record.hpp"
#include "platform/files/file_name_encoding.hpp"
#include "platform/files/host_file_system.hpp"
#include "fuzz/support/key_feed.hpp"
#include "platform/machine/machine.hpp"
#include "fuzz/support/scratch_folder.hpp"
#include "platform/testing/test_host.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tarvell;
using namespace tarvell::fuzzing;

namespace {

constexpr std::size_t MAX_STEPS = 300;
constexpr const char* NAMES[] = {"a.dat", "b.dat", "C.DAT", "COURSE1.DAT", "odd.dat", "notes.txt"};

const std::vector<KeyToken>& utility_tokens()
{
    static const std::vector<KeyToken> tokens = [] {
        std::vector<KeyToken> t;
        for (NamedKey key :
             {NamedKey::UP, NamedKey::DOWN, NamedKey::LEFT, NamedKey::RIGHT, NamedKey::PAGE_UP, NamedKey::PAGE_DOWN,
              NamedKey::HOME, NamedKey::END, NamedKey::ENTER, NamedKey::ENTER, NamedKey::BACKSPACE, NamedKey::ESC})
            t.push_back(named_key(key));
        for (char c : std::string_view("aaAdD ceEqoOxt."))
            t.push_back(character_key(c));
        for (const char* name : NAMES)
            t.push_back(typed_text(name));
        t.push_back(typed_text("out.dat"));
        t.push_back(typed_text("COURSE2.DAT"));
        t.push_back(raw_key());
        return t;
    }();
    return tokens;
}

using Folder = std::map<std::string, Bytes>;

Folder folder_now()
{
    Folder folder;
    for (const std::string& name : folder_entries()) {
        FUZZ_CHECK(!is_temporary_output(name), "temporary output " + name + " left behind");
        if (auto bytes = read_file(name))
            folder[name] = std::move(*bytes);
    }
    return folder;
}

std::optional<Bytes> in(const Folder& folder, const std::string& name)
{
    const auto found = folder.find(name);
    if (found == folder.end())
        return std::nullopt;
    return found->second;
}

Bytes joined(const Bytes& first, const Bytes& second)
{
    Bytes bytes = first;
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

// A course's whole holes: its bytes without a cut-off end.
Bytes whole_holes(const Bytes& course)
{
    return Bytes(course.begin(), course.end() - static_cast<std::ptrdiff_t>(course.size() % HOLE_RECORD_SIZE));
}

// The note a killed Add left beside file ("." NAME "." PID "-0.add~", of a
// process that cannot be running): the file's device, inode and length
// before the Add. The next writer of the file cuts what the Add left of a
// hole past whole ones: cut bytes, leaving cut_content.
struct KilledAdd {
    std::string file;
    std::string note;
    std::size_t cut = 0;
    Bytes cut_content;
};

constexpr const char* DEAD_PROCESS_ID = "2147483646";

std::optional<KilledAdd> leave_note(FuzzInput& input)
{
    KilledAdd killed;
    killed.file = NAMES[input.byte() % std::size(NAMES)];
    const std::uint16_t length_before = input.word();
    const auto bytes = read_file(killed.file);
    struct stat info {};
    if (!bytes || ::stat(killed.file.c_str(), &info) != 0)
        return std::nullopt;
    const std::size_t before = length_before % (bytes->size() + 1);
    killed.note = "." + killed.file + "." + DEAD_PROCESS_ID + "-0.add~";
    const std::string text =
        std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " + std::to_string(before) + "\n";
    write_file(killed.note, Bytes(text.begin(), text.end()));
    killed.cut = (bytes->size() - before) % HOLE_RECORD_SIZE;
    killed.cut_content = Bytes(bytes->begin(), bytes->end() - static_cast<std::ptrdiff_t>(killed.cut));
    return killed;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_scratch_folder(argc, argv, "courseutil");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchRun scratch;
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    for (const char* name : NAMES) {
        const std::uint8_t shape = input.byte();
        if (shape & 0x80)
            continue;
        std::uint32_t state = input.byte() * 2654435761u + 7;
        Bytes bytes;
        const std::size_t holes = shape & 7;
        const std::size_t length = holes * HOLE_RECORD_SIZE + ((shape & 8) ? 1 + (shape >> 4) : 0);
        for (std::size_t i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            bytes.push_back(i % HOLE_RECORD_SIZE == 0 ? RECORD_MARKER : static_cast<std::uint8_t>(state >> 24));
        }
        write_file(name, bytes);
    }
    const std::optional<KilledAdd> killed = (flags & 2) ? leave_note(input) : std::nullopt;
    const Folder before = folder_now();

    HostFileSystem host_files;
    FolderOnlyFileSystem files(host_files);
    TestHost host;
    const bool text_console = (flags & 1) != 0;
    Machine machine(host, files, text_console ? ConsoleKind::TEXT : ConsoleKind::GRAPHICS);
    auto state = std::make_unique<Courseutil>();
    KeyFeed feed(host, input, utility_tokens(), MAX_STEPS);
    // What the program prints after its last key wait is what it reports
    // of Connect and Divide, never a typed name's echo.
    std::size_t output_at_last_wait = 0;
    host.on_key_wait = [&](Machine&) {
        output_at_last_wait = host.output.size();
        feed.at_key_wait();
    };
    const int status = run_program(machine, [&] { return run_courseutil(machine, *state); });
    show_run(status, host.output);
    const Folder after = folder_now();

    FUZZ_CHECK(status == 0 || status == 1 || status == TestHost::KEYS_USED_UP_STATUS,
               "exit status " + std::to_string(status));
    const bool connected = status == 1 && state->connect.mode != OutputMode::NONE;
    const bool divided = status == 1 && state->divide.number != 0;
    FUZZ_CHECK(connected != divided || status != 1, "ended with both or neither of Connect and Divide");

    // The files as the run's writes found them: the noted file cut as its
    // note says, when the note went.
    const bool note_gone = killed && !in(after, killed->note);
    Folder start = before;
    if (note_gone)
        start[killed->file] = killed->cut_content;

    // The files the run may have written, with what they may now hold.
    std::map<std::string, std::vector<std::optional<Bytes>>> allowed;
    if (connected) {
        const ConnectJob& job = state->connect;
        // A typed name holds Latin-1 bytes; on disk it is UTF-8.
        const std::string output = disk_file_name(job.name);
        // The whole holes of the chosen sources in order, up to one that
        // cannot be opened (an entry of an empty catalogue names no file):
        // Connect stops there and keeps what it copied before.
        Bytes sources;
        std::vector<std::pair<std::string, bool>> joined_sources; // name, whether its end was cut off
        bool stopped_early = false;
        for (std::int16_t i = 0; i < state->chosen.count && !stopped_early; ++i) {
            const std::string source = catalogue_name(state->catalogue, state->chosen.entries[i]);
            const auto bytes = in(start, source);
            stopped_early = !bytes.has_value();
            if (!bytes)
                continue;
            const Bytes holes = whole_holes(*bytes);
            sources.insert(sources.end(), holes.begin(), holes.end());
            joined_sources.emplace_back(source, holes.size() != bytes->size());
        }
        const std::optional<Bytes> old = in(start, output);
        const std::optional<Bytes> now = in(after, output);
        const std::optional<Bytes> done = job.mode == OutputMode::ADD && old
                                              ? std::optional<Bytes>(joined(*old, sources))
                                              : std::optional<Bytes>(sources);
        FUZZ_CHECK(now == old || now == done, "Connect output " + output + " in mode " +
                                                  std::to_string(static_cast<int>(job.mode)) + " is " + describe(now) +
                                                  ", not " + describe(old) + " nor " + describe(done));
        if (text_console && done != old) {
            const bool error_shown = host.output.find("Error", output_at_last_wait) != std::string::npos;
            FUZZ_CHECK(error_shown == (now == old || stopped_early),
                       "Connect output " + output + " is " + describe(now) + (error_shown ? " after" : " without") +
                           " an error message");
        }
        if (text_console) {
            const bool cut = note_gone && killed->file == output && killed->cut > 0;
            const std::string told =
                output + ": " + std::to_string(cut ? killed->cut : 0) + " bytes of a cut-off hole removed from its end";
            FUZZ_CHECK((host.output.find(told) != std::string::npos) == cut &&
                           (cut || host.output.find("cut-off hole removed") == std::string::npos),
                       output + (cut ? " was cut, but \"" + told + "\" not told" : " was not cut, but told so"));
        }
        if (text_console && now == done && done != old) {
            // Each source joined is told, in order, and whether its end was
            // left out.
            std::size_t at = output_at_last_wait;
            for (const auto& [source, cut_off] : joined_sources) {
                const std::string told = "\n" + source + " ... Connected";
                const std::string left_out = " (its cut-off end left out)";
                at = host.output.find(told, at);
                FUZZ_CHECK(at != std::string::npos, "\"" + told.substr(1) + "\" not told");
                at += told.size();
                FUZZ_CHECK((host.output.compare(at, left_out.size(), left_out) == 0) == cut_off,
                           source + (cut_off ? " has a cut-off end, not told" : " is whole, but told cut off"));
            }
        }
        allowed[output] = {old, done};
    }
    if (divided) {
        const std::string source = catalogue_name(state->catalogue, cursor_entry(state->cursor));
        // Its size is read before any piece is opened: its whole holes then,
        // a cut-off end being no hole.
        const std::optional<Bytes> whole = in(before, source);
        const std::size_t holes = whole ? whole->size() / HOLE_RECORD_SIZE : 0;
        std::size_t made = holes;
        // A source that has a killed Add's note and a piece's name is cut
        // when that piece is opened; the pieces from there on are read from
        // what is left, and the first that is not there ends the Divide.
        std::size_t opened_last = holes; // the last piece opened for writing
        if (killed && killed->file == source) {
            for (std::size_t j = 1; j <= holes; ++j) {
                if (source != "COURSE" + std::to_string(j) + ".DAT")
                    continue;
                made = std::max(j - 1, std::min(holes, killed->cut_content.size() / HOLE_RECORD_SIZE));
                opened_last = std::min(holes, made + 1);
                if (made < j)
                    allowed[source] = {killed->cut_content}; // its piece failed: it stays as cut
            }
        }
        for (std::size_t k = 1; k <= made; ++k) {
            const std::string piece = "COURSE" + std::to_string(k) + ".DAT";
            const Bytes record(whole->begin() + static_cast<std::ptrdiff_t>((k - 1) * HOLE_RECORD_SIZE),
                               whole->begin() + static_cast<std::ptrdiff_t>(k * HOLE_RECORD_SIZE));
            FUZZ_CHECK(in(after, piece) == record, piece + " of " + source + " is " + describe(in(after, piece)) +
                                                       ", not its hole " + std::to_string(k));
            allowed[piece] = {record};
        }
        for (std::size_t k = made + 1; k <= opened_last; ++k) {
            const std::string piece = "COURSE" + std::to_string(k) + ".DAT";
            if (allowed.find(piece) == allowed.end())
                allowed[piece] = {in(start, piece)};
        }
    }

    // A note goes with the first write of its file, and only then.
    if (killed) {
        const bool written = allowed.find(killed->file) != allowed.end();
        FUZZ_CHECK(note_gone == written, "the note " + killed->note + (note_gone ? " went" : " stayed") + " where " +
                                             killed->file + (written ? " was" : " was not") + " written");
        if (note_gone)
            allowed[killed->note] = {std::nullopt};
    }

    // What the run wrote holds what it may; everything else is as it was.
    for (const auto& [name, may_hold] : allowed)
        FUZZ_CHECK(std::find(may_hold.begin(), may_hold.end(), in(after, name)) != may_hold.end(),
                   name + " is " + describe(in(after, name)) + ", none of what it may hold");
    for (const auto& [name, bytes] : before)
        if (allowed.find(name) == allowed.end())
            FUZZ_CHECK(in(after, name) == bytes, name + " changed to " + describe(in(after, name)));
    for (const auto& [name, bytes] : after)
        FUZZ_CHECK(before.find(name) != before.end() || allowed.find(name) != allowed.end(),
                   "new file " + name + " (" + describe(bytes) + ")");
    return 0;
}
