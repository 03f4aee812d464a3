#pragma once
// The window's screenshots, taken with Print Screen or Ctrl+F12: the screen
// as a PNG of one bit a pixel at the window's shape (640 x 480 for the 4:3
// monitor, each line repeated as the window shows it; the raw 640 x 200, as
// the headless host writes it, for square pixels), from video memory,
// without the blinking cursor, in the current folder under a name
// made from the course's: "demo-1.png", "demo-2.png", ... for demo.dat, or
// "vendrall-1.png", "courseutil-1.png" for a program without a course file.
// A screenshot never replaces a file: it takes the first number whose name
// is free, and is written as every picture file is (platform/png/png_file.hpp),
// under that name only once it is whole, by a rename that never replaces.

#include "platform/files/file_calls.hpp"
#include "platform/machine/pixel_shape.hpp"
#include "platform/machine/video_memory.hpp"

#include <string>

namespace tarvell {

// The numbers tried before a screenshot gives up.
inline constexpr int MAX_SCREENSHOT_NUMBER = 9999;

// What comes before "-<n>.png": the course file's name without its folders
// and its last extension, or the program's name when no course is named (or
// the course's name is only an extension).
std::string screenshot_stem(const char* program_name, const char* document_name);

// "<stem>-<number>.png".
std::string screenshot_name(const std::string& stem, int number);

// Writes the screen, shaped for aspect, to the first free
// screenshot_name(stem, n), n from 1 to MAX_SCREENSHOT_NUMBER, through
// calls. True with the name in saved_name; false with a one-line reason in
// error and no file left behind.
bool save_screenshot(FileCalls& calls, const FrameBuffer& screen, const std::string& stem, std::string& saved_name,
                     std::string& error, PixelAspect aspect = PixelAspect::SQUARE);

} // namespace tarvell
