/*
 * Holds a GDI bitmap made to match the screen and reads it back as bottom-up DIB data. The
 * constructor stores the size and depth GDI really gave; both reads build their header from these,
 * so GetDIBits returns rows at the bitmap's own depth.
 */
#include "ui/Bitmap.h"

#include "base/Error.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {

// A header with room for the largest colour table: GetDIBits writes the table behind it.
struct DibInfo {
    BITMAPINFOHEADER header;
    // Must directly follow the header, since the struct is passed to GetDIBits as a BITMAPINFO.
    RGBQUAD colours[256];
};

DibInfo BottomUpInfo(const Bitmap::Native& bitmap) {
    DibInfo info{};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = bitmap.width;
    info.header.biHeight = bitmap.height;  // positive: bottom row first
    info.header.biPlanes = 1;
    info.header.biBitCount = bitmap.bitsPerPixel;
    info.header.biCompression = BI_RGB;  // 16 bits per pixel then means 5-5-5
    return info;
}

}  // namespace

Bitmap::Bitmap(int width, int height) : native_(std::make_unique<Native>()) {
    const auto screen = win32::ScreenDc();
    native_->bitmap.reset(::CreateCompatibleBitmap(screen.get(), width, height));
    if (!native_->bitmap) win32::ThrowLastError(base::Failure::NoMemoryForShot);
    // The depth is the screen's choice, so it is asked of the finished bitmap: 32 bits in 1 plane
    // gives 32.
    BITMAP facts{};
    ::GetObjectW(native_->bitmap.get(), sizeof(facts), &facts);
    native_->width = facts.bmWidth;
    native_->height = facts.bmHeight;
    native_->bitsPerPixel = static_cast<std::uint16_t>(facts.bmBitsPixel * facts.bmPlanes);
}

Bitmap::~Bitmap() = default;
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;

// The device-dependent bitmap is made ready by its constructor.
void Bitmap::Prepare() {}

int Bitmap::Width() const noexcept { return native_->width; }
int Bitmap::Height() const noexcept { return native_->height; }
std::uint16_t Bitmap::BitsPerPixel() const noexcept { return native_->bitsPerPixel; }

std::vector<std::byte> Bitmap::ColourTable() const {
    // Above 8 bits the pixels hold their colours themselves, so the table is empty.
    if (native_->bitsPerPixel > 8) return {};
    // The table comes with the rows: read one and keep only the table.
    const std::size_t row =
        ((static_cast<std::size_t>(native_->width) * native_->bitsPerPixel + 31) / 32) * 4;
    // Rows are padded to whole 32-bit words: 10 pixels of 8 bits are 80 bits, (80 + 31) / 32 = 3
    // words, 12 bytes.
    std::vector<std::byte> scratch(row);
    DibInfo info = BottomUpInfo(*native_);
    const auto screen = win32::ScreenDc();
    if (!::GetDIBits(screen.get(), native_->bitmap.get(), 0, 1, scratch.data(),
                     reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS)) {
        win32::ThrowLastError(base::Failure::ScreenNotRead);
    }
    // One entry for each pixel value: 8 bits give 256, which just fills the array, or 1024 bytes.
    const std::size_t entries = std::size_t{1} << native_->bitsPerPixel;
    const auto* first = reinterpret_cast<const std::byte*>(info.colours);
    return {first, first + entries * sizeof(RGBQUAD)};
}

// Row 0 is the bottom one. The caller's span must hold count rows padded to 4 bytes; its size is
// not checked here. GetDIBits wants the bitmap selected into no device context, so a BitmapCanvas
// on it has to be gone first.
void Bitmap::ReadRows(std::int32_t firstFromBottom, std::int32_t count,
                      std::span<std::byte> into) const {
    DibInfo info = BottomUpInfo(*native_);
    const auto screen = win32::ScreenDc();
    const int read = ::GetDIBits(screen.get(), native_->bitmap.get(),
                                 static_cast<UINT>(firstFromBottom), static_cast<UINT>(count),
                                 into.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    if (read != count) win32::ThrowLastError(base::Failure::ScreenNotRead);
}

}  // namespace ui
