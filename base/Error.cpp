#include "base/Error.h"

#include <utility>

#include "base/Text.h"

namespace base {

namespace {

// For a developer's log, not the user: the kind's number and the values, as they are.
std::string Describe(Failure kind, const std::vector<std::u16string>& details,
                     const SystemReason& system) {
    std::string text = "failure " + std::to_string(static_cast<int>(kind));
    for (const std::u16string& detail : details) text += " \"" + ToUtf8(detail) + "\"";
    if (system.Given())
        text += " system " + std::to_string(system.code) + " " + ToUtf8(system.text);
    return text;
}

}  // namespace

Error::Error(Failure kind, std::vector<std::u16string> details, SystemReason system)
    : std::runtime_error(Describe(kind, details, system)),
      kind_(kind),
      details_(std::move(details)),
      system_(std::move(system)) {}

}  // namespace base
