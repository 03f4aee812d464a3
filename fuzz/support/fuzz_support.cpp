/*
 * Gives a fuzzing process one scratch folder and the helpers that work in it.
 * prepare_scratch_folder has to run first: it sets start_path and scratch_path, which ScratchRun,
 * leave_scratch_folder and the exit handler rely on. Each ScratchRun then enters and empties the
 * folder, and its destructor goes back to the starting folder. The file helpers resolve relative
 * names against the current folder, so they see the scratch files only while a ScratchRun lives.
 */
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/scratch_folder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell::fuzzing {

namespace fs = std::filesystem;

void invariant_broken(const char* file, int line, const char* condition, const std::string& detail)
{
    std::fprintf(stderr, "\n==== invariant broken at %s:%d\n==== %s\n==== %s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    // abort() runs no exit handlers, so the scratch folder stays on disk with the files of the
    // failing run.
    leave_scratch_folder();
    std::abort();
}

namespace {

std::string scratch_path;
std::string start_path;

void remove_scratch_folder()
{
    if (scratch_path.empty())
        return;
    std::error_code ignored;
    // Step out first, so that the folder being removed is not the current one.
    fs::current_path(start_path, ignored);
    fs::remove_all(scratch_path, ignored);
}

std::string scratch_parent()
{
    if (const char* chosen = std::getenv("TARVELL_FUZZ_SCRATCH"); chosen != nullptr && chosen[0] != '\0')
        return chosen;
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path().string();
}

// libFuzzer's flags that name where artifacts go.
bool is_artifact_flag(std::string_view argument, std::string_view& value, std::string_view& flag)
{
    for (std::string_view name : {"-artifact_prefix=", "-exact_artifact_path="}) {
        if (argument.starts_with(name)) {
            flag = name;
            value = argument.substr(name.size());
            return true;
        }
    }
    return false;
}

} // namespace

void prepare_scratch_folder(int* argc, char*** argv, const char* target_name)
{
    if (!scratch_path.empty())
        return;
    start_path = fs::current_path().string();
    const std::string parent = scratch_parent();
    std::error_code ignored;
    fs::create_directories(parent, ignored);
    std::string pattern = parent + "/tarvell-fuzz-" + target_name + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    scratch_path = pattern;
    // Registered after the two path strings were built, so at exit the handler runs before they
    // are destroyed.
    std::atexit(remove_scratch_folder);

    if (argc == nullptr || argv == nullptr)
        return;
    // The new argument list lives as long as the process.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    bool has_prefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        std::string_view value, flag;
        if (is_artifact_flag(argument, value, flag)) {
            has_prefix = true;
            // Started in /work, "-artifact_prefix=out/" becomes "-artifact_prefix=/work/out/".
            // value points into argument, so the joined string has to be complete before it
            // replaces argument.
            if (!value.empty() && value.front() != '/')
                argument = std::string(flag) + start_path + "/" + std::string(value);
        }
        arguments.push_back(argument);
    }
    if (!has_prefix)
        arguments.push_back("-artifact_prefix=" + start_path + "/");
    // Pointers are taken only after the last push_back, because growing the vector can move the
    // strings and leave earlier pointers dangling.
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
}

void leave_scratch_folder()
{
    if (!start_path.empty())
        ::chdir(start_path.c_str());
}

ScratchRun::ScratchRun()
{
    std::error_code ignored;
    // This overload throws on failure, so a run cannot go on in some other folder.
    fs::current_path(scratch_path);
    for (const auto& entry : fs::directory_iterator(scratch_path, ignored)) {
        // Permissions a run took away would stop the removal.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                        ignored);
        fs::remove_all(entry.path(), ignored);
    }
}

ScratchRun::~ScratchRun()
{
    leave_scratch_folder();
}

void write_file(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> read_file(const std::string& name)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat check then
    // turns away whatever is not a regular file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes bytes(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // read() may give less than was asked for, so it is repeated until the size from fstat is
    // reached. End of file or an error stops it early, and the resize below cuts the buffer to
    // what arrived.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> folder_entries()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool is_temporary_output(const std::string& name)
{
    // ".NAME.PID-N~" with this process's id (the programs run in it), so
    // that a file the user named ".x~" is not taken for one.
    if (name.size() < 6 || name.front() != '.' || name.back() != '~')
        return false;
    const std::string body = name.substr(0, name.size() - 1);
    const std::size_t dash = body.rfind('-');
    if (dash == std::string::npos || dash + 1 == body.size() ||
        body.find_first_not_of("0123456789", dash + 1) != std::string::npos)
        return false;
    const std::string pid_part = "." + std::to_string(::getpid());
    // With process id 42, ".a.42-7~" has its dash at 5 and ".42" just before it, so it matches.
    // ".42-7~" has its dash at 3, below the 4 needed: the extra 1 keeps the leading dot from also
    // serving as the dot before the id.
    return dash >= pid_part.size() + 1 && body.compare(dash - pid_part.size(), pid_part.size(), pid_part) == 0;
}

std::string describe(const std::optional<Bytes>& bytes)
{
    if (!bytes)
        return "absent";
    std::string text = std::to_string(bytes->size()) + " bytes";
    const std::size_t shown = std::min<std::size_t>(bytes->size(), 8);
    if (shown > 0)
        text += " starting";
    for (std::size_t i = 0; i < shown; ++i) {
        // Room for a blank, two hex digits and the terminating null.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", (*bytes)[i]);
        text += hex;
    }
    return text;
}

void show_run(int status, const std::string& output)
{
    static const bool wanted = std::getenv("TARVELL_FUZZ_SHOW") != nullptr;
    if (!wanted)
        return;
    std::string text = "exit status " + std::to_string(status) + ", files:";
    for (const std::string& name : folder_entries()) {
        const auto bytes = read_file(name);
        text += " " + name + (bytes ? "(" + std::to_string(bytes->size()) + ")" : "(not a file)");
    }
    std::string shown;
    // Only the last 120 characters are shown, with line breaks turned into "|" so that they stay
    // on one line.
    for (const char c : output.substr(output.size() > 120 ? output.size() - 120 : 0))
        shown += c == '\n' ? '|' : (c == '\r' ? ' ' : c);
    std::fprintf(stderr, "%s\n  output: %s\n", text.c_str(), shown.c_str());
}

} // namespace tarvell::fuzzing
