#pragma once
// The program names itself after its executable, so a renamed copy shows its own name.
#include <string>
#include <string_view>

namespace ui {

// The file name of the executable without directory or drive, cut at its first ".", with every
// character after the first one in lower case: "C:\\Tools\\СНИМАРЬ.EXE" gives "Снимарь".
std::u16string AppTitleFromPath(std::u16string_view exePath);

}  // namespace ui
