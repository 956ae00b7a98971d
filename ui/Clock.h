#pragma once
#include "capture/FormatSettings.h"

namespace ui {

// The local date and time, now.
capture::ClockReading Now();

}  // namespace ui
