#include "ui/Image.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "base/Error.h"
#include "ui/PictureScale.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {

void Check(HRESULT result, std::u16string_view name) {
    if (FAILED(result)) {
        const auto code = static_cast<DWORD>(result);
        throw base::Error(base::Failure::PictureUnreadable, {std::u16string(name)},
                          {code, win32::SystemMessage(code)});
    }
}

std::span<const BYTE> ResourceBytes(std::u16string_view name) {
    const std::wstring wide = win32::Wide(name);
    HRSRC found = ::FindResourceW(nullptr, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) win32::ThrowLastError(base::Failure::NoPicture, {std::u16string(name)});
    return {static_cast<const BYTE*>(data), ::SizeofResource(nullptr, found)};
}

// COM stays initialised for the thread once a picture has needed it.
void EnsureCom() {
    static const bool initialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)initialised;
}

}  // namespace

Image::Image(std::u16string_view resourceName, const LayoutScale& scale)
    : native_(std::make_unique<Native>()) {
    EnsureCom();
    const auto bytes = ResourceBytes(resourceName);
    win32::OwnedCom<IWICImagingFactory> factory;
    Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_PPV_ARGS(factory.put())),
          resourceName);
    win32::OwnedCom<IWICStream> stream;
    Check(factory.get()->CreateStream(stream.put()), resourceName);
    Check(stream.get()->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                             static_cast<DWORD>(bytes.size())),
          resourceName);
    win32::OwnedCom<IWICBitmapDecoder> decoder;
    Check(factory.get()->CreateDecoderFromStream(stream.get(), nullptr,
                                                 WICDecodeMetadataCacheOnDemand, decoder.put()),
          resourceName);
    win32::OwnedCom<IWICBitmapFrameDecode> frame;
    Check(decoder.get()->GetFrame(0, frame.put()), resourceName);
    win32::OwnedCom<IWICBitmapSource> pixels;
    Check(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.get(), pixels.put()),
          resourceName);
    UINT width = 0, height = 0;
    Check(pixels.get()->GetSize(&width, &height), resourceName);
    pixels::Pixels decoded{static_cast<int>(width), static_cast<int>(height),
                           std::vector<std::uint32_t>(std::size_t{width} * height)};
    Check(pixels.get()->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE*>(decoded.argb.data())),
          resourceName);
    // Blue, green, red and a byte WIC leaves undefined: the pictures are opaque.
    for (std::uint32_t& pixel : decoded.argb) pixel |= 0xFF000000u;
    const pixels::Pixels scaled = ScalePicture(decoded, scale);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = scaled.width;
    info.bmiHeader.biHeight = -scaled.height;  // top-down, as the rows are kept
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    native_->bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!native_->bitmap) win32::ThrowLastError(base::Failure::NoMemoryForPicture);
    std::ranges::copy(scaled.argb, static_cast<std::uint32_t*>(bits));
    width_ = scaled.width;
    height_ = scaled.height;
}

Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

}  // namespace ui
