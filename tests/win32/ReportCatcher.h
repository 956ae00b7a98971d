#pragma once
// Watches for the program's error report, notes its caption and text, and closes it as a user
// would.
#include <atomic>
#include <string>
#include <thread>

class ReportCatcher {
public:
    ReportCatcher();
    ~ReportCatcher();
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    // Stops watching; true when a report was seen and closed.
    bool Finish();
    int Count() const noexcept { return count_; }
    const std::wstring& Caption() const noexcept { return caption_; }
    const std::wstring& Text() const noexcept { return text_; }

private:
    void Watch();

    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::wstring caption_;
    std::wstring text_;
    std::thread watcher_;
};
