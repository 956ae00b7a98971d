/*
 * Holds one static instance that a settings listener overwrites in place, so a reference already
 * handed out shows the new values.
 */
#include "capture/UserFormat.h"

#include "ui/Application.h"
#include "ui/Locale.h"

namespace capture {

const FormatSettings& UserFormat() {
    static FormatSettings current = [] {
        ui::App().AddSettingsListener([] { current = FormatSettingsFrom(ui::ReadLocaleValues()); });
        return FormatSettingsFrom(ui::ReadLocaleValues());
    }();
    return current;
}

}  // namespace capture
