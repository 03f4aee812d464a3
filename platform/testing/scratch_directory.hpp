#pragma once
// A fresh temporary directory that is the current directory while the
// object lives; removed with everything in it afterwards.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell::testing {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

    // Whole-file helpers, relative to the directory.
    static void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes);
    static void write_text(const std::string& name, const std::string& text);
    static std::vector<std::uint8_t> read_file(const std::string& name);
    static bool exists(const std::string& name);
    // Names of the directory's entries, sorted.
    static std::vector<std::string> list();

private:
    std::string path_;
    std::string previous_;
};

} // namespace tarvell::testing
