// The format updater, the whole program in-process, on any old file, with
// faults injected into the file services and into the system calls below
// them.
//
// Input: a flags byte (bit 0: the bytes are shaped into old records, a par
// of 3..5 and old terrain values 0..20, so that most runs convert; bit 1:
// "old.dat" has a second hard link, so it is written in place; bit 2:
// "old.dat" is a symlink to "target.dat"; bit 3: a stale "$$$.$$$" is
// there; bit 4: no file name given), a byte choosing a fault of the file
// services (FaultyFileSystem: writes or reads that fail after some bytes, a
// failing close or rename, an open refused for the old or the temporary
// file or for every output) with a word for its count, three bytes choosing
// a failing system call (ScriptedFileCalls: which call, after how many,
// with which errno, how often), a byte for the output block size, a length
// word and the old file's bytes (at most a few old records).
//
// Checked after the run:
//   - the message is exactly one of the program's: the completion message
//     with the number of records, or one error message;
//   - after the completion message "old.dat" holds the complete conversion
//     (each old record of 601 bytes, or the short last one, as the marker,
//     the par, the terrain cells in the current numbering and the slope
//     cells), and "$$$.$$$" is gone; after any error message "old.dat"
//     holds its old bytes;
//   - "$$$.$$$" holds the whole conversion after the rename error, records
//     converted before the failure (or nothing) after a read error, and
//     otherwise is as it was;
//   - the completion message comes exactly when no fault struck and the old
//     file is valid; invalid data never completes;
//   - a hard link or a symlink stays what it was and shows the same bytes;
//     no other file changes, and no temporary output file is left (unless
//     removing it was a call made to fail);
//   - written in place (the hard link), the copies beside it are gone
//     after the run, but for the old content's copy that a "damaged"
//     message names ("old-old.dat", holding the old bytes); only where
//     removing a file was a call made to fail may "old-new.dat" (the whole
//     conversion) or "old-old.dat" (the old bytes) stay unnamed; no other
//     file appears.

#include "platform/testing/faulty_file_system.hpp"
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/fuzz_input.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/machine/machine.hpp"
#include "perlomat/old_hole_record.hpp"
#include "perlomat/perlomat.hpp"
#include "fuzz/support/scratch_folder.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/test_host.hpp"
#include "platform/testing/torn_in_place.hpp"

#include <cerrno>
#include <iterator>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvell;
using namespace tarvell::fuzzing;

namespace {

constexpr const char* OLD = "old.dat";
constexpr const char* LINK = "link.dat";
constexpr const char* TARGET = "target.dat";
constexpr std::size_t MAX_OLD_BYTES = 4 * OLD_HOLE_RECORD_SIZE + 50;

using Folder = std::map<std::string, Bytes>;

Folder folder_now(std::vector<std::string>& temporaries)
{
    Folder folder;
    for (const std::string& name : folder_entries()) {
        if (is_temporary_output(name))
            temporaries.push_back(name);
        else if (auto bytes = read_file(name))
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

// The conversion as the record formats describe it: each old record (601
// bytes, the last one maybe shorter) becomes the marker and its bytes, the
// terrain cells renumbered. records holds where each converted record ends.
struct Conversion {
    bool valid = true;
    Bytes bytes;
    std::vector<std::size_t> record_ends;
};

Conversion convert(const Bytes& old)
{
    Conversion conversion;
    for (std::size_t start = 0; start < old.size(); start += OLD_HOLE_RECORD_SIZE) {
        const std::size_t end = std::min(old.size(), start + OLD_HOLE_RECORD_SIZE);
        const std::uint8_t par = old[start];
        if (par < OLD_PAR_LOWEST || par > OLD_PAR_HIGHEST) {
            conversion.valid = false;
            return conversion;
        }
        conversion.bytes.push_back(RECORD_MARKER);
        for (std::size_t i = start; i < end; ++i) {
            const std::size_t cell = i - start - 1; // -1 for the par
            if (i == start || cell >= static_cast<std::size_t>(PLANE_CELLS)) {
                conversion.bytes.push_back(old[i]);
                continue;
            }
            const std::int16_t code = convert_terrain(old[i]);
            if (code == NO_TERRAIN_CODE) {
                conversion.valid = false;
                conversion.bytes.resize(conversion.record_ends.empty() ? 0 : conversion.record_ends.back());
                return conversion;
            }
            conversion.bytes.push_back(static_cast<std::uint8_t>(code));
        }
        conversion.record_ends.push_back(conversion.bytes.size());
    }
    return conversion;
}

struct Identity {
    bool exists = false;
    bool symlink = false;
    ino_t inode = 0;
};

Identity identity_of(const char* name)
{
    struct stat info {};
    if (::lstat(name, &info) != 0)
        return {};
    return {true, S_ISLNK(info.st_mode), info.st_ino};
}

constexpr int ERRNOS[] = {ENOSPC, EIO, EDQUOT, EXDEV, EPERM, EACCES, EINTR, EROFS};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_scratch_folder(argc, argv, "perlomat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchRun scratch;
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const std::uint8_t service_fault = input.byte();
    const std::uint16_t service_count = input.word();
    const std::uint8_t call_choice = input.byte();
    const std::uint8_t call_after = input.byte();
    const std::uint8_t call_errno = input.byte();
    const std::uint8_t block_choice = input.byte();
    Bytes old = input.counted_bytes(MAX_OLD_BYTES);
    if (flags & 1) {
        for (std::size_t i = 0; i < old.size(); ++i) {
            const std::size_t at = i % OLD_HOLE_RECORD_SIZE;
            if (at == 0)
                old[i] = static_cast<std::uint8_t>(OLD_PAR_LOWEST + old[i] % 3);
            else if (at <= static_cast<std::size_t>(PLANE_CELLS))
                old[i] = static_cast<std::uint8_t>(old[i] % (OLD_TERRAIN_HIGHEST + 1));
        }
    }
    const bool hard_linked = (flags & 2) != 0;
    const bool symlinked = !hard_linked && (flags & 4) != 0;
    if (symlinked) {
        write_file(TARGET, old);
        FUZZ_CHECK(::symlink(TARGET, OLD) == 0, "symlink failed");
    } else {
        write_file(OLD, old);
    }
    if (hard_linked)
        FUZZ_CHECK(::link(OLD, LINK) == 0, "link failed");
    const std::optional<Bytes> stale =
        (flags & 8) ? std::optional<Bytes>(Bytes{'s', 't', 'a', 'l', 'e'}) : std::nullopt;
    if (stale)
        write_file(PERLOMAT_TEMP_FILE, *stale);
    const bool no_name = (flags & 0x10) != 0;

    std::vector<std::string> temporaries;
    const Folder before = folder_now(temporaries);
    const Identity old_identity = identity_of(OLD);
    const Identity link_identity = identity_of(LINK);

    testing::ScriptedFileCalls calls;
    calls.failing = call_choice % 2 == 1;
    calls.fail_call = static_cast<testing::FileCall>((call_choice >> 1) % 9);
    calls.fail_after = call_after % 16;
    calls.fail_times = static_cast<int>(call_after >> 4) % 4 - 1;
    calls.fail_errno = ERRNOS[call_errno % std::size(ERRNOS)];
    // A write interrupted for ever would be tried for ever.
    if (calls.fail_errno == EINTR && calls.fail_times < 0)
        calls.fail_times = 3;
    const std::int32_t block_bytes = block_choice == 0 ? FILE_BLOCK_BYTES : 1 + block_choice * 7;
    HostFileSystem host_files(calls, block_bytes);
    FaultyFileSystem files(host_files);
    switch (service_fault % 10) {
    case 1: files.writes_before_failure = service_count % 3000; break;
    case 2: files.reads_before_failure = service_count % 3000; break;
    case 3: files.fail_close = true; break;
    case 4: files.fail_rename = true; break;
    case 5: files.fail_open_name = OLD; break;
    case 6: files.fail_open_name = PERLOMAT_TEMP_FILE; break;
    case 7: files.fail_open_for_writing = true; break;
    default: break; // no fault of the file services
    }
    const bool service_fault_set = service_fault % 10 >= 1 && service_fault % 10 <= 7;

    TestHost host;
    Machine machine(host, files, ConsoleKind::TEXT);
    const char* argv[] = {"perlomat", no_name ? nullptr : OLD, nullptr};
    const int status = run_program(machine, [&] { return run_perlomat(machine, no_name ? 1 : 2, argv); });
    show_run(status, host.output);
    const Folder after = folder_now(temporaries);

    const Conversion conversion = convert(old);
    const std::string completed = "\n" + std::to_string(conversion.record_ends.size()) + " Hole(s) Completed.";
    const std::string& said = host.output;
    const bool complete = said == completed;
    // The old file as it was, the conversion kept in "$$$.$$$"; or, where
    // the copy over it in place failed and it could not be made whole
    // again, its old content kept under the name the message gives.
    const std::string kept_text = std::string(OLD) + ": not changed, new content kept in $$$.$$$\n";
    const std::string damaged_start = std::string(OLD) + ": damaged, old content kept in ";
    const std::string damaged_end = ", new content kept in $$$.$$$\n";
    const bool kept = said == kept_text;
    const bool damaged = said.starts_with(damaged_start) && said.ends_with(damaged_end) &&
                         said.size() > damaged_start.size() + damaged_end.size();
    const std::optional<Bytes> now = in(after, OLD);
    const std::optional<Bytes> temp_now = in(after, PERLOMAT_TEMP_FILE);
    const bool removal_failed = calls.failing && calls.fail_call == testing::FileCall::UNLINK;

    if (no_name) {
        FUZZ_CHECK(said == PERLOMAT_USAGE && status == 1, "no file name, but \"" + said + "\"");
    } else {
        FUZZ_CHECK(complete || said == PERLOMAT_OPEN_FAILED || said == PERLOMAT_READ_ERROR ||
                       said == PERLOMAT_WRITE_ERROR || kept || damaged,
                   "message \"" + said + "\"");
        FUZZ_CHECK(status == (complete ? 0 : 1), "exit status " + std::to_string(status) + " after \"" + said + "\"");
    }
    if (complete) {
        FUZZ_CHECK(conversion.valid, "invalid old records were converted");
        FUZZ_CHECK(now == conversion.bytes, "completed, but old.dat is " + describe(now) + ", not the " +
                                                describe(conversion.bytes) + " of the conversion");
        // Only a removal made to fail may leave the converted file behind.
        FUZZ_CHECK(!temp_now || (removal_failed && temp_now == conversion.bytes),
                   "completed, but $$$.$$$ is still there: " + describe(temp_now));
    } else {
        // An old file that could only be converted in place, whose final
        // copy failed and could not be undone, is told as damaged: the
        // file the message names holds its old content, and "$$$.$$$" the
        // whole conversion. Every other error leaves it whole.
        if (damaged) {
            const std::string old_copy =
                said.substr(damaged_start.size(), said.size() - damaged_start.size() - damaged_end.size());
            FUZZ_CHECK(hard_linked && testing::read_whole(old_copy) == old && temp_now == conversion.bytes,
                       "told damaged, but " + old_copy + " does not hold the old " + describe(old) + " or $$$.$$$ is " +
                           describe(temp_now));
        } else {
            FUZZ_CHECK(now == old,
                       "\"" + said + "\", but old.dat is " + describe(now) + ", not its old " + describe(old));
        }
        if (kept || damaged) {
            FUZZ_CHECK(temp_now == conversion.bytes, "the rename failed, but $$$.$$$ is " + describe(temp_now));
        } else if (said == PERLOMAT_READ_ERROR) {
            bool converted_part = temp_now == stale;
            for (std::size_t i = 0; i <= conversion.record_ends.size() && !converted_part; ++i) {
                const std::size_t end = i == 0 ? 0 : conversion.record_ends[i - 1];
                converted_part =
                    temp_now && *temp_now == Bytes(conversion.bytes.begin(),
                                                   conversion.bytes.begin() + static_cast<std::ptrdiff_t>(end));
            }
            FUZZ_CHECK(converted_part, "after a read error $$$.$$$ is " + describe(temp_now));
        } else {
            FUZZ_CHECK(temp_now == stale, "\"" + said + "\", but $$$.$$$ is " + describe(temp_now));
        }
    }
    const bool faults = service_fault_set || calls.failing;
    if (!no_name && !faults)
        FUZZ_CHECK(said == (conversion.valid ? completed : std::string(PERLOMAT_READ_ERROR)),
                   "no fault, but \"" + said + "\"");

    // Links stay links, and show the same file.
    const Identity old_after = identity_of(OLD);
    FUZZ_CHECK(old_after.symlink == old_identity.symlink, "old.dat stopped or started being a symlink");
    if (hard_linked) {
        const Identity link_after = identity_of(LINK);
        FUZZ_CHECK(old_after.inode == old_identity.inode && link_after.inode == link_identity.inode,
                   "old.dat and its hard link are no longer the same file");
    }
    for (const auto& [name, bytes] : before) {
        if (name == OLD || name == PERLOMAT_TEMP_FILE)
            continue;
        const bool follows_old = (hard_linked && name == LINK) || (symlinked && name == TARGET);
        FUZZ_CHECK(in(after, name) == (follows_old ? now : std::optional<Bytes>(bytes)),
                   name + " is " + describe(in(after, name)));
    }
    // The copies an in-place write keeps beside the file while it copies
    // over it: what each may hold when it stays.
    std::map<std::string, Bytes> copies;
    if (hard_linked) {
        if (damaged)
            copies[said.substr(damaged_start.size(), said.size() - damaged_start.size() - damaged_end.size())] = old;
        if (removal_failed) {
            copies["old-old.dat"] = old;
            copies["old-new.dat"] = conversion.bytes;
        }
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name) != 0 || name == PERLOMAT_TEMP_FILE)
            continue;
        const auto copy = copies.find(name);
        FUZZ_CHECK(copy != copies.end(), "new file " + name + " (" + describe(bytes) + ") after \"" + said + "\"");
        FUZZ_CHECK(bytes == copy->second, "the copy " + name + " is " + describe(bytes) + ", not " +
                                              describe(copy->second) + ", after \"" + said + "\"");
    }
    FUZZ_CHECK(temporaries.empty() || removal_failed, "temporary output " + temporaries.front() + " left behind");
    return 0;
}
