// Which way one shot takes on a Wayland desktop, and what happens when a way fails.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/wayland/CopyChoice.h"

namespace wayland {
namespace {

using enum Copier;

TEST(CopyChoice, TheCompositorsOwnCopyWhereOfferedTheExtOneFirstThePortalLast) {
    const struct {
        const char* name;
        Offered offered;
        std::vector<Copier> order;
    } cases[] = {
        {"nothing (GNOME, KDE)", {}, {Portal}},
        {"wlr-screencopy (sway 1.7)", {.screencopy = true}, {Screencopy, Portal}},
        {"ext copy with output sources", {true, true, false}, {ImageCopyCapture, Portal}},
        {"both: ext preferred", {true, true, true}, {ImageCopyCapture, Portal}},
        // The ext copy needs a source made of an output: without the manager for those, the
        // wlroots copy or nothing.
        {"ext copy, no output sources", {true, false, false}, {Portal}},
        {"ext copy, no output sources, wlr", {true, false, true}, {Screencopy, Portal}},
        {"output sources alone", {false, true, false}, {Portal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CopyOrder(c.offered), c.order);
    }
}

// What each way does when tried.
enum class Outcome { Works, CopyFails, Throws };

TEST(CopyChoice, AFailedCopyFallsBackToThePortalWhoseFailureIsTheShots) {
    const struct {
        const char* name;
        std::vector<Copier> order;
        Outcome direct, portal;
        std::vector<Copier> tried;
        const char* error;  // what reaches the caller, if anything
    } cases[] = {
        {"copied", {Screencopy, Portal}, Outcome::Works, Outcome::Works, {Screencopy}, nullptr},
        {"copy refused, portal answers",
         {ImageCopyCapture, Portal},
         Outcome::CopyFails,
         Outcome::Works,
         {ImageCopyCapture, Portal},
         nullptr},
        {"copy refused, portal fails: its error, once",
         {Screencopy, Portal},
         Outcome::CopyFails,
         Outcome::Throws,
         {Screencopy, Portal},
         "portal"},
        {"no copy offered, portal fails",
         {Portal},
         Outcome::Works,
         Outcome::Throws,
         {Portal},
         "portal"},
        // Anything but a failed copy (no memory, say) is not the compositor's answer.
        {"the copy throws something else",
         {Screencopy, Portal},
         Outcome::Throws,
         Outcome::Works,
         {Screencopy},
         "direct"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Copier> tried;
        std::string error;
        try {
            FirstThatWorks(c.order, [&](Copier copier) {
                tried.push_back(copier);
                const bool portal = copier == Portal;
                switch (portal ? c.portal : c.direct) {
                    case Outcome::Works: return;
                    case Outcome::CopyFails: throw CopyFailed("refused");
                    case Outcome::Throws: throw std::runtime_error(portal ? "portal" : "direct");
                }
            });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(error, c.error ? c.error : "");
    }
}

}  // namespace
}  // namespace wayland
