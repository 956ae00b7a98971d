#include "ui/x11/PortalPicture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/Texts.h"
#include "ui/pixels/TrayPixels.h"
#include "ui/x11/PixelFormat.h"

namespace x11 {

namespace {

base::Bounds Clip(base::Bounds box, int width, int height) {
    const int x0 = std::max(box.left, 0), x1 = std::min(box.left + box.width, width);
    const int y0 = std::max(box.top, 0), y1 = std::min(box.top + box.height, height);
    if (x1 <= x0 || y1 <= y0) return {0, 0, width, height};
    return {x0, y0, x1 - x0, y1 - y0};
}

int Scale(int value, int to, int from) {
    return static_cast<int>(static_cast<long long>(value) * to / from);
}

std::uint32_t OverBlack(std::uint32_t argb) noexcept {
    return argb >> 24 == 0xFF ? argb & 0xFFFFFF : pixels::Over(argb, 0);  // most pixels are opaque
}

// Desktops scale an output a few times at most, so the portal's picture is at most that many times
// the X screen's size either way (a turned monitor swaps the sides). A PNG of a few bytes that
// claims more would still have its whole buffer allocated before its pixels run out.
constexpr int kMostScale = 8;

pixels::PictureLimit LimitOf(const ScreenLayout& layout) {
    const pixels::PictureLimit most;
    if (layout.rootWidth <= 0 || layout.rootHeight <= 0) return most;
    const long long side =
        static_cast<long long>(kMostScale) * std::max(layout.rootWidth, layout.rootHeight);
    const long long pixels =
        static_cast<long long>(kMostScale) * kMostScale * layout.rootWidth * layout.rootHeight;
    return {static_cast<int>(std::min<long long>(side, most.side)), std::min(pixels, most.pixels)};
}

}  // namespace

std::uint64_t MostPortalPictureBytes(const ScreenLayout& layout) {
    // A PNG stored without compression, 16-bit RGBA: each row a filter byte and 8 bytes a pixel,
    // so width × height ≤ pixels and height ≤ side give rows of at most 8 × pixels + side bytes.
    // Deflate's stored blocks add 5 bytes in 65535, zlib 6, IDAT chunks of 1 KiB or more 12 in
    // 1024: all under 1/64 of the rows. 1 MiB more for the signature, IHDR, IEND and whatever
    // colour profile or text the desktop adds.
    const pixels::PictureLimit limit = LimitOf(layout);
    const auto rows =
        8 * static_cast<std::uint64_t>(limit.pixels) + static_cast<std::uint64_t>(limit.side);
    return rows + rows / 64 + (std::uint64_t{1} << 20);
}

std::optional<ScreenLayout> LayoutOf(std::span<const base::Bounds> outputs, std::size_t primary) {
    if (primary >= outputs.size() || outputs[primary].Empty()) return std::nullopt;
    int left = outputs[primary].left, top = outputs[primary].top;
    int right = left + outputs[primary].width, bottom = top + outputs[primary].height;
    for (const base::Bounds& output : outputs) {
        if (output.Empty()) continue;
        left = std::min(left, output.left);
        top = std::min(top, output.top);
        right = std::max(right, output.left + output.width);
        bottom = std::max(bottom, output.top + output.height);
    }
    const base::Bounds& monitor = outputs[primary];
    return ScreenLayout{right - left,
                        bottom - top,
                        {monitor.left - left, monitor.top - top, monitor.width, monitor.height}};
}

base::Bounds PictureBox(int width, int height, const ScreenLayout& layout, base::Bounds box) {
    const base::Bounds& monitor = layout.monitor;
    if (width == monitor.width && height == monitor.height) {
        return Clip({box.left - monitor.left, box.top - monitor.top, box.width, box.height}, width,
                    height);
    }
    const int rootWidth = layout.rootWidth, rootHeight = layout.rootHeight;
    // The screen's shape, within what rounding a scaled size may bring.
    const long long skew = std::llabs(static_cast<long long>(width) * rootHeight -
                                      static_cast<long long>(height) * rootWidth);
    if (rootWidth > 0 && rootHeight > 0 && skew <= rootWidth + rootHeight) {
        const int left = Scale(box.left, width, rootWidth);
        const int top = Scale(box.top, height, rootHeight);
        return Clip({left, top, Scale(box.left + box.width, width, rootWidth) - left,
                     Scale(box.top + box.height, height, rootHeight) - top},
                    width, height);
    }
    return {0, 0, width, height};
}

void StretchPicture(const pixels::Pixels& picture, base::Bounds from, XImage& target,
                    base::Bounds destination) {
    if (from.width <= 0 || from.height <= 0 || destination.width <= 0 || destination.height <= 0) {
        return;
    }
    const pixels::RgbWriter writer(FormatOf(target));
    const auto bytes = static_cast<std::ptrdiff_t>(writer.Bytes());
    const int x0 = std::max(destination.left, 0);
    const int x1 = std::min(destination.left + destination.width, target.width);
    const int y0 = std::max(destination.top, 0);
    const int y1 = std::min(destination.top + destination.height, target.height);
    if (x1 <= x0) return;
    // The picture's column under each target column, worked out once for every row; at 1:1 it is
    // a plain run of columns.
    const bool oneToOne = from.width == destination.width;
    const int firstColumn = from.left + Scale(x0 - destination.left, from.width, destination.width);
    std::vector<int> columns;
    if (!oneToOne) {
        columns.reserve(static_cast<std::size_t>(x1 - x0));
        for (int x = x0; x < x1; ++x) {
            columns.push_back(from.left +
                              Scale(x - destination.left, from.width, destination.width));
        }
    }
    const auto count = static_cast<std::size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y) {
        const int sy = from.top + Scale(y - destination.top, from.height, destination.height);
        const std::uint32_t* row =
            picture.argb.data() + static_cast<std::ptrdiff_t>(sy) * picture.width;
        auto* to = reinterpret_cast<std::byte*>(target.data) +
                   static_cast<std::ptrdiff_t>(y) * target.bytes_per_line + x0 * bytes;
        if (oneToOne && writer.Native32()) {
            // The usual case: the screen's own pixels are 0xRRGGBB words, so the row is the
            // picture's row over black.
            const std::uint32_t* in = row + firstColumn;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t pixel = OverBlack(in[i]) & 0xFFFFFF;
                std::memcpy(to + i * 4, &pixel, 4);
            }
        } else if (oneToOne) {
            for (std::size_t i = 0; i < count; ++i) {
                writer.Write(OverBlack(row[firstColumn + static_cast<std::ptrdiff_t>(i)]),
                             to + static_cast<std::ptrdiff_t>(i) * bytes);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                writer.Write(OverBlack(row[columns[i]]),
                             to + static_cast<std::ptrdiff_t>(i) * bytes);
            }
        }
    }
}

void PlacePortalPicture(std::span<const std::byte> png, const ScreenLayout& layout,
                        base::Bounds box, XImage& target, base::Bounds destination) {
    const pixels::Pixels picture =
        pixels::DecodePicture(png, ui::kDesktopShotName, LimitOf(layout));
    StretchPicture(picture, PictureBox(picture.width, picture.height, layout, box), target,
                   destination);
}

}  // namespace x11
