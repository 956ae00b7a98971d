#pragma once
// The local file a file:// URI names, as the desktop's services hand files over.
#include <optional>
#include <string>
#include <string_view>

namespace freedesktop {

// The percent-decoded absolute path of a file:// URI on this machine (no host, or "localhost");
// none for any other URI, a host elsewhere, a query or fragment, or a malformed escape: the caller
// deletes that file, and must never be led to a different one.
std::optional<std::string> LocalPathOfFileUri(std::string_view uri);

}  // namespace freedesktop
