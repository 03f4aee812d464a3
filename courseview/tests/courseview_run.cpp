/*
 * Helpers that run courseview inside the test process and hand back its status and printed text.
 * run_view gives the run temporary files as its output streams and reads them after it returns;
 * the other two build course bytes to feed it and decode the PNG it leaves.
 */
#include "courseview/tests/courseview_run.hpp"

#include "editor/tests/editor_session.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace tarvell::courseview_testing {

namespace {

std::string read_back(std::FILE* file)
{
    std::string text;
    // The run left the position at the end, so reading starts over. The file is closed here and
    // must not be used afterwards.
    std::rewind(file);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

} // namespace

ViewRun run_view(const std::vector<std::string>& arguments, FileCalls* calls)
{
    std::vector<const char*> argv{"courseview"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // A null ends argv as in main, and is not part of the count passed on.
    argv.push_back(nullptr);
    CourseviewSetting setting;
    setting.out = std::tmpfile();
    setting.err = std::tmpfile();
    setting.calls = calls;
    ViewRun run;
    run.status = run_courseview(static_cast<int>(argv.size() - 1), argv.data(), setting);
    run.output = read_back(setting.out);
    run.errors = read_back(setting.err);
    return run;
}

std::vector<std::uint8_t> course_of(int count)
{
    std::vector<HoleMap> holes;
    // Pars repeat as 3, 4, 5, so neighbouring holes differ.
    for (int i = 0; i < count; ++i)
        holes.push_back(editor_testing::complete_hole(static_cast<std::int16_t>(3 + i % 3)));
    return editor_testing::course_bytes(holes);
}

testing::PngPixels read_picture(const std::string& path)
{
    testing::PngPixels pixels;
    std::string error;
    EXPECT_TRUE(testing::read_png_pixels(path, pixels, error)) << error;
    return pixels;
}

} // namespace tarvell::courseview_testing
