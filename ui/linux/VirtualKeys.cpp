/*
 * Translates a keysym into a virtual key code: consecutive keys are computed by their offset in a
 * range, the rest looked up one by one, and whatever matches neither gives 0.
 */
#include "ui/linux/VirtualKeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace ui {

KeyCode VirtualKeyOf(std::uint32_t sym) noexcept {
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) {
        // Keysyms and codes both run on without gaps here: F5 gives 0x70 + 4 = 0x74.
        return static_cast<KeyCode>(0x70 + (sym - XKB_KEY_F1));
    }
    // Either case of a letter gives the capital's code: a and A both become 0x41.
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return static_cast<KeyCode>('A' + (sym - XKB_KEY_a));
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return static_cast<KeyCode>(sym);
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return static_cast<KeyCode>(sym);
    switch (sym) {
        case XKB_KEY_BackSpace: return 0x08;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab: return 0x09;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter: return 0x0D;
        case XKB_KEY_Escape: return 0x1B;
        case XKB_KEY_space: return 0x20;
        case XKB_KEY_Home: return 0x24;
        case XKB_KEY_Left: return 0x25;
        case XKB_KEY_Up: return 0x26;
        case XKB_KEY_Right: return 0x27;
        case XKB_KEY_Down: return 0x28;
        case XKB_KEY_End: return 0x23;
        case XKB_KEY_Delete: return 0x2E;
        default: return 0;
    }
}

}  // namespace ui
