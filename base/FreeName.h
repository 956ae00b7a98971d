#pragma once
// The first free one of a sequence of names, found the way an exclusive create finds it: each name
// is tried in turn, one taken leads on to the next, and anything else ends the search. Each system
// tries a name its own way (a create, a look, a link); the order and the limit are the same.
#include <functional>
#include <string>

#include "base/Error.h"

namespace base {

enum class NameTried { Done, Taken, Failed };

// Tries the names numbered first…last in order until one is done or fails; returns how the last
// one tried went: Taken only when every one of them was taken.
NameTried TryNames(int first, int last, const std::function<NameTried(int n)>& attempt);

// What a search that did not end in Done throws, naming the file by its full path: FileExists
// when every name was taken, base::Error otherwise; both of kind FileNotCreated.
[[noreturn]] void ThrowNotCreated(NameTried how, const std::u16string& path,
                                  const SystemReason& reason);

}  // namespace base
