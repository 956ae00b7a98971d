#pragma once
// The one kind of exception the program reports to the user: what went wrong, the values that
// name it (a file, a number, another program's words) and what the system said, if anything. The
// words are the catalogue's (ui/Texts.h); this layer has none.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "base/Text.h"

namespace base {

// The system's own account of a failure: its error code (0 when it gave none) and its text for
// it, in the user's language (empty when it has none for that code).
struct SystemReason {
    std::uint32_t code = 0;
    std::u16string text;

    bool Given() const noexcept { return code != 0 || !text.empty(); }
};

class Error : public std::runtime_error {
public:
    explicit Error(Failure kind, std::vector<std::u16string> details = {},
                   SystemReason system = {});

    Failure Kind() const noexcept { return kind_; }
    const std::vector<std::u16string>& Details() const noexcept { return details_; }
    const SystemReason& System() const noexcept { return system_; }

private:
    Failure kind_;
    std::vector<std::u16string> details_;
    SystemReason system_;
};

}  // namespace base
