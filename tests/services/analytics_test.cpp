// The game analytics receiver's timers and the ad timer of Ads: the elapsed time leaves out
// pauses, the close of a video reports the show with that time at the open scene, and the
// application's pause touches the timer only once a video was requested in this run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/analytics.h"
#include "platform/engine/host.h"
#include "services/ads.h"
#include "services/analytics.h"
#include "tests/support/world_fixture.h"

namespace {

using tilemoor::Ads;
using tilemoor::PlayAnalytics;

// Records analytics events through a sink and compares their order and fields with times counted
// in frames. SetUp loads a scene named Main that holds just Ads, and that name comes back in the
// events' scene fields. The tests call the video's opened and closed handlers on Ads directly, so
// no ad network has to answer, and they let time pass with Frames between the calls. The reminder
// test at the end uses a world and host of its own instead of this fixture.
class AdTimerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        sink = engine::Analytics::AddSink(
            [this](const engine::AnalyticsEvent& e) { events.push_back(e); });
        LoadScene("Main", [](engine::World& w) { w.Create("Ads").AddComponent<Ads>(); });
    }
    void TearDown() override {
        // Removed first, so nothing sent while the world is torn down reaches the events vector.
        engine::Analytics::RemoveSink(sink);
        WorldTest::TearDown();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& e : events) names.push_back(e.receiver + " " + e.name);
        return names;
    }
    int sink = 0;
    std::vector<engine::AnalyticsEvent> events;
};

TEST_F(AdTimerTest, ElapsedLeavesOutPauses) {
    PlayAnalytics::StartClock("k");
    Frames(60);
    PlayAnalytics::PauseClock("k");
    Frames(120);
    PlayAnalytics::ResumeClock("k");
    Frames(30);
    // 60 + 30 frames run the clock, 1.5 s at 60 a second; the 120 between pause and resume would
    // make it 3.5.
    EXPECT_NEAR(PlayAnalytics::StopClock("k"), 1.5, 1e-9);
    EXPECT_FALSE(PlayAnalytics::ClockRunning("k"));
    // Stopping removes the clock, and stopping one that does not exist gives 0.
    EXPECT_EQ(PlayAnalytics::StopClock("k"), 0.0);
}

TEST_F(AdTimerTest, PauseTouchesTheTimerOnlyAfterAVideoWasRequested) {
    Ads& ads = *Ads::instance;
    world->SetPaused(true);
    world->SetPaused(false);
    EXPECT_TRUE(events.empty());

    ads.RequestReward();  // the first video request of the run
    ads.UAVideoOpened();
    Frames(60);
    // No frame runs between pause and resume, so both events are sent but the time shown stays 60
    // + 60 frames, 2 s.
    world->SetPaused(true);
    world->SetPaused(false);
    Frames(60);
    ads.UAVideoClosed();
    EXPECT_EQ(Names(), (std::vector<std::string>{"timer start", "timer pause", "timer resume",
                                                 "timer stop", "ad show"}));
    const auto& show = events.back();
    ASSERT_EQ(show.fields.size(), 4u);
    EXPECT_EQ(show.fields[0].second, engine::AnalyticsValue(std::string("rewarded_video")));
    EXPECT_EQ(show.fields[2].second, engine::AnalyticsValue(std::string("Main")));
    EXPECT_EQ(show.fields[3].second, engine::AnalyticsValue(2.0));
}

TEST_F(AdTimerTest, AVideoThatClosesInAnotherSceneCountsItsWholeTime) {
    // Used again after Home has loaded, which creates no Ads: the component has to survive the
    // change of scene.
    Ads& ads = *Ads::instance;
    world->RegisterScene("Home", [](engine::World&) {});
    ads.UAVideoOpened();
    Frames(30);
    world->LoadScene("Home");
    Frames(31);
    ads.UAVideoClosed();
    ASSERT_EQ(Names(), (std::vector<std::string>{"timer start", "timer stop", "ad show"}));
    // The timer's stop still names the scene the video opened in, whereas the show names the one
    // open at the close.
    EXPECT_EQ(events[1].fields[0].second, engine::AnalyticsValue(std::string("Main")));
    EXPECT_EQ(events[2].fields[2].second, engine::AnalyticsValue(std::string("Home")));
    // 61 frames, in whole milliseconds.
    EXPECT_EQ(events[2].fields[3].second, engine::AnalyticsValue(1.017));
}

// Counts the scheduler's calls.
struct CountingScheduler final : engine::NotificationScheduler {
    int scheduled = 0, cancels = 0;
    void Schedule(const engine::Notification&) override { ++scheduled; }
    void CancelAll() override { ++cancels; }
};

TEST(Reminders, TheStartWithdrawsAnEarlierRunsRemindersAndFocusSchedulesAndWithdraws) {
    // Declared before the host and the world, so it is destroyed after both and the pointer the
    // host keeps stays valid throughout.
    CountingScheduler scheduler;
    engine::HostScope host;
    host.SetNotifications(&scheduler);
    engine::World world;
    world.RegisterScene("Main", [](engine::World& w) { w.Create("Ads").AddComponent<Ads>(); });
    world.LoadScene("Main");
    world.Step(1.0 / 60);
    // The first withdrawal comes from the start alone, before any change of focus.
    EXPECT_EQ(scheduler.cancels, 1);
    world.SetFocused(false);
    // Losing focus schedules four reminders without withdrawing again; the second withdrawal waits
    // until focus returns.
    EXPECT_EQ(scheduler.scheduled, 4);
    world.SetFocused(true);
    EXPECT_EQ(scheduler.cancels, 2);
}

}  // namespace
