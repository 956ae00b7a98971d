#pragma once
#include "capture/FormatSettings.h"

namespace capture {

// The user's date and time formats as the system holds them: read when first asked for, and again
// whenever the system announces a change of settings, so a change made while the program runs
// applies to the next capture.
const FormatSettings& UserFormat();

}  // namespace capture
