// The search for the first free name: the names tried, in order, and where it stops.
#include "base/FreeName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using base::NameTried;

TEST(FreeName, TriesTheNamesInOrderAndStopsAtTheFirstFreeTheLimitOrAFailure) {
    constexpr auto kDone = NameTried::Done;
    constexpr auto kTaken = NameTried::Taken;
    constexpr auto kFailed = NameTried::Failed;
    const struct {
        const char* what;
        // Both ends are included, so 1 to 1 allows one name.
        int first, last;
        // Some rows list a Done beyond where the search must end: with 1 to 3 all Taken, a fourth
        // call would get Done and fail the row.
        std::vector<NameTried> answers;  // for first, first + 1, …
        std::vector<int> tried;
        NameTried result;
    } cases[] = {
        {"the first free", 1, 3, {kDone}, {1}, kDone},
        {"taken up to a free one", 1, 5, {kTaken, kTaken, kDone}, {1, 2, 3}, kDone},
        {"every one taken", 1, 3, {kTaken, kTaken, kTaken, kDone}, {1, 2, 3}, kTaken},
        {"one name allowed, taken", 1, 1, {kTaken, kDone}, {1}, kTaken},
        {"a failure stops the search", 1, 5, {kTaken, kFailed, kDone}, {1, 2}, kFailed},
        {"a failure at the first", 1, 5, {kFailed, kDone}, {1}, kFailed},
        {"from a later one, to the limit", 2, 3, {kTaken, kTaken, kDone}, {2, 3}, kTaken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> tried;
        const NameTried result = base::TryNames(c.first, c.last, [&](int n) {
            tried.push_back(n);
            // Counts from the row's first number: with first 2, n = 3 reads answers[1]; an n below
            // first wraps to a huge index and gets Failed.
            const auto index = static_cast<std::size_t>(n - c.first);
            return index < c.answers.size() ? c.answers[index] : kFailed;
        });
        // The result alone could miss a skipped or repeated number, so the sequence of calls is
        // compared too.
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(result, c.result);
    }
}

}  // namespace
