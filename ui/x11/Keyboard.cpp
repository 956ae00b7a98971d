/*
 * Turns an X key press into a key symbol and the text it types, and a key symbol into a Windows
 * key code.
 */
#include "ui/x11/Keyboard.h"

#include <X11/keysym.h>

#include <array>

#include "base/Text.h"

namespace x11 {

TypedKey ReadKey(XKeyEvent& event, XIC input) {
    std::array<char, 64> buffer{};
    KeySym sym = 0;
    int length = 0;
    if (input) {
        Status status = 0;
        length = Xutf8LookupString(input, &event, buffer.data(), static_cast<int>(buffer.size()),
                                   &sym, &status);
        // The status tells whether text, a symbol or both came out. On XBufferOverflow the length
        // is the size needed, not the size written, so using it would read past the buffer.
        if (status != XLookupChars && status != XLookupBoth) length = 0;
        if (status != XLookupKeySym && status != XLookupBoth) {
            // Composed text may come without a symbol; it is then looked up from the key itself,
            // in the second column when Shift is held.
            sym = XLookupKeysym(&event, (event.state & ShiftMask) ? 1 : 0);
        }
    } else {
        // Without an input method only Latin-1 comes as text.
        length =
            XLookupString(&event, buffer.data(), static_cast<int>(buffer.size()), &sym, nullptr);
        std::u16string text;
        for (int i = 0; i < length; ++i) {
            // Latin-1 bytes equal their code points. Without the unsigned step, é (0xE9) would
            // become 0xFFE9 where char is signed.
            text.push_back(static_cast<char16_t>(
                static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)])));
        }
        return {sym, text};
    }
    std::u16string text = base::FromUtf8({buffer.data(), static_cast<std::size_t>(length)});
    // Control characters are keys, not text.
    std::erase_if(text, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    return {sym, text};
}

ui::KeyCode VirtualKeyOf(KeySym sym) noexcept {
    // Both sides number the function keys in sequence: F5 gives 0x70 + 4 = 0x74.
    if (sym >= XK_F1 && sym <= XK_F24) return static_cast<ui::KeyCode>(0x70 + (sym - XK_F1));
    // Windows has one code for both cases of a letter: q and Q both give 0x51.
    if (sym >= XK_a && sym <= XK_z) return static_cast<ui::KeyCode>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<ui::KeyCode>(sym);
    if (sym >= XK_0 && sym <= XK_9) return static_cast<ui::KeyCode>(sym);
    switch (sym) {
        case XK_BackSpace: return 0x08;
        case XK_Tab:
        case XK_ISO_Left_Tab: return 0x09;
        case XK_Return:
        case XK_KP_Enter: return 0x0D;
        case XK_Escape: return 0x1B;
        case XK_space: return 0x20;
        case XK_Home: return 0x24;
        case XK_Left: return 0x25;
        case XK_Up: return 0x26;
        case XK_Right: return 0x27;
        case XK_Down: return 0x28;
        case XK_End: return 0x23;
        case XK_Delete: return 0x2E;
        default: return 0;
    }
}

}  // namespace x11
