#pragma once
// The program's one connection to the session bus, opened at first use and served by the event
// loop. The tray icon talks over it; anything else that needs the desktop's services shares it.
#include <systemd/sd-bus.h>

#include "base/Owned.h"

namespace freedesktop {

// The connection, or nullptr when the session has no bus: whoever wants it then does without.
// Never blocks on the bus: callers send their calls asynchronously and get answers from the loop.
sd_bus* SessionBus();

// A match, a pending call or an exported object: unreferencing it cancels it.
using OwnedSlot = base::Owned<sd_bus_slot*, sd_bus_slot_unref>;

}  // namespace freedesktop
