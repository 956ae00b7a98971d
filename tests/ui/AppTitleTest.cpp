/*
 * Runs a table of paths through AppTitleFromPath and compares titles. Backslash, slash and drive
 * colon all end the folder part, a dot in a folder's name does not cut the title, and my.tool.exe
 * gives my, cut at the first dot.
 */
#include "ui/AppTitle.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"

namespace ui {
namespace {

struct TitleCase {
    std::u16string path;
    std::u16string expected;
};

TEST(AppTitleFromPath, NamesTheProgramAfterItsExecutable) {
    const TitleCase cases[] = {
        {u"C:\\Program Files\\СНИМАРЬ.EXE", u"Снимарь"},
        {u"Снимарь.exe", u"Снимарь"},
        {u"ABC.exe", u"Abc"},
        {u"my.tool.exe", u"my"},
        {u"NOEXTENSION", u"Noextension"},
        {u"C:\\Tools.v2\\SHOT", u"Shot"},
        {u"D:SHOT.EXE", u"Shot"},
        {u"\\\\server\\share\\GRAB.EXE", u"Grab"},
        {u"/opt/win/BIN/Grab.exe", u"Grab"},
        {u"ЁЂЏЍЀ.exe", u"Ёђџѝѐ"},
        {u"ЕЖЗ.exe", u"Ежз"},
        {u"ÀÉÎ×ÞÐ.exe", u"Àéî×þð"},
        {u"AßÿΑΒΓ.exe", u"AßÿΑΒΓ"},
        {u"1ST-RUN_X.exe", u"1st-run_x"},
        {u".EXE", u""},
    };
    for (const TitleCase& c : cases) {
        // The trace takes narrow text, so the UTF-16 path is converted first.
        SCOPED_TRACE(base::ToUtf8(c.path));
        EXPECT_EQ(AppTitleFromPath(c.path), c.expected);
    }
}

}  // namespace
}  // namespace ui
