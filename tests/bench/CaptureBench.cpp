// Times the program's own capture-and-write path against the least Win32 code that does the same
// (BitBlt from the screen, GetDIBits, WriteFile), side by side in one run, and prints medians.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureCycle.h"
#include "tests/bench/Figures.h"
#include "ui/Bitmap.h"
#include "ui/Screen.h"

namespace {

// The working set counts the pages of this process now in physical memory, shared ones included,
// so it can move without any allocation here.
double ResidentMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// The floor: one full-frame copy, one full-frame conversion, one write.
void FloorCapture(const wchar_t* path) {
    // These metrics cover the primary monitor only.
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    // The bitmap must be out of the device context again before GetDIBits reads it and before
    // DeleteObject, so the object it displaces is kept to be put back.
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);

    // A positive height asks for rows bottom first, the order a BMP file stores them in.
    BITMAPINFOHEADER info{sizeof(info), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // At 32 bits a row is already a whole number of four-byte words, so no padding is added: 1920
    // x 1080 gives 8,294,400 bytes.
    const DWORD imageSize = static_cast<DWORD>(width) * 4 * static_cast<DWORD>(height);
    std::vector<char> pixels(imageSize);
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    // 0x4D42 lands in the file as the letters BM, low byte first. The pixels start at 54, after
    // the 14-byte file header and the 40-byte info header.
    BITMAPFILEHEADER file{0x4D42, 54 + imageSize, 0, 0, 54};
    info.biSizeImage = imageSize;
    const HANDLE out = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(out, &file, sizeof(file), &written, nullptr);
    ::WriteFile(out, &info, sizeof(info), &written, nullptr);
    ::WriteFile(out, pixels.data(), imageSize, &written, nullptr);
    ::CloseHandle(out);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // An argument that is not a number reads as 0 and is raised to 3, like any count below it.
    const int rounds = argc > 1 ? std::max(3, _wtoi(argv[1])) : 15;
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    ::SetCurrentDirectoryW(folder);

    const int width = ui::Screen::Width();
    const int height = ui::Screen::Height();
    const double frameMiB = width * 4.0 * height / (1024.0 * 1024.0);

    std::vector<double> firsts, laters, floors;
    const double idle = ResidentMiB();
    double after = 0;
    for (int round = 0; round < rounds; ++round) {
        // A fresh optional each round makes the first timing include building the surface, while
        // the second reuses it.
        std::optional<ui::Bitmap> surface;
        firsts.push_back(bench::Milliseconds([&] {
            surface.emplace(width, height);
            capture::CopyScreen(*surface, {0, 0, width, height});
            ::DeleteFileW(L"bench-shot.jpeg");
            capture::SaveShot(*surface, u"bench-shot.jpeg");
        }));
        laters.push_back(bench::Milliseconds([&] {
            capture::CopyScreen(*surface, {0, 0, width, height});
            ::DeleteFileW(L"bench-shot.jpeg");
            capture::SaveShot(*surface, u"bench-shot.jpeg");
        }));
        // Sampled in round 0 before the floor has run, so the floor's own buffers do not enter the
        // figure.
        if (round == 0) after = ResidentMiB();  // the surface alive, as in the program
        floors.push_back(bench::Milliseconds([] { FloorCapture(L"bench-floor.jpeg"); }));
    }
    ::DeleteFileW(L"bench-shot.jpeg");
    ::DeleteFileW(L"bench-floor.jpeg");

    const double later = bench::Median(laters);
    const double floor = bench::Median(floors);
    std::printf("screen %dx%d, %d rounds, frame %.1f MiB\n", width, height, rounds, frameMiB);
    std::printf("  first capture (median)   %8.1f ms\n", bench::Median(firsts));
    std::printf("  later captures (median)  %8.1f ms\n", later);
    std::printf("  floor (median)           %8.1f ms\n", floor);
    // A ratio of 1 means the program costs no more than the floor; 30 ms against 20 ms prints
    // 1.50.
    std::printf("  later / floor            %8.2f\n", later / floor);
    std::printf("  resident before capture  %8.1f MiB\n", idle);
    std::printf("  resident with surface    %8.1f MiB (+%.1f; one frame is %.1f)\n", after,
                after - idle, frameMiB);
    return 0;
}
