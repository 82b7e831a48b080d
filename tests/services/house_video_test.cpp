// The desktop house video: its own thread keeps the timeline, and every callback arrives on the
// main thread through the world's queue. The clips here are a fraction of a second long; each
// test steps frames until the awaited callback has come (bounded, so a fault fails, not hangs).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/house_video.h"
#include "tests/support/world_fixture.h"

namespace {

using namespace std::chrono_literals;

// Start builds a video whose events are noted in `calls` in the order they arrive, and the helpers
// below step the world and look up the card. A test calls Start, then LoadAd, then awaits names in
// `calls`.
class HouseVideoTest : public WorldTest {
protected:
    void Start(ads::HouseVideo::Options options) {
        video = std::make_unique<ads::HouseVideo>(*world, options, 7);
        auto& ad = video->RewardedVideo();
        // The name and the thread are noted together, so `calls` and `threads` grow in step. The
        // lambda is copied into each handler below and holds only the fixture's pointer.
        auto note = [this](const std::string& what) {
            calls.push_back(what);
            threads.push_back(std::this_thread::get_id());
        };
        onLoaded = [this, note] {
            // The note comes before Show, so "loaded" stands ahead of anything that Show may bring
            // about. With showWhenLoaded set, a test need only call LoadAd to get a running clip.
            note("loaded");
            if (showWhenLoaded) video->Show();
        };
        onFailed = [note](const std::string&) { note("failed"); };
        onOpening = [note] { note("opened"); };
        onStarted = [note] { note("started"); };
        onRewarded = [note](const std::string&, double) { note("rewarded"); };
        onClosed = [note] { note("closed"); };
        ad.OnAdLoaded.Subscribe(this, &HouseVideoTest::Loaded);
        ad.OnAdFailedToLoad.Subscribe(this, &HouseVideoTest::Failed);
        ad.OnAdOpening.Subscribe(this, &HouseVideoTest::Opening);
        ad.OnAdStarted.Subscribe(this, &HouseVideoTest::Started);
        ad.OnAdRewarded.Subscribe(this, &HouseVideoTest::Rewarded);
        ad.OnAdClosed.Subscribe(this, &HouseVideoTest::Closed);
    }
    void TearDown() override {
        // The video was given a reference to the world, so it must be gone before the base class
        // destroys the world.
        video.reset();
        WorldTest::TearDown();
    }
    // Steps frames (with a short real pause each) until `what` has been called, for at most 10 s.
    bool AwaitCall(const std::string& what) {
        // The limit is real time, not frame time, since the video's timeline runs on its own
        // thread. The search covers the whole of `calls`, so a call noted earlier counts at once;
        // a test that awaits the same name twice must clear the list between.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            for (const auto& c : calls)
                if (c == what) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    void RunFor(std::chrono::milliseconds span) {
        // The span is measured on the real clock, however many frames fit into it. Frames go on
        // being stepped, so callbacks that fall due can still arrive and be noted.
        auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(2ms);
        }
    }
    engine::GameObject* Card() {
        // The card is found while hidden too, which the tests rely on when they check that it is
        // inactive; null means that no such object exists.
        auto found = world->FindAll(ads::HouseVideoCard::kObjectName);
        return found.empty() ? nullptr : found.front();
    }
    std::string Countdown() {
        auto found = world->FindAll("Countdown");
        return found.empty() ? "" : found.front()->GetComponent<engine::Text>()->text;
    }

    // Subscribe takes member functions, so these fixed methods pass each event on to the handler
    // that Start last set.
    void Loaded() { onLoaded(); }
    void Failed(const std::string& m) { onFailed(m); }
    void Opening() { onOpening(); }
    void Started() { onStarted(); }
    void Rewarded(const std::string& t, double a) { onRewarded(t, a); }
    void Closed() { onClosed(); }

    std::unique_ptr<ads::HouseVideo> video;
    // Read when the loaded event arrives, so a test may change it at any time before that.
    bool showWhenLoaded = true;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    std::function<void()> onLoaded, onOpening, onStarted, onClosed;
    std::function<void(const std::string&)> onFailed;
    std::function<void(const std::string&, double)> onRewarded;
};

TEST_F(HouseVideoTest, PlaysItsCountdownPaysTheRewardThenClosesOnTheCloseButton) {
    Start({0.05, 1.0, true, 0});
    video->LoadAd({}, "unit");
    ASSERT_TRUE(AwaitCall("started"));
    ASSERT_NE(Card(), nullptr);
    EXPECT_TRUE(Card()->activeInHierarchy());
    EXPECT_EQ(Countdown(), ads::HouseVideoCard::CountdownText(1));
    // Showing uses up the loaded video: once it has started, nothing is left ready to show.
    EXPECT_FALSE(video->IsLoaded());
    ASSERT_TRUE(AwaitCall("rewarded"));
    EXPECT_EQ(Countdown(), ads::HouseVideoCard::RewardedText());
    EXPECT_TRUE(Card()->activeInHierarchy());  // the player closes it
    world->Tap(world->FindAll("BtnAdClose").front()->CanvasRect().Center());
    ASSERT_TRUE(AwaitCall("closed"));
    EXPECT_FALSE(Card()->activeInHierarchy());
    // Comparing the whole list checks the order and also that no event came twice.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"loaded", "opened", "started", "rewarded", "closed"}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(HouseVideoTest, CloseBeforeTheEndPaysNoReward) {
    // The close button and the back key are the same way out.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        // Without this, AwaitCall in the second pass would be satisfied by the first pass's
        // events.
        calls.clear();
        // A clip long enough that the close surely comes first on a busy machine.
        Start({0, 1.0, true, 0});
        video->LoadAd({}, "unit");
        ASSERT_TRUE(AwaitCall("started"));
        if (byBackKey)
            world->BackKey();
        else
            world->Tap(world->FindAll("BtnAdClose").front()->CanvasRect().Center());
        ASSERT_TRUE(AwaitCall("closed"));
        EXPECT_FALSE(Card()->activeInHierarchy());
        // The clip lasts 1.0 s and began before this wait, so in 1.2 s a reward still pending
        // after the close would have shown up in `calls`.
        RunFor(1200ms);  // past the end of the clip
        EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "opened", "started", "closed"}));
        // The old video goes before the next pass builds its own, with a frame stepped between
        // them. The tap above takes the first close button found, so it matters that only one card
        // is about.
        video.reset();
        Frames(1);
    }
}

TEST_F(HouseVideoTest, WithoutFillOrWithEveryLoadFailingTheLoadFails) {
    // The first set has no fill; the second has fill, but its last value of 1 makes the load fail.
    // Both must end in the same single event.
    for (ads::HouseVideo::Options options :
         {ads::HouseVideo::Options{0, 1, false, 0}, ads::HouseVideo::Options{0, 1, true, 1}}) {
        SCOPED_TRACE(options.fill);
        calls.clear();
        Start(options);
        video->LoadAd({}, "unit");
        ASSERT_TRUE(AwaitCall("failed"));
        // No "loaded" was noted, so the handler never called Show either.
        EXPECT_EQ(calls, std::vector<std::string>{"failed"});
        EXPECT_FALSE(video->IsLoaded());
        video.reset();
    }
}

TEST_F(HouseVideoTest, LoadWhileLoadingJoinsItAndALoadedVideoWaitsForShow) {
    showWhenLoaded = false;
    Start({0.05, 1, true, 0});
    video->LoadAd({}, "unit");
    video->LoadAd({}, "unit");
    ASSERT_TRUE(AwaitCall("loaded"));
    // Leaves time for a second "loaded" from the second LoadAd, or for an unasked opening, to be
    // noted before the list is compared.
    RunFor(200ms);
    EXPECT_EQ(calls, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(video->IsLoaded());
    // The card already exists once the video has loaded, but stays inactive until Show.
    ASSERT_NE(Card(), nullptr);
    EXPECT_FALSE(Card()->activeInHierarchy());
}

TEST_F(HouseVideoTest, TimelineStandsStillWhileTheApplicationIsPaused) {
    Start({0, 1.0, true, 0});
    video->LoadAd({}, "unit");
    ASSERT_TRUE(AwaitCall("started"));
    world->SetPaused(true);
    RunFor(1500ms);  // longer than the clip
    // Had the timeline run on, the 1.0 s clip would have ended within the 1.5 s wait. The await
    // after the pause then shows that the clip resumes and is not lost.
    EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "opened", "started"}));
    world->SetPaused(false);
    ASSERT_TRUE(AwaitCall("rewarded"));
}

}  // namespace
