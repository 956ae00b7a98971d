#pragma once
// Screenshots are never overwritten: when a name is taken, the caller tries "name (2).ext",
// "name (3).ext" and so on, creating each file exclusively.
#include <string>
#include <string_view>

namespace capture {

// n <= 1 gives the name unchanged; n >= 2 inserts " (n)" before the extension (from the last
// "." of the file name; a name without one gets the number appended). A dot in a directory part
// of a path does not count as an extension.
std::u16string NumberedName(std::u16string_view name, int n);

}  // namespace capture
