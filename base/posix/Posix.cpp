/*
 * Turns an errno value into a sentence: the C library's text goes from the locale's codeset to
 * UTF-8, then to UTF-16, and its ending is tidied.
 */
#include "base/posix/Posix.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

#include "base/Owned.h"
#include "base/Text.h"

namespace posix {

namespace {

void CloseConverter(iconv_t converter) { ::iconv_close(converter); }

// iconv_open reports failure as (iconv_t)-1, not as a null handle.
iconv_t OpenConverter(const char* codeset) {
    const iconv_t converter = ::iconv_open("UTF-8", codeset);
    // Null is the empty value of Owned, so a failed open tests false and is not closed.
    return converter == reinterpret_cast<iconv_t>(-1) ? nullptr : converter;
}

}  // namespace

std::string Utf8FromCodeset(std::string_view text, const char* codeset) {
    if (text.empty() || !codeset || std::strcmp(codeset, "UTF-8") == 0) return std::string(text);
    const base::Owned<iconv_t, CloseConverter> converter(OpenConverter(codeset));
    if (!converter) return std::string(text);
    std::string in(text);
    // Room for four bytes of UTF-8 per input byte; should it still run out, iconv fails and the
    // text is returned unconverted.
    std::string out(text.size() * 4 + 4, '\0');
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    if (::iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft) ==
        static_cast<std::size_t>(-1)) {
        return std::string(text);
    }
    // iconv lowered outLeft as it wrote, so what remains is the unused tail.
    out.resize(out.size() - outLeft);
    return out;
}

std::u16string SystemMessage(int code) {
    char buffer[256];
    // The GNU strerror_r: the text may be a static one instead of the buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    std::u16string message = base::FromUtf8(Utf8FromCodeset(text, ::nl_langinfo(CODESET)));
    while (!message.empty() && (message.back() == u' ' || message.back() == u'\n')) {
        message.pop_back();
    }
    // An empty text becomes a lone dot.
    if (message.empty() || message.back() != u'.') message += u'.';
    return message;
}

}  // namespace posix
