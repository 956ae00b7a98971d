// The user's locale read from the system: real locales, made by the build with localedef, chosen
// through LOCPATH and LC_ALL as a user's environment would choose them.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "base/Text.h"
#include "base/posix/Posix.h"
#include "capture/FormatSettings.h"
#include "capture/ShotFileName.h"
#include "ui/locale/Locale.h"

namespace {

namespace fs = std::filesystem;

// One environment variable set for a while, then put back as it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) previous_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The locale the parameter names (e.g. "ru_RU.KOI8-R"), made by the build into TEST_LOCALES,
// becomes the user's.
class UserLocale : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(TEST_LOCALES) / GetParam() / "LC_TIME")) {
            GTEST_SKIP() << "the build could not make " << GetParam() << " (no localedef)";
        }
        path_.emplace("LOCPATH", TEST_LOCALES);
        all_.emplace("LC_ALL", GetParam());
        language_.emplace("LANGUAGE", nullptr);
    }

    std::optional<ScopedEnv> path_, all_, language_;
};

std::string FileNameAt(const base::ClockReading& clock) {
    return base::ToUtf8(
        capture::ShotFileName(clock, capture::FormatSettingsFrom(locale::ReadLocaleValues())));
}

constexpr base::ClockReading kAfternoon = {2012, 10, 28, 14, 5, 9, 0};

using RussianLocale = UserLocale;

TEST_P(RussianLocale, DateAndTimeAndNominativeNames) {
    EXPECT_EQ(FileNameAt(kAfternoon), "28.10.2012.14.05.09.jpeg");
    const locale::LocaleValues values = locale::ReadLocaleValues();
    EXPECT_EQ(values.longMonthNames[9], u"Октябрь");
    EXPECT_EQ(values.shortMonthNames[4], u"май");
    EXPECT_EQ(values.longDayNames[0], u"Воскресенье");
    EXPECT_EQ(values.morning, u"");
}

// The program sets its locale from the environment at start; the system's error texts follow.
TEST_P(RussianLocale, SystemMessagesInTheUsersLanguage) {
    if (!fs::exists("/usr/share/locale/ru/LC_MESSAGES/libc.mo")) {
        GTEST_SKIP() << "the C library's Russian texts are not installed";
    }
    const std::string previous = ::setlocale(LC_ALL, nullptr);
    ASSERT_NE(::setlocale(LC_ALL, ""), nullptr);
    const std::u16string message = posix::SystemMessage(EEXIST);
    ::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(base::ToUtf8(message), "Файл существует.");
}

INSTANTIATE_TEST_SUITE_P(Codesets, RussianLocale, testing::Values("ru_RU.UTF-8", "ru_RU.KOI8-R"));

using EnglishLocale = UserLocale;

TEST_P(EnglishLocale, TwelveHourClockThroughPercentR) {
    EXPECT_EQ(FileNameAt(kAfternoon), "10.28.2012.02.05.09 PM.jpeg");
}

INSTANTIATE_TEST_SUITE_P(Us, EnglishLocale, testing::Values("en_US.UTF-8"));

TEST(UnknownLocale, EveryItemFallsBack) {
    const ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(FileNameAt(kAfternoon), "10.28.12.2.05.09 pm.jpeg");
}

}  // namespace
