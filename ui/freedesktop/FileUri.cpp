/*
 * Takes a URI apart from the left: scheme, host, then the path, whose escapes are decoded in a
 * single pass. The first part that does not qualify ends the work with no path at all, never a
 * partial one.
 */
#include "ui/freedesktop/FileUri.h"

#include <algorithm>
#include <cctype>

namespace freedesktop {

namespace {

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts matter because tolower is undefined for negative values, which bytes above 127
        // can be as plain char.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<std::string> LocalPathOfFileUri(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size() || !SameIgnoringCase(uri.substr(0, kScheme.size()), kScheme)) {
        return std::nullopt;
    }
    uri.remove_prefix(kScheme.size());
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !SameIgnoringCase(host, "localhost")) return std::nullopt;
    const std::string_view encoded = uri.substr(slash);
    // Checked before decoding, so an escaped %3F can still stand for a question mark in a file
    // name.
    if (encoded.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size()) return std::nullopt;
        const int high = HexDigit(encoded[i + 1]), low = HexDigit(encoded[i + 2]);
        // A NUL would end the path early for the system.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        // "%20" gives 2 * 16 + 0 = 32, a space. Decoded text is not looked at again, so "%2541"
        // ends as "%41".
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

}  // namespace freedesktop
