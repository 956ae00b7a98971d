#pragma once
// The hidden name a new file is written under where the file system takes no unnamed file, and
// how the file gets a shot's name from it once complete.
#include <string>

namespace posix {

// Another program that takes as many random names before this one is not waited out.
inline constexpr int kHiddenNameTries = 100;

// Random, so that another program cannot take it ahead of time; ".part" tells what a leftover is.
std::string NewHiddenName();

// Gives the file under the hidden name the name as well, replacing nothing: a hard link, or where
// the file system has none, a move. Returns 0 or an errno value (EEXIST: the name is taken).
int LinkHidden(int folder, const char* hidden, const char* name);

}  // namespace posix
