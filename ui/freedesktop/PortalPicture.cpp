#include "ui/freedesktop/PortalPicture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/Texts.h"
#include "ui/pixels/PixelFormat.h"
#include "ui/pixels/Stretch.h"
#include "ui/pixels/TrayPixels.h"

namespace freedesktop {

namespace {

using pixels::Scale;

// The part of the picture inside it; the whole picture where none is.
base::Bounds Clip(base::Bounds box, int width, int height) {
    const base::Bounds whole{0, 0, width, height};
    const base::Bounds inside = base::Intersection(box, whole);
    return inside.Empty() ? whole : inside;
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

void StretchPicture(const pixels::Pixels& picture, base::Bounds from,
                    const pixels::SurfaceView& target, base::Bounds destination) {
    const pixels::RgbWriter writer(target.format);
    const auto bytes = static_cast<std::ptrdiff_t>(writer.Bytes());
    pixels::Stretch(from, target, destination, [&](const pixels::StretchRow& row) {
        const std::uint32_t* in =
            picture.argb.data() + static_cast<std::ptrdiff_t>(row.from) * picture.width;
        const std::size_t count = row.columns.size();
        if (row.run && writer.Native32()) {
            // The usual case: the screen's own pixels are 0xRRGGBB words, so the row is the
            // picture's row over black.
            in += row.columns.front();
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t pixel = OverBlack(in[i]) & 0xFFFFFF;
                std::memcpy(row.to + i * 4, &pixel, 4);
            }
        } else if (row.run) {
            in += row.columns.front();
            for (std::size_t i = 0; i < count; ++i) {
                writer.Write(OverBlack(in[i]), row.to + static_cast<std::ptrdiff_t>(i) * bytes);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                writer.Write(OverBlack(in[row.columns[i]]),
                             row.to + static_cast<std::ptrdiff_t>(i) * bytes);
            }
        }
    });
}

void PlacePortalPicture(std::span<const std::byte> png, const ScreenLayout& layout,
                        base::Bounds box, const pixels::SurfaceView& target,
                        base::Bounds destination) {
    const pixels::Pixels picture =
        pixels::DecodePicture(png, ui::kDesktopShotName, LimitOf(layout));
    StretchPicture(picture, PictureBox(picture.width, picture.height, layout, box), target,
                   destination);
}

}  // namespace freedesktop
