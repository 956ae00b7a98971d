// Test helper: writes part of a new file under the name given (all of it and keeps it, with
// "keep"), says so with one byte on its standard output, then waits to be ended from outside.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/File.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    base::NewFile file(std::u16string(reinterpret_cast<const char16_t*>(argv[1])));
    base::WriteAll(file, std::vector<std::byte>(1 << 16, std::byte{'B'}));
    if (std::wstring(argv[2]) == L"keep") file.Keep();
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "w", 1, &written, nullptr);
    ::Sleep(INFINITE);
    return 0;
}
