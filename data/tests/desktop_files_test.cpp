// The icons are there at every size of the icon theme, as colour PNG files
// of that size and an SVG file; the desktop entry and the metainfo pass the
// desktop's own checks, and the entry names the window's class.

#include "platform/testing/png_pixels_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;

std::string text_of(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ProcessResult run(const char* program, std::vector<std::string> arguments)
{
    ProcessRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    return testing::run_process(request);
}

class Icon : public ::testing::TestWithParam<int> {};

TEST_P(Icon, IsAColourPngOfItsSize)
{
    const int size = GetParam();
    const std::string path = std::string(TARVELL_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/tarvell-vendrall.png";
    testing::PngPixels pixels;
    std::string error;
    ASSERT_TRUE(testing::read_png_pixels(path, pixels, error)) << path << ": " << error;
    EXPECT_EQ(pixels.width_px, size);
    EXPECT_EQ(pixels.height_px, size);
    // IHDR's colour type: 6, colour with alpha (a one-bit icon showed as a
    // black square in the dock).
    const std::string bytes = text_of(path);
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(static_cast<int>(bytes[25]), 6) << path;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, ::testing::Values(16, 24, 32, 48, 64, 128, 256));

TEST(ScalableIcon, IsWellFormedSvg)
{
    const std::string path = std::string(TARVELL_ICON_DIR) + "/scalable/apps/tarvell-vendrall.svg";
    const std::string text = text_of(path);
    ASSERT_FALSE(text.empty()) << path;
    TARVELL_SKIP_OR_FAIL_UNLESS(std::string(TARVELL_PYTHON3) != "", testing::tools_required(),
                                "python3 is not installed", "CI=true: python3 is in packages.txt");
    const ProcessResult parsed =
        run(TARVELL_PYTHON3, {"-c",
                              "import sys, xml.etree.ElementTree as E\n"
                              "root = E.parse(sys.argv[1]).getroot()\n"
                              "assert root.tag == '{http://www.w3.org/2000/svg}svg', root.tag\n"
                              "assert root.get('viewBox') == '0 0 32 32', root.get('viewBox')\n"
                              "assert len(root) > 10\n",
                              path});
    EXPECT_EQ(parsed.exit_status, 0) << parsed.errors;
}

TEST(DesktopEntry, PassesDesktopFileValidateAndNamesTheWindowsClass)
{
    const std::string entry = std::string(TARVELL_DATA_SOURCE_DIR) + "/tarvell-vendrall.desktop";
    // SDL names the window's class after the program (WM_CLASS "vendrall",
    // checked by the window test), and docks match the entry to it by this.
    EXPECT_NE(text_of(entry).find("\nStartupWMClass=vendrall\n"), std::string::npos);
    EXPECT_NE(text_of(entry).find("\nIcon=tarvell-vendrall\n"), std::string::npos);
    TARVELL_SKIP_OR_FAIL_UNLESS(std::string(TARVELL_DESKTOP_FILE_VALIDATE) != "", testing::tools_required(),
                                "desktop-file-validate is not installed",
                                "CI=true: desktop-file-utils is in packages.txt");
    const ProcessResult checked = run(TARVELL_DESKTOP_FILE_VALIDATE, {entry});
    EXPECT_EQ(checked.exit_status, 0) << checked.output << checked.errors;
    EXPECT_EQ(checked.output + checked.errors, "");
}

TEST(Metainfo, PassesAppstreamcliPedantic)
{
    TARVELL_SKIP_OR_FAIL_UNLESS(std::string(TARVELL_APPSTREAMCLI) != "", testing::tools_required(),
                                "appstreamcli is not installed", "CI=true: appstream is in packages.txt");
    // --no-net: the screenshot's address is not fetched.
    const ProcessResult checked = run(
        TARVELL_APPSTREAMCLI, {"validate", "--pedantic", "--no-net",
                               std::string(TARVELL_DATA_SOURCE_DIR) + "/org.example.tarvell.vendrall.metainfo.xml"});
    EXPECT_EQ(checked.exit_status, 0) << checked.output << checked.errors;
    EXPECT_NE(checked.output.find("Validation was successful"), std::string::npos) << checked.output;
    EXPECT_EQ(checked.output.find("\nI: "), std::string::npos) << "not even a hint: " << checked.output;
}

} // namespace
} // namespace tarvell
