/*
 * Tries numbered names until one attempt settles the search, and turns a failed outcome into the
 * exception callers catch.
 */
#include "base/FreeName.h"

#include "base/File.h"

namespace base {

NameTried TryNames(int first, int last, const std::function<NameTried(int n)>& attempt) {
    for (int n = first;; ++n) {
        const NameTried how = attempt(n);
        // Tested after the attempt, so first is tried even when last is smaller.
        if (how != NameTried::Taken || n >= last) return how;
    }
}

void ThrowNotCreated(NameTried how, const std::u16string& path, const SystemReason& reason) {
    if (how == NameTried::Taken) throw FileExists(Failure::FileNotCreated, {path}, reason);
    throw Error(Failure::FileNotCreated, {path}, reason);
}

}  // namespace base
