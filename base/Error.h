#pragma once
// The one kind of failure the program reports to the user: its text is shown as it stands by the
// standard error report.
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace base {

class Error : public std::runtime_error {
public:
    explicit Error(std::u16string_view message)
        : std::runtime_error(ToUtf8(message)), message_(message) {}
    const std::u16string& Message() const noexcept { return message_; }

private:
    std::u16string message_;
};

}  // namespace base
