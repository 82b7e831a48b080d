// The rewarded video as the waiting popup lives it: Ads and Loading over the scripted network,
// in a scene that holds only the service, the popup and a stand-in for the home screen's BtnPlay.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "data/constant.h"
#include "platform/ads/scripted_ad_network.h"
#include "platform/engine/host.h"
#include "platform/engine/log.h"
#include "services/ads.h"
#include "services/loading.h"
#include "tests/support/world_fixture.h"

namespace {

using tilemoor::Ads;
using tilemoor::Constant;
using tilemoor::Loading;

// Drives a whole ad request frame by frame and checks log lines, load counts and popup state at
// each point. SetUp installs the network in the host before the scene creates Ads, and leaves the
// popup inactive; a test first chooses the load's outcome and delay, then calls Open, whose
// activation of the popup starts the request. From there Seconds advances the world, while
// ReportReward and ReportClose play the viewer's part. The log sink and the homeBtnPlay callback
// write into the fixture's vectors, which the tests read back.
class AdsVideoTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        network = std::make_unique<ads::ScriptedAdNetwork>(*world, 5);
        host.emplace(engine::Host{.ads = network.get()});
        logSink = engine::Log::AddSink([this](double t, engine::LogLevel, std::string_view text) {
            log.emplace_back(text);
            // The sink's time stamp is kept for failures only, so the pauses between reloads can
            // be measured from failure to failure.
            if (text == "reward load fail") failTimes.push_back(t);
        });
        LoadScene("AdsTest", [this](engine::World& w) {
            w.Create("Ads").AddComponent<Ads>();
            engine::GameObject& popup = w.Create("PopupLoading");
            engine::GameObject& bar = popup.AddChild("Bar");
            loading = &popup.AddComponent<Loading>();
            loading->Bar = &bar;
            loading->homeBtnPlay = [this](int mode) { btnPlay.push_back(mode); };
            popup.SetActive(false);
        });
        // A static, so a value left by an earlier test would otherwise carry over into this one.
        Constant::BACK_KEY = true;
    }
    void TearDown() override {
        // The order matters: the world goes while the host and network still stand, and the host,
        // which holds only a raw pointer to the network, goes before the network is freed. The
        // sink captures this, so it has to be removed before the fixture ends.
        world.reset();
        host.reset();
        network.reset();
        engine::Log::RemoveSink(logSink);
    }
    // Rounds to the nearest whole frame at 60 a second: 1.9 s is 114 frames, 0.2 s is 12.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    void Open() { popup().SetActive(true); }
    engine::GameObject& popup() { return loading->gameObject(); }
    int Count(const std::string& line) const {
        int n = 0;
        // Whole lines are compared, so "reward" does not also count "reward load" or "reward
        // close".
        for (const auto& l : log) n += l == line;
        return n;
    }

    std::unique_ptr<ads::ScriptedAdNetwork> network;
    std::optional<engine::HostScope> host;
    // Belongs to the world, so it and popup() are valid only until TearDown resets the world.
    Loading* loading = nullptr;
    std::vector<int> btnPlay;
    std::vector<std::string> log;
    std::vector<double> failTimes;
    int logSink = 0;
};

TEST_F(AdsVideoTest, RewardEntersTheChallengeOnceAndTheLaterCloseChangesNothing) {
    network->SetLoadOutcome(true, 2);
    Open();
    EXPECT_FALSE(Constant::BACK_KEY);
    Seconds(1.9);
    // The load answers after 2 s: 114 frames fall short of it, and the 12 that follow pass it.
    EXPECT_EQ(Count("reward open"), 0);
    Seconds(0.2);
    EXPECT_EQ(Count("reward load"), 1);
    EXPECT_EQ(Count("reward open"), 1);
    EXPECT_EQ(Count("reward start"), 1);
    EXPECT_TRUE(popup().activeSelf());
    network->ReportReward();
    EXPECT_EQ(btnPlay, std::vector<int>{2});
    EXPECT_FALSE(popup().activeSelf());
    EXPECT_TRUE(Constant::BACK_KEY);
    network->ReportClose();
    Frames(2);
    EXPECT_EQ(btnPlay, std::vector<int>{2});
    EXPECT_EQ(Count("reward close"), 1);
}

TEST_F(AdsVideoTest, CloseBeforeTheRewardClosesThePopupAndTheLateRewardReachesNobody) {
    network->SetLoadOutcome(true, 0.5);
    Open();
    Seconds(1);
    network->ReportClose();
    EXPECT_FALSE(popup().activeSelf());
    network->ReportReward();
    EXPECT_TRUE(btnPlay.empty());
    EXPECT_EQ(Count("reward"), 1);  // handled, but nobody listens any more
}

TEST_F(AdsVideoTest, SecondOpeningAttachesNoSecondSetOfHandlers) {
    network->SetLoadOutcome(true, 0.5);
    Open();
    Seconds(1);
    network->ReportClose();
    Open();
    Seconds(1);
    auto& video = engine::AdNetwork::Current().RewardedVideo();
    // Two openings have gone by, so a handler attached per request instead of once would show as a
    // count of 2.
    for (size_t count :
         {video.OnAdLoaded.SubscriberCount(), video.OnAdFailedToLoad.SubscriberCount(),
          video.OnAdOpening.SubscriberCount(), video.OnAdStarted.SubscriberCount(),
          video.OnAdRewarded.SubscriberCount(), video.OnAdClosed.SubscriberCount(),
          video.OnAdLeavingApplication.SubscriberCount()})
        EXPECT_EQ(count, 1u);
    EXPECT_EQ(Count("Request reward"), 2);
    EXPECT_EQ(Count("reward open"), 2);
    network->ReportReward();
    EXPECT_EQ(btnPlay, std::vector<int>{2});
    // The popup's own subscription is dropped once the reward is delivered; left on this static
    // event, it would outlast the popup.
    EXPECT_EQ(Ads::onRewardSuccess.SubscriberCount(), 0u);
}

TEST_F(AdsVideoTest, FailedLoadSaysNoAdsAndReloadsWithGrowingPauses) {
    network->SetLoadOutcome(false, 0);
    Open();
    Frames(2);
    EXPECT_EQ(Ads::LastToast(), "No ads");
    EXPECT_FALSE(popup().activeSelf());
    EXPECT_TRUE(Constant::BACK_KEY);
    // The reloads follow 1, 2, 4 ... s after each failure, never more than 60 s apart.
    const std::vector<double> pauses{1, 2, 4, 8, 16, 32, 60, 60};
    // The listed pauses add up to 183 s; the extra second absorbs the frame or so each answer
    // takes, and is far too short for a further 60 s pause to end.
    Seconds(183 + 1);
    // One more failure than pauses: the player's own request fails first, then each of the eight
    // reloads.
    ASSERT_EQ(failTimes.size(), pauses.size() + 1);
    for (size_t i = 0; i < pauses.size(); ++i) {
        SCOPED_TRACE(i);
        double gap = failTimes[i + 1] - failTimes[i];
        EXPECT_GE(gap, pauses[i] - 1e-6);
        EXPECT_LE(gap, pauses[i] + 0.05);  // the scripted answer comes a frame after the ask
    }
    EXPECT_EQ(network->loadsRequested(), static_cast<int>(pauses.size()) + 1);
}

TEST_F(AdsVideoTest, LoadedVideoStartsThePausesAfresh) {
    network->SetLoadOutcome(false, 0);
    Open();
    Seconds(1.05 + 2.05 + 4.05);  // three failed reloads: the next pause would be 8 s
    int loads = network->loadsRequested();
    // The player's request and the reloads after 1, 2 and 4 s.
    EXPECT_EQ(loads, 4);
    network->SetLoadOutcome(true, 0);
    Seconds(8.1);
    EXPECT_EQ(network->loadsRequested(), 5);
    EXPECT_EQ(Count("reward open"), 1);  // shown at once, though nobody waits for it
    network->ReportReward();
    EXPECT_TRUE(btnPlay.empty());  // and its reward enters nothing
    network->ReportClose();
    network->SetLoadOutcome(false, 0);
    Open();
    Frames(2);
    EXPECT_FALSE(popup().activeSelf());
    Seconds(1.1);
    // Load 6 is the new request, and load 7 its reload after 1 s. Had the success not reset the
    // row of failures, that pause would be 16 s and the count would still be 6.
    EXPECT_EQ(network->loadsRequested(), 7);
}

TEST_F(AdsVideoTest, PlayerRequestLoadsAtOnceInsteadOfTheWaitingReload) {
    network->SetLoadOutcome(false, 0);
    Open();
    Frames(2);
    ASSERT_EQ(network->loadsRequested(), 1);
    Seconds(0.5);
    Open();
    // Checked before any frame runs: activating the popup asks the network within the call itself.
    EXPECT_EQ(network->loadsRequested(), 2);
    Frames(2);
    // About 1.1 s have now passed since the first failure, beyond its 1 s pause, yet only 0.6 s
    // since the second, too little for a reload of its own.
    Seconds(0.6);  // the reload the first failure scheduled does not come on top
    EXPECT_EQ(network->loadsRequested(), 2);
}

TEST_F(AdsVideoTest, UnansweredLoadGivesUpAfterFifteenSeconds) {
    network->SetLoadOutcome(true, 100);
    Open();
    Seconds(14.9);
    EXPECT_TRUE(popup().activeSelf());
    EXPECT_FALSE(Constant::BACK_KEY);
    Seconds(0.2);
    EXPECT_FALSE(popup().activeSelf());
    EXPECT_TRUE(Constant::BACK_KEY);
    EXPECT_EQ(Ads::LastToast(), "No ads");
    EXPECT_EQ(Count("reward load timeout"), 1);
    // The late answer plays its video, but its reward enters nothing.
    Seconds(86);
    // 14.9 + 0.2 + 86 s is 101.1 s, just past the answer due at 100 s.
    EXPECT_EQ(Count("reward open"), 1);
    network->ReportReward();
    EXPECT_TRUE(btnPlay.empty());
}

TEST_F(AdsVideoTest, SpinnerTurnsOnceASecondWhileShownAndStopsWhenHidden) {
    network->SetLoadOutcome(true, 100);
    Open();
    engine::GameObject& bar = *loading->Bar;
    EXPECT_TRUE(bar.activeSelf());
    Frames(15);
    EXPECT_NEAR(bar.localRotationZ, 90, 0.5);
    Frames(45);
    EXPECT_NEAR(std::fmod(bar.localRotationZ, 360.f), 0, 0.5);
    Frames(20);
    // 80 frames in all, 20 into the second turn: 20/60 of 360 is 120, so the angle starts again
    // from 0 each turn instead of growing to 480.
    EXPECT_NEAR(bar.localRotationZ, 120, 0.5);
    network->ReportClose();
    EXPECT_FALSE(bar.activeSelf());
    // Hiding the bar is not enough; its tween must end too, or it would go on turning an unseen
    // object.
    EXPECT_FALSE(world->tweens().IsTweening(bar));
}

TEST_F(AdsVideoTest, InterstitialIsNeverShownOnlyReported) {
    Ads::instance->ShowInterstitial();
    EXPECT_EQ(Count("show full 1"), 1);
    // No load is requested either, so the call leaves just its log line.
    EXPECT_EQ(network->loadsRequested(), 0);
}

}  // namespace
