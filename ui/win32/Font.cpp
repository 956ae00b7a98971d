#include "ui/Font.h"

#include "base/Error.h"
#include "ui/win32/Native.h"

namespace ui {

Font::Font(std::u16string_view face, int pixelHeight) : native_(std::make_unique<Native>()) {
    LOGFONTW spec{};
    spec.lfHeight = -pixelHeight;  // negative: the character height, as designed
    spec.lfWeight = FW_NORMAL;
    spec.lfCharSet = DEFAULT_CHARSET;
    spec.lfQuality = DEFAULT_QUALITY;
    face.copy(reinterpret_cast<char16_t*>(spec.lfFaceName), LF_FACESIZE - 1);
    native_->font.reset(::CreateFontIndirectW(&spec));
    if (!native_->font) win32::ThrowLastError(base::Failure::FontNotCreated);
}

Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

TextSize Font::Measure(std::u16string_view text) const {
    const auto screen = win32::ScreenDc();
    const win32::Selection font(screen.get(), native_->font.get());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen.get(), &metrics);
    SIZE extent{};
    const std::wstring wide = win32::Wide(text);
    ::GetTextExtentPoint32W(screen.get(), wide.c_str(), static_cast<int>(wide.size()), &extent);
    return {extent.cx, metrics.tmHeight};
}

}  // namespace ui
