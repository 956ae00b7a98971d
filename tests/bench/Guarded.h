#pragma once
// A bench tool's main: a failure is said once on stderr under the tool's name, exit status 1.
#include <cstdio>
#include <exception>

namespace bench {

template <class Run>
int Guarded(const char* name, Run&& run) {
    try {
        return run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

}  // namespace bench
