#pragma once
// Included once by a target whose input sizes what it allocates: libFuzzer's allocation limit set
// to 64 MiB, so that an input asking for more is a finding. The limit goes first among the flags,
// so that one given on the command line wins.
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments;
    static char limit[] = "-malloc_limit_mb=64";
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, limit);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}
