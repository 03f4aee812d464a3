#include "platform/window/scaled_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvell {

namespace {

// The source pixel under the centre of each of `shown` pixels that show
// `source` pixels: pixel i's centre, i + 1/2, falls on source pixel
// (2i + 1) * source / (2 * shown), rounded down. (A renderer samples in
// floating point; where a centre lies exactly on the edge between two
// source pixels it may take either.)
void sample_centres(int offset, int shown, int source, int total, std::vector<std::int16_t>& out)
{
    out.assign(static_cast<std::size_t>(std::max(total, 0)), -1);
    for (int i = 0; i < shown; ++i) {
        const int at = offset + i;
        if (at < 0 || at >= total)
            continue;
        const long long centre = (2LL * i + 1) * source / (2LL * shown);
        out[static_cast<std::size_t>(at)] = static_cast<std::int16_t>(std::min<long long>(centre, source - 1));
    }
}

// The first and last index of the map whose source lies in [first, last].
bool span_of(const std::vector<std::int16_t>& map, int first, int last, int& from, int& to)
{
    from = -1;
    to = -1;
    for (int i = 0; i < static_cast<int>(map.size()); ++i) {
        const int source = map[static_cast<std::size_t>(i)];
        if (source < first || source > last)
            continue;
        if (from < 0)
            from = i;
        to = i;
    }
    return from >= 0;
}

} // namespace

WindowArea picture_placement(PixelAspect aspect, SizePx window)
{
    const SizePx logical = logical_size(aspect);
    const int width = window.width_px, height = window.height_px;
    if (width <= 0 || height <= 0)
        return {};
    // In single precision, as SDL works it out, so that the bars fall on
    // the same pixels.
    const float want_aspect = static_cast<float>(logical.width_px) / static_cast<float>(logical.height_px);
    const float real_aspect = static_cast<float>(width) / static_cast<float>(height);
    if (std::fabs(want_aspect - real_aspect) < 0.0001f)
        return {0, 0, width, height};
    if (want_aspect > real_aspect) {
        const float scale = static_cast<float>(width) / static_cast<float>(logical.width_px);
        const int shown = static_cast<int>(std::floor(static_cast<float>(logical.height_px) * scale));
        return {0, (height - shown) / 2, width, shown};
    }
    const float scale = static_cast<float>(height) / static_cast<float>(logical.height_px);
    const int shown = static_cast<int>(std::floor(static_cast<float>(logical.width_px) * scale));
    return {(width - shown) / 2, 0, shown, height};
}

void ScaledPicture::lay_out(PixelAspect aspect, SizePx window, std::uint32_t lit, std::uint32_t dark)
{
    window_ = {std::max(window.width_px, 0), std::max(window.height_px, 0)};
    placement_ = picture_placement(aspect, window_);
    lit_ = lit;
    dark_ = dark;
    sample_centres(placement_.x_px, placement_.width_px, SCREEN_WIDTH_PX, window_.width_px, source_x_);
    sample_centres(placement_.y_px, placement_.height_px, SCREEN_HEIGHT_PX, window_.height_px, source_y_);
}

WindowArea ScaledPicture::window_area(const ImageArea& area) const
{
    if (area.width_px <= 0 || area.height_px <= 0)
        return {};
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!span_of(source_x_, area.x_px, area.x_px + area.width_px - 1, left, right) ||
        !span_of(source_y_, area.y_px, area.y_px + area.height_px - 1, top, bottom))
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void ScaledPicture::draw(const ScreenImage& image, const WindowArea& area, WindowPixels target) const
{
    const int left = std::max({area.x_px, 0});
    const int top = std::max({area.y_px, 0});
    const int right = std::min({area.x_px + area.width_px, window_.width_px, target.width_px});
    const int bottom = std::min({area.y_px + area.height_px, window_.height_px, target.height_px});
    if (left >= right || top >= bottom)
        return;
    const std::size_t row_bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
    int previous_source = -2;
    const std::uint32_t* previous_row = nullptr;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch_px + left;
        const int source_y = source_y_[static_cast<std::size_t>(y)];
        // Window rows that show the same picture line are alike.
        if (source_y == previous_source && previous_row != nullptr) {
            std::memcpy(row, previous_row, row_bytes);
            continue;
        }
        if (source_y < 0) {
            std::fill(row, row + (right - left), dark_);
        } else {
            const std::uint32_t* line = &image.pixels[static_cast<std::size_t>(source_y * SCREEN_WIDTH_PX)];
            for (int x = left; x < right; ++x) {
                const int source_x = source_x_[static_cast<std::size_t>(x)];
                row[x - left] = source_x >= 0 && line[source_x] == SCREEN_LIT_ARGB ? lit_ : dark_;
            }
        }
        previous_source = source_y;
        previous_row = row;
    }
}

} // namespace tarvell
