// A shot's copy readied at the key and taken at the tick: which connection serves the tick, when
// the portal gets the shot, and that nothing of the compositor's is left once the shot is over.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/wayland/ShotCopy.h"

namespace wayland {
namespace {

using enum Copier;

// The two must differ in left, 0 against 1280: the fake hands that number back as the frame's
// width, and Shot reads from it which monitor was copied.
const base::Bounds kMain{0, 0, 1920, 1080}, kMoved{1280, 0, 1920, 1080};

// What the fake compositor does at each step.
enum class Step { Works, CopyFails, Silent, Throws };

// The defaults describe a compositor that offers screencopy and succeeds at every step, so a case
// names only what departs from that.
struct Script {
    bool reachable = true;  // whether a connection can be made
    Offered offered{.screencopy = true};
    Step ready = Step::Works;
    Step copy = Step::Works;
};

// Each failure is a different exception type because ShotCopy treats them differently: after
// CopyFailed at the key the tick tries again, after CompositorSilent it goes straight to the
// portal, and a plain runtime_error thrown by the copy reaches the caller.
void Act(Step step, const char* what) {
    if (step == Step::CopyFails) throw CopyFailed(what);
    if (step == Step::Silent) throw CompositorSilent();
    if (step == Step::Throws) throw std::runtime_error(what);
}

// Anything other than kMain is called "moved", so the cases may use these two monitors only.
std::string Name(base::Bounds monitor) { return monitor == kMain ? "main" : "moved"; }

// Writes what is asked of it to the log, numbering its connections.
class FakeConnection final : public Connection {
public:
    // The script and the log are kept by reference and belong to the Fixture, which must outlive
    // the connection.
    FakeConnection(const Script& script, std::vector<std::string>& log, int number)
        : script_(script), log_(log), tag_("#" + std::to_string(number) + " ") {
        // Logged on construction, so a connection whose readying then fails still shows up as
        // connected and closed.
        log_.push_back(tag_ + "connect");
    }
    // The log line marks the moment ShotCopy lets go of the connection, which is what the expected
    // orders check.
    ~FakeConnection() override { log_.push_back(tag_ + "close"); }
    const Offered& offered() const noexcept override { return script_.offered; }
    void Ready(Copier, base::Bounds monitor, Deadline) override {
        // Logged before Act, which may throw: a failed attempt has to appear in the log as well.
        // Copy does the same.
        log_.push_back(tag_ + "ready " + Name(monitor));
        Act(script_.ready, "ready");
    }
    CopiedFrame Copy(Copier, base::Bounds monitor, Deadline) override {
        log_.push_back(tag_ + "copy " + Name(monitor));
        Act(script_.copy, "copy");
        CopiedFrame frame;
        frame.view.width = monitor.left;  // tells which monitor it pictures
        return frame;
    }

private:
    const Script& script_;
    std::vector<std::string>& log_;
    std::string tag_;
};

struct Fixture {
    explicit Fixture(Script key = {}, Script tick = {}) : atKey(key), atTick(tick) {}
    Fixture(const Fixture&) = delete;  // its ShotCopy calls back into it

    Script atKey, atTick;
    std::vector<std::string> log;
    // Chooses the script for connections made from now on. One already made keeps its own: with
    // copyFails at the key and works at the tick, the readied connection #1 still fails its copy.
    bool ticking = false;
    int connections = 0;
    // Declared after the scripts, the log and the counters, so it is destroyed before them; a
    // connection it still held would write "close" to a log that exists.
    ShotCopy copy{[this](Deadline) -> std::unique_ptr<Connection> {
                      const Script& script = ticking ? atTick : atKey;
                      if (!script.reachable) {
                          log.push_back("no display");
                          // An unreachable display is reported as a failed copy, so at the tick it
                          // leads to the portal rather than to an error.
                          throw CopyFailed("no display");
                      }
                      // Counted only once the display is reachable: after "no display" at the key,
                      // the tick's connection is #1.
                      return std::make_unique<FakeConnection>(script, log, ++connections);
                  },
                  std::chrono::seconds(3)};

    // The key, then the tick: "frame of <monitor>", "portal", or what was thrown.
    std::string Shot(base::Bounds atKeyMonitor, base::Bounds atTickMonitor, bool prepare = true) {
        // Outside the try on purpose: if a failure while readying escaped Prepare, the test would
        // fail instead of recording an outcome.
        if (prepare) copy.Prepare(atKeyMonitor);
        // Splits the log into what was done at the key and what was left for the tick.
        log.push_back("tick");
        ticking = true;
        std::string outcome;
        try {
            const std::optional<CopiedFrame> frame = copy.Take(atTickMonitor);
            // An empty optional means that no direct copy was made and the shot is the portal's.
            outcome = !frame ? "portal"
                             : "frame of " + Name(frame->view.width == kMain.left ? kMain : kMoved);
        } catch (const std::exception& e) {
            outcome = std::string("thrown: ") + e.what();
        }
        // Back to the key's script, so that the fixture can take another shot.
        ticking = false;
        return outcome;
    }
};

TEST(ShotCopy, ReadiedAtTheKeyTheTickOnlyCopiesElseItStartsAgainAndNothingOutlivesTheShot) {
    const Script works, unreachable{.reachable = false};
    // The empty braces replace the default offer of screencopy, leaving only the portal in the
    // order.
    const Script noCopy{.offered = {}};  // GNOME, KDE
    const Script readyFails{.ready = Step::CopyFails}, copyFails{.copy = Step::CopyFails};
    const Script readySilent{.ready = Step::Silent};
    const Script copyThrows{.copy = Step::Throws};
    const struct {
        const char* name;
        Script atKey, atTick;
        base::Bounds tickMonitor;
        bool prepare;
        std::string outcome;
        std::vector<std::string> log;
    } cases[] = {
        {"readied, the tick only copies",
         works,
         works,
         kMain,
         true,
         "frame of main",
         {"#1 connect", "#1 ready main", "tick", "#1 copy main", "#1 close"}},
        {"the primary monitor moved: all learnt at the key is dropped, the tick starts again",
         works,
         works,
         kMoved,
         true,
         "frame of moved",
         {"#1 connect", "#1 ready main", "tick", "#1 close", "#2 connect", "#2 copy moved",
          "#2 close"}},
        {"no compositor at the key, one at the tick",
         unreachable,
         works,
         kMain,
         true,
         "frame of main",
         {"no display", "tick", "#1 connect", "#1 copy main", "#1 close"}},
        {"readying failed at the key: the tick starts again",
         readyFails,
         works,
         kMain,
         true,
         "frame of main",
         {"#1 connect", "#1 ready main", "#1 close", "tick", "#2 connect", "#2 copy main",
          "#2 close"}},
        {"readying failed at the key and again at the tick: the portal",
         readyFails,
         copyFails,
         kMain,
         true,
         "portal",
         {"#1 connect", "#1 ready main", "#1 close", "tick", "#2 connect", "#2 copy main",
          "#2 close"}},
        {"no answer at the key: the tick goes straight to the portal, not to a second wait",
         readySilent,
         works,
         kMain,
         true,
         "portal",
         {"#1 connect", "#1 ready main", "#1 close", "tick"}},
        {"no copy offered: learnt at the key, the tick goes straight to the portal",
         noCopy,
         noCopy,
         kMain,
         true,
         "portal",
         {"#1 connect", "#1 close", "tick"}},
        {"no compositor at all: the portal",
         unreachable,
         unreachable,
         kMain,
         true,
         "portal",
         {"no display", "tick", "no display"}},
        {"the readied copy fails at the tick: the portal",
         copyFails,
         works,
         kMain,
         true,
         "portal",
         {"#1 connect", "#1 ready main", "tick", "#1 copy main", "#1 close"}},
        {"anything but a failed copy is the shot's, and still closes the connection",
         copyThrows,
         works,
         kMain,
         true,
         "thrown: copy",
         {"#1 connect", "#1 ready main", "tick", "#1 copy main", "#1 close"}},
        {"no key before the tick: all of it at the tick",
         works,
         works,
         kMain,
         false,
         "frame of main",
         {"tick", "#1 connect", "#1 copy main", "#1 close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case starts the connection numbers at 1 and carries nothing over
        // from the case before.
        Fixture f(c.atKey, c.atTick);
        EXPECT_EQ(f.Shot(kMain, c.tickMonitor, c.prepare), c.outcome);
        // Compared while the fixture is still alive, so every "close" expected here must come from
        // Prepare or Take, not from the destruction of ShotCopy.
        EXPECT_EQ(f.log, c.log);
    }
}

TEST(ShotCopy, WhatTheKeyReadiedServesOneShotOnly) {
    Fixture f;
    EXPECT_EQ(f.Shot(kMain, kMain), "frame of main");
    f.log.clear();
    // A second tick without a key (never so in the program, but nothing readied may linger).
    EXPECT_EQ(f.Shot(kMain, kMain, false), "frame of main");
    // The counter runs on although the log was cleared, hence #2. There is no "ready" line because
    // no key was pressed: the tick connects and copies by itself.
    EXPECT_EQ(f.log, (std::vector<std::string>{"tick", "#2 connect", "#2 copy main", "#2 close"}));
}

TEST(ShotCopy, ASecondKeyBeforeTheTickReplacesWhatTheFirstReadied) {
    Fixture f;
    f.copy.Prepare(kMoved);
    EXPECT_EQ(f.Shot(kMain, kMain), "frame of main");
    // The first connection is closed before the second is opened, so two are never held at once,
    // and the tick copies the monitor of the later key.
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"#1 connect", "#1 ready moved", "#1 close", "#2 connect",
                                        "#2 ready main", "tick", "#2 copy main", "#2 close"}));
}

}  // namespace
}  // namespace wayland
