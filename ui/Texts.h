#pragma once
// The catalogue of what the program says to the user below its forms: the sentence for each kind
// of failure, with its details and the system's reason in their places. Both systems' backends
// throw kinds; only this file has the words.
#include <string>
#include <vector>

#include "base/Error.h"

namespace ui {

// The full sentence the error report shows.
std::u16string ErrorText(const base::Error& error);
std::u16string ErrorText(base::Failure kind, const std::vector<std::u16string>& details = {});

// What the Linux command prints for --help, in Russian or in English.
std::u16string UsageText(bool russian);

// For the report when not even the sentence can be allocated.
extern const char16_t kOutOfMemoryText[];
// How a picture the desktop gave is named where it cannot be decoded.
extern const char16_t kDesktopShotName[];

}  // namespace ui
