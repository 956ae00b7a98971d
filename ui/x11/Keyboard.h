#pragma once
// Keys as the forms see them: the key's symbol, the text it types, and the Windows key code the
// handlers are written against.
#include <string>

#include "ui/Keys.h"
#include "ui/x11/X11.h"

namespace x11 {

struct TypedKey {
    KeySym sym = 0;
    std::u16string text;  // what the key types in the user's layout; empty for keys that type none
};

// Reads a key press through the input method when there is one, so every layout types its own
// letters.
TypedKey ReadKey(XKeyEvent& event, XIC input);

// The Windows virtual key code of a key, 0 for one the program has no name for.
ui::KeyCode VirtualKeyOf(KeySym sym) noexcept;

}  // namespace x11
