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
// Checked at every action and after the run, for every file in the folder,
// against the files as they were at the step before: a file that was there
// is unchanged, or changed only in whole 602-byte records at record
// offsets (n - 1) x 602, each record being the hole as the editor held it
// at some key wait, with no gap before it; or it is a file written whole:
// zeros and then one such record, a whole number of records long. A file
// that was not there is absent or written whole; no file the editor had is
// removed by it, and no temporary output file is left at a key wait.

#include "editor/editor.hpp"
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
#include <cstring>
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

class Run {
public:
    std::vector<Bytes> records; // the hole at every key wait so far

    void note_hole(const HoleMap& hole)
    {
        if (noted_ && std::memcmp(&hole, &last_, sizeof hole) == 0)
            return;
        last_ = hole;
        noted_ = true;
        records.push_back(record_bytes(hole));
    }

    bool is_record(const std::uint8_t* bytes) const
    {
        for (const Bytes& record : records)
            if (std::equal(record.begin(), record.end(), bytes))
                return true;
        return false;
    }

    // A file written whole by a save: zeros, then one record at its place.
    bool written_whole(const Bytes& now) const
    {
        if (now.empty() || now.size() % HOLE_RECORD_SIZE != 0)
            return false;
        const std::size_t last = now.size() - HOLE_RECORD_SIZE;
        return std::all_of(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(last),
                           [](std::uint8_t b) { return b == 0; }) &&
               is_record(now.data() + last);
    }

    // The old file with whole records written into it at record offsets.
    bool changed_in_records(const Bytes& old, const Bytes& now) const
    {
        if (now.size() < old.size())
            return false;
        for (std::size_t start = 0; start < now.size(); start += HOLE_RECORD_SIZE) {
            const std::size_t end = std::min(now.size(), start + HOLE_RECORD_SIZE);
            const bool as_before = end <= old.size() && std::equal(now.begin() + static_cast<std::ptrdiff_t>(start),
                                                                   now.begin() + static_cast<std::ptrdiff_t>(end),
                                                                   old.begin() + static_cast<std::ptrdiff_t>(start));
            if (as_before)
                continue;
            if (end - start != static_cast<std::size_t>(HOLE_RECORD_SIZE) || !is_record(now.data() + start))
                return false;
        }
        return true;
    }

    void check_against(const Folder& before, const Folder& now, const char* when) const
    {
        for (const auto& [name, old] : before) {
            const auto found = now.find(name);
            FUZZ_CHECK(found != now.end(), name + " was removed by the editor " + when);
            FUZZ_CHECK(found->second == old || changed_in_records(old, found->second) || written_whole(found->second),
                       name + " changed " + when + " from " + describe(old) + " to " + describe(found->second) +
                           " not by whole records of the holes edited");
        }
        for (const auto& [name, bytes] : now)
            if (before.find(name) == before.end())
                FUZZ_CHECK(written_whole(bytes),
                           "new file " + name + " " + when + " is " + describe(bytes) + ", not a saved hole");
    }

private:
    HoleMap last_{};
    bool noted_ = false;
};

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
    Run run;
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
        run.check_against(before, now, "before a key wait");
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
    host.on_key_wait = [&](Machine&) {
        run.note_hole(state.edited.hole);
        feed.at_key_wait();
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
    run.check_against(before, folder_now(), "at the end of the run");
    return 0;
}
