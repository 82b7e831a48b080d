// The window's run-time renderer choice, its frame-time log's percentiles, its frame pacing and
// how its loop rests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/frame_stats.h"
#include "platform/sdl/renderer_choice.h"
#include "tests/support/temp_dir.h"

namespace {

using frontend::RendererKind;

// Sets or clears the variables the choice reads, for one case.
struct Environment {
    Environment(std::optional<std::string> renderer, std::optional<std::string> sdlDriver,
                std::optional<std::string> mesaSoftware) {
        Set("TILEMOOR_RENDERER", renderer);
        Set("SDL_RENDER_DRIVER", sdlDriver);
        Set("LIBGL_ALWAYS_SOFTWARE", mesaSoftware);
    }
    ~Environment() {
        for (const char* name : {"TILEMOOR_RENDERER", "SDL_RENDER_DRIVER", "LIBGL_ALWAYS_SOFTWARE"})
            ::unsetenv(name);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
};

TEST(RendererChoice, SoftwareWithoutAGpuAcceleratedWithOneAndTheEnvironmentDecidesFirst) {
    namespace fs = std::filesystem;
    const testsupport::TempDir nodes;
    fs::path gpu = nodes.path() / "gpu";
    fs::path none = nodes.path() / "none";
    fs::create_directories(gpu);
    fs::create_directories(none);
    std::ofstream(gpu / "renderD128").put('\n');
    std::ofstream(none / "card0").put('\n');  // a display controller alone renders nothing
    struct Case {
        std::optional<std::string> renderer, sdlDriver, mesaSoftware;
        fs::path nodes;
        RendererKind want;
    };
    const Case cases[] = {
        {{}, {}, {}, none, RendererKind::Software},
        {{}, {}, {}, gpu, RendererKind::Accelerated},
        {{}, {}, {}, "/no/such/folder", RendererKind::Software},
        {{}, {}, "1", gpu, RendererKind::Software},
        {{}, {}, "0", none, RendererKind::Software},
        {{}, {}, "0", gpu, RendererKind::Accelerated},
        {"software", {}, {}, gpu, RendererKind::Software},
        {"accelerated", {}, "1", none, RendererKind::Accelerated},
        {{}, "opengl", {}, none, RendererKind::Accelerated},  // SDL's own choice is left to SDL
        {"bogus", {}, {}, none, RendererKind::Software},
    };
    for (const Case& c : cases) {
        Environment env(c.renderer, c.sdlDriver, c.mesaSoftware);
        frontend::RendererChoice choice = frontend::ChooseRenderer(c.nodes.string());
        EXPECT_EQ(choice.kind, c.want)
            << c.renderer.value_or("-") << " " << c.sdlDriver.value_or("-") << " "
            << c.mesaSoftware.value_or("-") << " " << c.nodes;
        EXPECT_FALSE(choice.reason.empty());
    }
}

TEST(FrameStats, PercentilesAreNearestRankInMilliseconds) {
    std::vector<double> seconds;
    for (int i = 100; i >= 1; --i) seconds.push_back(i / 1000.0);  // 1..100 ms, reversed
    EXPECT_EQ(frontend::FrameStats::Percentiles(seconds),
              "p50 50.00 p90 90.00 p99 99.00 max 100.00");
    std::vector<double> one{0.0042};
    EXPECT_EQ(frontend::FrameStats::Percentiles(one), "p50 4.20 p90 4.20 p99 4.20 max 4.20");
    std::vector<double> empty;
    EXPECT_EQ(frontend::FrameStats::Percentiles(empty), "none");
}

// The shown interval counts only the intervals between two frames in a row that each put
// something on the screen: a frame that changed nothing (not paced, so its end comes early) and
// the frame after it stay out of it, while the plain interval keeps every frame.
TEST(FrameStats, ShownIntervalsAreThoseBetweenTwoShownFramesInARow) {
    frontend::FrameStats stats;
    struct Frame {
        double interval;
        bool shown;
    };
    const Frame frames[] = {
        {0, true},        // the first frame
        {0.0166, true},   // shown after shown: counts
        {0.0330, false},  // nothing shown
        {0.0150, true},   // shown, but after a frame that showed nothing
        {0.0167, true},   // counts
        {0.0170, true},   // counts
        {0.0140, false},  // nothing shown
        {0.0400, false},  // nothing shown twice in a row
    };
    for (const Frame& f : frames) stats.Add(f.interval, 0.001, 0.002, 0.0003, f.shown);
    EXPECT_EQ(stats.TakeLine(),
              "Frame log: 8 frames (ms); interval p50 16.70 p90 40.00 p99 40.00 max 40.00; shown "
              "p50 16.70 p90 17.00 p99 17.00 max 17.00; update p50 1.00 p90 1.00 p99 1.00 max "
              "1.00; draw p50 2.00 p90 2.00 p99 2.00 max 2.00; present p50 0.30 p90 0.30 p99 0.30 "
              "max 0.30");
    EXPECT_EQ(stats.TakeLine(), "");
    // A new line starts empty, but the frame before it still decides whether the next counts:
    // the last frame above showed nothing.
    stats.Add(0.0168, 0.001, 0.002, 0.0003, true);
    stats.Add(0.0165, 0.001, 0.002, 0.0003, true);
    const std::string line = stats.TakeLine();
    EXPECT_NE(line.find("; shown p50 16.50 p90 16.50 p99 16.50 max 16.50;"), std::string::npos)
        << line;
}

// A frame that shows nothing ends when drawn instead of waiting for the show delay, yet its
// drawing still counts: a long one raises the delay for the frames that do show something, a
// short one lets it decay a step as any frame does.
TEST(FramePacer, OnlyFramesThatShowSomethingWaitForTheShowDelay) {
    using frontend::FramePacer;
    FramePacer pacer;
    constexpr double kTurn = 0.002, kStill = 0.0001;
    const double steady = kTurn + FramePacer::kShowMargin;
    EXPECT_DOUBLE_EQ(pacer.ShowAt(kTurn, true), steady);
    EXPECT_DOUBLE_EQ(pacer.ShowAt(kStill, false), kStill);  // no wait
    EXPECT_DOUBLE_EQ(pacer.ShowAt(kTurn, true), steady);
    // Two still frames: each ends at once; the delay decays a step for each.
    EXPECT_DOUBLE_EQ(pacer.ShowAt(kStill, false), kStill);
    EXPECT_DOUBLE_EQ(pacer.ShowAt(kStill, false), kStill);
    EXPECT_NEAR(pacer.ShowAt(kStill, true), steady - 3 * FramePacer::kShowDelayDecay, 1e-12);
    // A still frame that took long (a stall) still raises the delay of the next shown frame.
    EXPECT_DOUBLE_EQ(pacer.ShowAt(0.004, false), 0.004);
    EXPECT_NEAR(pacer.ShowAt(kTurn, true),
                0.004 + FramePacer::kShowMargin - FramePacer::kShowDelayDecay, 1e-12);
}

// Frames that take a varying part of the period stay on the cadence of the first (no drift, as
// rounding each sleep up to a millisecond gave); one begun over a period late starts a new one.
TEST(FramePacer, KeepsTheCadenceOfTheFirstFrameUntilAFrameIsOverAPeriodLate) {
    constexpr double kPeriod = 1.0 / 60;
    frontend::FramePacer pacer;
    double due = pacer.NextDue(10.0, kPeriod);
    EXPECT_DOUBLE_EQ(due, 10.0 + kPeriod);
    // Each frame begins a little after it was due (the sleep's slack) or well before (woken
    // early): the next is still due a whole number of periods after the first.
    const double slack[] = {0.0002, 0.004, 0.0, 0.009, -0.003, 0.016};
    for (int k = 0; k < 6; ++k) {
        due = pacer.NextDue(due + slack[k], kPeriod);
        EXPECT_NEAR(due, 10.0 + (k + 2) * kPeriod, 1e-9) << k;
    }
    // Late by more than a period (a stall, or a sleep in the event wait): a new cadence from it.
    const double late = due + 1.5 * kPeriod;
    EXPECT_DOUBLE_EQ(pacer.NextDue(late, kPeriod), late + kPeriod);
    const double afterRest = late + 30;
    EXPECT_DOUBLE_EQ(pacer.NextDue(afterRest, kPeriod), afterRest + kPeriod);
}

// Frames whose drawing takes more or less time are shown at one delay after their start, the
// longest recent drawing and a little more, so that they reach the screen a period apart: a turn
// of the ray (2 ms) between frames that change nothing (0.1 ms). A long frame is shown when done
// and raises the delay at most to its bound, from which it comes down slowly.
TEST(FramePacer, ShowsFramesThatDrawForDifferentTimesAtOneDelay) {
    using frontend::FramePacer;
    FramePacer pacer;
    constexpr double kTurn = 0.002, kStill = 0.0001;
    const double steady = kTurn + FramePacer::kShowMargin;
    EXPECT_DOUBLE_EQ(pacer.ShowDelay(kTurn), steady);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        // A still frame right after a turn waits all but a decay step as long as the turn's.
        EXPECT_DOUBLE_EQ(pacer.ShowDelay(kTurn), steady);
        EXPECT_NEAR(pacer.ShowDelay(kStill), steady - FramePacer::kShowDelayDecay, 1e-12);
    }
    // A frame that rasterises new art: shown when drawn; the delay after it starts at its bound.
    EXPECT_DOUBLE_EQ(pacer.ShowDelay(0.020), 0.020);
    EXPECT_NEAR(pacer.ShowDelay(kStill),
                FramePacer::kLongestShowDelay - FramePacer::kShowDelayDecay, 1e-12);
    // Then it comes down a step a frame to what the frames need, and stays there.
    double last = FramePacer::kLongestShowDelay - FramePacer::kShowDelayDecay;
    for (int k = 0; k < 200; ++k) {
        const double delay = pacer.ShowDelay(kTurn);
        ASSERT_LE(delay, last);
        ASSERT_GE(delay, steady);
        last = delay;
    }
    EXPECT_DOUBLE_EQ(last, steady);
}

// A rest lets go of what the still window holds only once it has lasted kReleaseAfterRest, and
// only when a frame drew since the last time: a rest that a timer ends sooner (or exactly then,
// when the next frame comes) sleeps through at once, and nothing drawn means nothing to let go.
TEST(RestPlan, LetsGoOnlyOfWhatAFrameLeftAndOnlyOnceTheRestHasLasted) {
    using frontend::kReleaseAfterRest;
    const double kUntilWoken = INFINITY;
    struct Case {
        double idle;
        bool holding;
        double firstWait;
        bool release;
    } cases[] = {
        {kUntilWoken, true, kReleaseAfterRest, true},
        {4.35, true, kReleaseAfterRest, true},
        {kReleaseAfterRest, true, kReleaseAfterRest, false},
        {0.4, true, 0.4, false},
        {kUntilWoken, false, kUntilWoken, false},
        {4.35, false, 4.35, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "idle " << c.idle << ", holding " << c.holding);
        const frontend::RestPlan plan = frontend::PlanRest(c.idle, c.holding);
        EXPECT_EQ(plan.firstWait, c.firstWait);
        EXPECT_EQ(plan.release, c.release);
        // The whole rest is as long as before, split or not.
        if (plan.release) {
            EXPECT_GT(c.idle - plan.firstWait, 0);
        }
    }
}

}  // namespace
