/*
 * Mounts a tmpfs of limited size on a new temporary directory and moves the process into it, then
 * can fill it to a chosen level. A failed setup does not throw: it leaves the reason in why_ and
 * mounted_ false, which a test must check before relying on the disk.
 */
#include "platform/testing/small_disk.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace tarvell::testing {

namespace {
constexpr const char* FILLER = ".filler";
}

SmallDisk::SmallDisk(std::size_t size_bytes)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvell-disk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        why_ = "mkdtemp failed";
        return;
    }
    path_ = pattern;
    const std::string options = "size=" + std::to_string(size_bytes) + ",mode=0777";
    if (::geteuid() != 0) {
        why_ = "not root";
    } else if (::mount("tarvell-test", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = std::string("mount: ") + std::strerror(errno);
    } else {
        mounted_ = true;
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(path_);
    }
}

SmallDisk::~SmallDisk()
{
    std::error_code ignored;
    // The process leaves the mount before it is detached, and the directory is removed last,
    // because a mount point cannot be deleted while in use.
    if (mounted_) {
        std::filesystem::current_path(previous_, ignored);
        ::umount2(path_.c_str(), MNT_DETACH);
    }
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

void SmallDisk::fill_leaving(std::size_t free_bytes)
{
    const std::string filler = path_ + "/" + FILLER;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::vector<char> block(4096, 'F');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Single bytes take up whatever room was too small for another whole block.
    while (::write(fd, block.data(), 1) > 0) {
    }
    const off_t full = ::lseek(fd, 0, SEEK_END);
    // If the filler reached 200000 bytes and 5000 are wanted free, it is cut to 195000; asking for
    // more than it holds cuts it to 0.
    const off_t keep = full > static_cast<off_t>(free_bytes) ? full - static_cast<off_t>(free_bytes) : 0;
    if (::ftruncate(fd, keep) != 0) {
        // The disk stays full, which is the stricter case.
    }
    ::close(fd);
}

void SmallDisk::unfill()
{
    ::unlink((path_ + "/" + FILLER).c_str());
}

} // namespace tarvell::testing
