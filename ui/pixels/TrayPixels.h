#pragma once
// The program's icon made ready for the notification area: in the byte order a status notifier
// host reads, or scaled to the size a system tray gives it and laid over the tray's background.
#include <cstdint>
#include <vector>

#include "ui/pixels/Pixels.h"

namespace pixels {

// A status notifier's pixmap: each pixel A, R, G, B, one byte each (network byte order).
std::vector<std::uint8_t> NetworkOrderArgb(const Pixels& picture);

// The icon at width x height, from the smallest size at least that large (the largest when none
// is): scaled to fit, keeping its proportions, centred, the rest transparent.
Pixels FitIcon(const std::vector<Pixels>& sizes, int width, int height);

// 0xAARRGGBB (straight alpha) laid over an opaque 0xRRGGBB background: 0xRRGGBB.
std::uint32_t Over(std::uint32_t argb, std::uint32_t background) noexcept;

// 0xAARRGGBB with straight alpha as premultiplied, what a 32-bit visual shows as it stands.
std::uint32_t Premultiplied(std::uint32_t argb) noexcept;

}  // namespace pixels
