// The host bundle: one scope installs every part and puts back what was there before; a part
// left out is answered by its named null stand-in, which says so once.

#include "platform/engine/host.h"

#include <gtest/gtest.h>

#include "platform/engine/ad_network.h"
#include "platform/engine/app.h"
#include "platform/engine/prefs.h"
#include "platform/engine/remote_config.h"
#include "platform/engine/widgets.h"
#include "tests/support/log_capture.h"
#include "tests/support/world_fixture.h"

namespace {

using testsupport::LogCapture;

TEST(NullPrefStore, SaysOnceThatWritesAreKeptOnlyInMemory) {
    LogCapture log;
    engine::NullPrefStore store;
    store.SetInt("WORD", 3);
    store.SetInt("STAR", 9);
    store.SetInt("WORD", 4);
    // Reads still answer from memory, so the run itself behaves; the loss is what is reported.
    EXPECT_EQ(store.GetInt("WORD"), 4);
    EXPECT_TRUE(store.HasKey("STAR"));
    EXPECT_FALSE(store.HasKey("LANG"));
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("No preference store is installed"), std::string::npos);
    EXPECT_NE(errors[0].find("'WORD'"), std::string::npos);
    EXPECT_NE(errors[0].find("lost at exit"), std::string::npos);
}

// A recording sound device, to see where AudioSource calls go.
struct CountingAudio final : engine::AudioBackend {
    int oneShots = 0;
    void PlayOneShot(const std::string&, float) override { ++oneShots; }
    void StartLoop(const void*, const std::string&, float) override {}
    void StopLoop(const void*) override {}
    void SetLoopVolume(const void*, float) override {}
};

struct FixedApp final : engine::AppServices {
    std::string Version() const override { return "9.9.9"; }
    void Quit() override {}
    bool OpenURL(const std::string&) override { return true; }
    std::string TemporaryCachePath() const override { return "/cache"; }
    engine::LocalDate Now() const override { return {2030, 5, 6, 7, 8}; }
    std::string PlatformCode() const override { return "test"; }
    engine::Reachability InternetReachability() const override {
        return engine::Reachability::ViaLocalArea;
    }
};

class HostScopeTest : public WorldTest {};

TEST_F(HostScopeTest, InstallsEveryPartAndRestoresTheOuterHostWhenItEnds) {
    engine::MemoryPrefStore outerStore, innerStore;
    CountingAudio outerAudio, innerAudio;
    FixedApp app;
    engine::AudioSource* source = nullptr;
    LoadScene("S", [&](engine::World& w) {
        source = &w.Create("Sound").AddComponent<engine::AudioSource>();
    });
    engine::HostScope outer({.prefs = &outerStore, .audio = &outerAudio});
    {
        engine::HostScope inner({.app = &app, .prefs = &innerStore, .audio = &innerAudio});
        engine::Prefs::SetInt("WORD", 5);
        source->PlayOneShot("audio/tap.ogg");
        EXPECT_EQ(engine::Application::Version(), "9.9.9");
        EXPECT_EQ(engine::Application::InternetReachability(), engine::Reachability::ViaLocalArea);
    }
    engine::Prefs::SetInt("STAR", 2);
    source->PlayOneShot("audio/tap.ogg");
    EXPECT_EQ(innerStore.GetInt("WORD"), 5);
    EXPECT_FALSE(outerStore.HasKey("WORD"));
    EXPECT_EQ(outerStore.GetInt("STAR"), 2);
    EXPECT_FALSE(innerStore.HasKey("STAR"));
    EXPECT_EQ(innerAudio.oneShots, 1);
    EXPECT_EQ(outerAudio.oneShots, 1);
    // The outer host has no services: the null stand-in answers.
    EXPECT_EQ(engine::Application::Version(), "0.0.0");
    EXPECT_EQ(engine::Application::InternetReachability(), engine::Reachability::NotReachable);
}

// The stand-ins of the outside services: loads fail on the next frame and fetches never end,
// each said once however often it is asked.
TEST_F(HostScopeTest, NullAdNetworkAndRemoteConfigSayOnceWhatTheyCannotDo) {
    LogCapture log;
    struct Counter {
        int failures = 0;
        void Failed(const std::string&) { ++failures; }
    } counter;
    engine::NullAdNetwork ads;
    ads.RewardedVideo().OnAdFailedToLoad.Subscribe(&counter, &Counter::Failed);
    ads.RewardedVideo().LoadAd({}, "unit");
    ads.RewardedVideo().LoadAd({}, "unit");
    EXPECT_EQ(counter.failures, 0);  // never from inside LoadAd
    Frames(1);
    EXPECT_EQ(counter.failures, 2);
    engine::NullRemoteConfig config;
    bool done = false;
    config.Fetch([&](engine::ConfigResponse) { done = true; });
    config.Fetch([&](engine::ConfigResponse) { done = true; });
    Frames(2);
    EXPECT_FALSE(done);
    EXPECT_EQ(config.Endpoint(), engine::ConfigEndpoint::None);
    size_t adLines = 0, configLines = 0;
    for (auto& line : log.lines()) {
        adLines += line.text.find("No ad network is installed") != std::string::npos;
        configLines +=
            line.text.find("No remote configuration service is installed") != std::string::npos;
    }
    EXPECT_EQ(adLines, 1u);
    EXPECT_EQ(configLines, 1u);
}

TEST(HostScope, LogSinksGoWithTheScope) {
    LogCapture outside;
    std::vector<std::string> inside;
    {
        engine::HostScope host;
        host.AddLogSink(
            [&](double, engine::LogLevel, std::string_view text) { inside.emplace_back(text); });
        engine::Log::Info("during");
    }
    engine::Log::Info("after");
    EXPECT_EQ(inside, std::vector<std::string>{"during"});
    ASSERT_EQ(outside.lines().size(), 2u);
    EXPECT_EQ(outside.lines()[1].text, "after");
}

}  // namespace
