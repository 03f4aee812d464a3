#pragma once
// courseview run in-process in a scratch folder that holds the editor's
// picture file, with what it printed caught, and the picture it wrote read
// back.

#include "courseview/courseview.hpp"
#include "platform/testing/png_pixels_reader.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <string>
#include <vector>

namespace tarvell::courseview_testing {

struct ViewRun {
    int status = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs courseview with these arguments (after the program name) in the
// current folder, its file calls through calls when given.
ViewRun run_view(const std::vector<std::string>& arguments, FileCalls* calls = nullptr);

// A course of count holes, each complete (a tee, a green, a cup), par 3 + i % 3.
std::vector<std::uint8_t> course_of(int count);

// The picture at path; an empty one (0 x 0), with a test failure, when it
// cannot be read.
testing::PngPixels read_picture(const std::string& path);

} // namespace tarvell::courseview_testing
