#pragma once
// The 16 KB of video memory of the 640 x 200 two-colour screen.
//
// Even lines lie in bank 0 from offset 0000h, odd lines in bank 1 from
// offset 2000h; each line is 80 bytes, the most significant bit of a byte
// being its leftmost pixel. The last 192 bytes of each bank are not shown.

#include <array>
#include <cstdint>

namespace tarvell {

inline constexpr int SCREEN_WIDTH_PX = 640;
inline constexpr int SCREEN_HEIGHT_PX = 200;
inline constexpr int VIDEO_MEMORY_BYTES = 0x4000;
inline constexpr int VIDEO_BANK_OFFSET = 0x2000;
inline constexpr int VIDEO_LINE_BYTES = 80;

class TextLayer;

// The hook of a frame buffer to the text layer that keeps its words
// (text_layer.hpp): set on the machine's video memory only. A copy of a
// frame buffer is a picture of its own and gets no hook.
class TextLayerHook {
public:
    TextLayerHook() = default;
    explicit TextLayerHook(TextLayer* layer) : layer_(layer) {}
    TextLayerHook(const TextLayerHook&) {}
    // Keeps its own hook whatever is assigned, so assigning to itself
    // changes nothing either.
    TextLayerHook& operator=(const TextLayerHook&) { return *this; } // NOLINT(bugprone-unhandled-self-assignment)
    TextLayer* layer() const { return layer_; }

private:
    TextLayer* layer_ = nullptr;
};

struct FrameBuffer {
    std::array<std::uint8_t, VIDEO_MEMORY_BYTES> bytes{};
    TextLayerHook text_layer;
};

// Offset of the byte that holds pixel (x, y); x 0..639, y 0..199.
constexpr int video_offset(int x, int y)
{
    return VIDEO_BANK_OFFSET * (y & 1) + VIDEO_LINE_BYTES * (y >> 1) + (x >> 3);
}

// Whether pixel (x, y) is lit; for hosts that show the screen.
inline bool video_pixel(const FrameBuffer& video, int x, int y)
{
    return (video.bytes[video_offset(x, y)] & (0x80 >> (x & 7))) != 0;
}

} // namespace tarvell
