// Any bytes as the portal's screenshot, placed on a small capture surface as the Wayland path
// places it. Properties: one base::Error or success, nothing else thrown; only the destination box
// of the surface is written; and no buffer the size of a huge picture the bytes merely claim (the
// screen here is small, so is the largest picture of it: any allocation past 64 MiB is a finding).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/Error.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/MallocLimit.h"
#include "tests/pixels/Surface.h"
#include "ui/freedesktop/PortalPicture.h"
#include "ui/pixels/PixelFormat.h"

namespace {

using pixels::Surface;

constexpr pixels::PixelFormat kFormats[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, false},
    {24, 0xFF0000, 0xFF00, 0xFF, true},
    {16, 0xF800, 0x07E0, 0x001F, false},
};

// An X screen of two monitors side by side, the primary one on the right; the surface is that
// monitor's size with a border that must stay as it was.
constexpr freedesktop::ScreenLayout kLayout{48, 20, {24, 2, 24, 18}};
constexpr base::Bounds kDestination{3, 2, 24, 18};
constexpr int kSurfaceWidth = 30, kSurfaceHeight = 23;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto png = std::as_bytes(std::span(data, size));
    // Each input on one pixel format, chosen by its size so that every format is tried.
    const pixels::PixelFormat format = kFormats[size % std::size(kFormats)];
    Surface surface(kSurfaceWidth, kSurfaceHeight, format);
    try {
        freedesktop::PlacePortalPicture(png, kLayout, kLayout.monitor, surface.view, kDestination);
    } catch (const base::Error&) {
        // Refused, as it should be when the bytes are no picture; anything else thrown escapes
        // and is a finding.
    }
    const int bytes = format.bitsPerPixel / 8;
    const auto line = static_cast<std::size_t>(surface.view.stride);
    for (std::size_t i = 0; i < surface.data.size(); ++i) {
        const int x = static_cast<int>(i % line), y = static_cast<int>(i / line);
        const bool inside = kDestination.Contains(x / bytes, y) && x < kSurfaceWidth * bytes;
        if (!inside && surface.data[i] != static_cast<std::byte>(pixels::kUntouched)) {
            fuzz::Fail("only the destination box is written");
        }
    }
    return 0;
}
