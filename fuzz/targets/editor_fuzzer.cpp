// The course editor, the whole program in-process, on any course file and
// any keys, with the course file cut short or removed while it runs.
//
// Input: a flags byte (bits 0-1: start on "course.dat", on no file, or on
// a name that does not exist yet; bit 2: a picture file too short, so the
// editor stops at once), a length word and that many bytes (at most a few
// holes) for "course.dat", then the key stream: each byte picks a key, a
// typed name, a raw key code, Ctrl+Z or Ctrl+Y, a mouse event, a quick
// complete hole, or an action done at that key wait: cut "course.dat" to
// any length or to whole holes, or remove it. "other.dat", a one-hole course, is there for the editor to be
// told to overwrite.
//
// Checked at every key wait and after the run, for every file in the
// folder, against the files as they were at the wait before: at most one
// file changed, and that one by a save of the hole shown, hole n: a file
// that was there is unchanged, or its old bytes with exactly the 602 bytes
// at (n - 1) x 602 now the record of that hole as the editor holds it (the
// file as long as before, or n x 602 where it was shorter, never with a
// gap before the record), or written whole: (n - 1) x 602 zeros and that
// record. A file that was not there is absent or written whole; no file
// the editor had is removed by it, and no temporary output file is left
// at a key wait.

#include "editor/editor.hpp"
#include "fuzz/support/folder_only_file_system.hpp"
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/fuzz_input.hpp"
#include "platform/host_file_system.hpp"
#include "fuzz/support/key_feed.hpp"
#include "platform/machine.hpp"
#include "fuzz/support/scratch_folder.hpp"
#include "platform/testing/test_host.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <unistd.h>

using namespace tarvell;
using namespace tarvell::fuzzing;

namespace {

constexpr const char* COURSE = "course.dat";
constexpr const char* OTHER = "other.dat";
constexpr std::size_t MAX_COURSE_BYTES = 5 * HOLE_RECORD_SIZE + 100;
constexpr std::size_t MAX_STEPS = 400;

enum Action { CUT_ANY = 1, CUT_WHOLE_HOLES, REMOVE, COMPLETE_HOLE };

KeyToken character_key_with_ctrl(char letter)
{
    KeyToken token;
    token.shift_state = SHIFT_NUM_LOCK | SHIFT_CTRL;
    token.code = pc_character_key_code(static_cast<std::uint8_t>(letter), token.shift_state);
    return token;
}

const std::vector<KeyToken>& editor_tokens()
{
    static const std::vector<KeyToken> tokens = [] {
        std::vector<KeyToken> t;
        for (NamedKey key : {NamedKey::UP, NamedKey::DOWN, NamedKey::LEFT, NamedKey::RIGHT}) {
            t.push_back(named_key(key));
            t.push_back(named_key(key));
            t.push_back(named_key(key, SHIFT_NUM_LOCK | SHIFT_LEFT));
        }
        for (char c = 'a'; c <= 'j'; ++c)
            t.push_back(character_key(c));
        for (char c : std::string_view(" yYnN/*12345"))
            t.push_back(character_key(c));
        t.push_back(named_key(NamedKey::ENTER));
        t.push_back(named_key(NamedKey::ENTER));
        t.push_back(named_key(NamedKey::ESC));
        t.push_back(named_key(NamedKey::BACKSPACE));
        t.push_back(typed_text(COURSE));
        t.push_back(typed_text(OTHER));
        t.push_back(typed_text("new.dat"));
        t.push_back(typed_text("vendrall.cg2"));
        t.push_back(raw_key());
        t.push_back(action(COMPLETE_HOLE));
        t.push_back(action(CUT_ANY));
        t.push_back(action(CUT_WHOLE_HOLES));
        t.push_back(action(REMOVE));
        // Undo, redo and the mouse: presses, drags and releases anywhere.
        t.push_back(character_key_with_ctrl('z'));
        t.push_back(character_key_with_ctrl('y'));
        t.push_back(mouse_event(MOUSE_LEFT));
        t.push_back(mouse_event(MOUSE_LEFT));
        t.push_back(mouse_event(0));
        return t;
    }();
    return tokens;
}

// 16 pictures of 16 x 16 pixels, each unlike the others.
Bytes stand_in_pictures(int count)
{
    Bytes bytes;
    const auto word = [&](int value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    for (int k = 0; k < count; ++k) {
        for (int row = 0; row < 16; ++row) {
            word(16);
            word((k * 16 + row) & 0xFF);
            word(0x80 | k);
        }
        word(0);
    }
    return bytes;
}

Bytes record_bytes(const HoleMap& hole)
{
    HoleRecord record{};
    encode_hole_record(hole, record);
    return Bytes(record.bytes.begin(), record.bytes.end());
}

using Folder = std::map<std::string, Bytes>;

Folder folder_now()
{
    Folder folder;
    for (const std::string& name : folder_entries()) {
        FUZZ_CHECK(!is_temporary_output(name), "temporary output " + name + " left at a key wait");
        if (auto bytes = read_file(name))
            folder[name] = std::move(*bytes);
    }
    return folder;
}

// The hole shown at a key wait: a save in the step before it wrote this
// record, of hole number.
struct ShownHole {
    Bytes record;
    std::int16_t number = 1;
};

ShownHole shown_hole(const Editor& state)
{
    return ShownHole{record_bytes(state.edited.hole), state.current_hole};
}

std::size_t record_offset(const ShownHole& shown)
{
    return static_cast<std::size_t>(shown.number - 1) * HOLE_RECORD_SIZE;
}

// A file written whole by a save: zeros, then the record at its place.
bool written_whole(const Bytes& now, const ShownHole& shown)
{
    const std::size_t at = record_offset(shown);
    return shown.number >= 1 && now.size() == at + HOLE_RECORD_SIZE &&
           std::all_of(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(at),
                       [](std::uint8_t b) { return b == 0; }) &&
           std::equal(shown.record.begin(), shown.record.end(), now.begin() + static_cast<std::ptrdiff_t>(at));
}

// The old file with the record written in place at its offset.
bool saved_in_place(const Bytes& old, const Bytes& now, const ShownHole& shown)
{
    const std::size_t at = record_offset(shown);
    if (shown.number < 1 || old.size() < at)
        return false;
    Bytes expected = old;
    expected.resize(std::max(old.size(), at + HOLE_RECORD_SIZE));
    std::copy(shown.record.begin(), shown.record.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    return now == expected;
}

void check_against(const Folder& before, const Folder& now, const ShownHole& shown, const char* when)
{
    int changed = 0;
    const std::string hole = "hole " + std::to_string(shown.number);
    for (const auto& [name, old] : before) {
        const auto found = now.find(name);
        FUZZ_CHECK(found != now.end(), name + " was removed by the editor " + when);
        if (found->second == old)
            continue;
        ++changed;
        FUZZ_CHECK(saved_in_place(old, found->second, shown) || written_whole(found->second, shown),
                   name + " changed " + when + " from " + describe(old) + " to " + describe(found->second) +
                       ", not by a save of the " + hole + " shown");
    }
    for (const auto& [name, bytes] : now)
        if (before.find(name) == before.end()) {
            ++changed;
            FUZZ_CHECK(written_whole(bytes, shown),
                       "new file " + name + " " + when + " is " + describe(bytes) + ", not the " + hole + " shown");
        }
    FUZZ_CHECK(changed <= 1, std::to_string(changed) + " files changed " + when + " by one key");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_scratch_folder(argc, argv, "editor");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchRun scratch;
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const Bytes course = input.counted_bytes(MAX_COURSE_BYTES);

    write_file(PICTURE_FILE_NAME, stand_in_pictures((flags & 4) ? 12 : 16));
    HoleMap other{};
    make_new_hole(other);
    other.terrain[0][0] = TERRAIN_TEE;
    other.terrain[5][5] = TERRAIN_GREEN;
    other.slope[5][5] = SLOPE_CUP;
    write_file(OTHER, record_bytes(other));
    const int start = flags & 3;
    if (start != 2)
        write_file(COURSE, course);

    HostFileSystem host_files;
    FolderOnlyFileSystem files(host_files);
    TestHost host;
    Machine machine(host, files, ConsoleKind::GRAPHICS);
    Editor state;
    Folder before = folder_now();

    const auto act = [&](int id, FuzzInput& in) {
        if (id == COMPLETE_HOLE) {
            // A tee, a green and a cup: what a save needs.
            host.queue_text("a");
            for (int i = 0; i < 3; ++i) {
                host.queue_key(pc_named_key_code(NamedKey::RIGHT, SHIFT_NUM_LOCK));
                host.queue_key(pc_named_key_code(NamedKey::DOWN, SHIFT_NUM_LOCK));
            }
            host.queue_text("g e ");
            return;
        }
        const Folder now = folder_now();
        const auto found = now.find(COURSE);
        if (found != now.end()) {
            const auto length = static_cast<off_t>(found->second.size());
            if (id == CUT_ANY)
                FUZZ_CHECK(::truncate(COURSE, length == 0 ? 0 : in.word() % (length + 1)) == 0, "cut failed");
            else if (id == CUT_WHOLE_HOLES)
                FUZZ_CHECK(::truncate(COURSE, HOLE_RECORD_SIZE * (in.byte() % (length / HOLE_RECORD_SIZE + 1))) == 0,
                           "cut failed");
            else if (id == REMOVE)
                FUZZ_CHECK(::unlink(COURSE) == 0, "remove failed");
        }
        before = folder_now();
    };
    KeyFeed feed(host, input, editor_tokens(), MAX_STEPS, act);
    // The folder is read again only after the editor called the file
    // system in a way that may change it; the run's end reads it anyway.
    unsigned long calls_seen = files.changing_calls();
    host.on_key_wait = [&](Machine&) {
        if (files.changing_calls() != calls_seen) {
            Folder now = folder_now();
            check_against(before, now, shown_hole(state), "at a key wait");
            before = std::move(now);
        }
        feed.at_key_wait();
        calls_seen = files.changing_calls();
    };

    std::vector<const char*> argv{"vendrall"};
    if (start != 1)
        argv.push_back(COURSE);
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    const int status = run_program(machine, [&] { return run_editor(machine, state, argc, argv.data()); });
    FUZZ_CHECK(status == 0 || status == TestHost::KEYS_USED_UP_STATUS || status == PICTURE_FILE_ERROR_STATUS,
               "exit status " + std::to_string(status));
    FUZZ_CHECK(((flags & 4) != 0) == (status == PICTURE_FILE_ERROR_STATUS), "picture file error status");

    show_run(status, host.output);
    check_against(before, folder_now(), shown_hole(state), "at the end of the run");
    return 0;
}
