#pragma once
// The file name of a screenshot: the capture's local date in the user's short date format, then
// its time, e.g. "28.10.2012.14.05.09.jpeg".
#include <string>

#include "base/Clock.h"
#include "capture/FormatSettings.h"

namespace capture {

// Never fails. The result holds no character that Windows file names forbid.
std::u16string ShotFileName(const base::ClockReading& clock, const FormatSettings& settings);

}  // namespace capture
