/*
 * A thread of its own polls the top-level windows for a visible dialog of this process, notes its
 * caption and longest static text, and posts OK to it. The constructor starts the thread; Finish
 * stops and joins it. The caption and text are plain strings written by that thread, so they are
 * to be read only after Finish.
 */
#include "ReportCatcher.h"

#include <windows.h>

#include <chrono>

namespace {

struct Found {
    HWND box = nullptr;
    std::wstring text;
};

// "#32770" is the system's class for dialog boxes, message boxes included. FALSE ends the
// enumeration at the first match.
BOOL CALLBACK FindBox(HWND window, LPARAM param) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t cls[64] = {};
    ::GetClassNameW(window, cls, 64);
    if (process == ::GetCurrentProcessId() && std::wstring(cls) == L"#32770" &&
        ::IsWindowVisible(window)) {
        reinterpret_cast<Found*>(param)->box = window;
        return FALSE;
    }
    return TRUE;
}

// A message box's icon is a Static too, so the longest text is taken as the message.
BOOL CALLBACK LongestStatic(HWND child, LPARAM param) {
    wchar_t cls[64] = {};
    ::GetClassNameW(child, cls, 64);
    if (_wcsicmp(cls, L"Static") == 0) {
        wchar_t text[1024] = {};
        ::GetWindowTextW(child, text, 1024);
        auto* found = reinterpret_cast<Found*>(param);
        if (wcslen(text) > found->text.size()) found->text = text;
    }
    return TRUE;
}

}  // namespace

// watcher_ is the last member, so all that Watch uses is initialised before the thread starts.
ReportCatcher::ReportCatcher() : watcher_([this] { Watch(); }) {}

ReportCatcher::~ReportCatcher() { Finish(); }

bool ReportCatcher::Finish() {
    stop_ = true;
    // Finish may run twice, by hand and from the destructor; the second time there is nothing to
    // join.
    if (watcher_.joinable()) watcher_.join();
    return count_ > 0;
}

void ReportCatcher::Watch() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(30);
    while (!stop_ && steady_clock::now() < deadline) {
        Found found;
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
        if (found.box) {
            wchar_t caption[256] = {};
            ::GetWindowTextW(found.box, caption, 256);
            ::EnumChildWindows(found.box, LongestStatic, reinterpret_cast<LPARAM>(&found));
            caption_ = caption;
            text_ = found.text;
            ++count_;
            ::PostMessageW(found.box, WM_COMMAND, IDOK, 0);
            // Wait until it is gone, so one box is never counted twice.
            while (::IsWindow(found.box) && steady_clock::now() < deadline) {
                ::Sleep(10);
            }
        }
        ::Sleep(10);
    }
}
