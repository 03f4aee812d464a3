#pragma once
// The scratch folder of a fuzzing process: made once (under
// $TARVELL_FUZZ_SCRATCH, else /dev/shm when it can be written, else the
// temporary folder) and removed when the process ends normally. For each
// input it is emptied and made the current folder, and the folder the
// process started in is current again afterwards, so that libFuzzer's own
// relative paths (corpus folders, logs) keep their meaning. The
// whole-program targets work there on real files, in memory where
// /dev/shm is there.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvell::fuzzing {

using Bytes = std::vector<std::uint8_t>;

// For LLVMFuzzerInitialize: makes the folder (the name says which target
// it is for), and makes libFuzzer's artifact paths absolute (by default
// the starting folder), since a crash inside an input is written while the
// scratch folder is current.
void prepare_scratch_folder(int* argc, char*** argv, const char* target_name);

// While it lives, the scratch folder is empty at first and current.
class ScratchRun {
public:
    ScratchRun();
    ~ScratchRun();
    ScratchRun(const ScratchRun&) = delete;
    ScratchRun& operator=(const ScratchRun&) = delete;
};

// The folder the process started in current again (before a deliberate
// abort, for instance).
void leave_scratch_folder();

// Whole-file helpers on names in the current folder.
void write_file(const std::string& name, const Bytes& bytes);
// The file's bytes, or nothing when there is no regular file of that name
// (a symlink is followed).
std::optional<Bytes> read_file(const std::string& name);
// Names of the folder's entries, sorted.
std::vector<std::string> folder_entries();
// Whether a name is a hidden temporary output file of this process
// (".NAME.PID-N~").
bool is_temporary_output(const std::string& name);

std::string describe(const std::optional<Bytes>& bytes);

// With TARVELL_FUZZ_SHOW set, writes to standard error how a run ended and
// the files it left (name and size), to see what an input does:
//   TARVELL_FUZZ_SHOW=1 build/fuzz/fuzz/editor_fuzzer fuzz/corpus/editor/*
void show_run(int status, const std::string& output);

} // namespace tarvell::fuzzing
