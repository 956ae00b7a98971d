/*
 * Callers share one static object by reference; the listener registered while it is initialised
 * overwrites it in place on a settings change.
 */
#include "capture/UserFormat.h"

#include "ui/Application.h"
#include "ui/locale/Locale.h"

namespace capture {

const FormatSettings& UserFormat() {
    static FormatSettings current = [] {
        ui::App().AddSettingsListener(
            [] { current = FormatSettingsFrom(locale::ReadLocaleValues()); });
        return FormatSettingsFrom(locale::ReadLocaleValues());
    }();
    return current;
}

}  // namespace capture
