// The desktop remote configuration service under the tuning fetcher, against a local server: a
// document on this machine is fetched whatever the route check says, applied and kept whole in
// the cache folder; the next launch starts on the kept copy; failed fetches complete with the
// configuration in use; bad values count as absent with a line each.

#include "platform/net/http_remote_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

#include "data/constant.h"
#include "platform/engine/host.h"
#include "platform/engine/log.h"
#include "services/remote_configs_manager.h"
#include "tests/net/test_server.h"

namespace {

namespace fs = std::filesystem;
using tilemoor::Constant;

constexpr const char* kDocument =
    R"({"settings": {"REWARD_DELAY": 12, "CHAL_COST": 7}, "assignment": "spring-a"})";

class RemoteTuningTest : public ::testing::Test {
protected:
    void SetUp() override {
        Constant::ResetDefaults();
        cacheDir = fs::path(::testing::TempDir()) /
                   ("tilemoor-remote-" + std::to_string(std::random_device{}()));
        fs::create_directories(cacheDir);
        sink = engine::Log::AddSink(
            [this](double, engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
        auto body = [](std::string text) {
            return [text](const httplib::Request&, httplib::Response& res) {
                res.set_content(text, "application/json");
            };
        };
        auto& s = server.server();
        s.Get("/config", body(kDocument));
        s.Get("/strings", body(R"({"settings": {"REWARD_DELAY": "12", "CHAL_COST": 7}})"));
        s.Get("/malformed", body(R"({"settings": {"CHAL_COST": 7)"));
        s.Get("/array", body("[12, 7]"));
        s.Get("/big", body(std::string(65 * 1024, ' ') + "{}"));
        s.Get("/error", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        s.Get("/loop",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            server.Stall(std::chrono::seconds(10));
            res.set_content(kDocument, "application/json");
        });
    }
    void TearDown() override {
        Quit();
        engine::Log::RemoveSink(sink);
        Constant::ResetDefaults();
        std::error_code ec;
        fs::remove_all(cacheDir, ec);
    }

    // A launch: a fresh world with the tuning fetcher, over the service for `url`.
    void Launch(const std::string& url, double timeout = 5) {
        Quit();
        Constant::ResetDefaults();
        lines.clear();
        world = std::make_unique<engine::World>();
        service = std::make_unique<net::HttpRemoteConfig>(
            net::HttpRemoteConfig::Options{url, timeout, cacheDir, "Tilemoor/test"},
            [w = world.get()](std::function<void()> work) { w->Post(std::move(work)); });
        host.emplace(engine::Host{.remoteConfig = service.get()});
        world->RegisterScene("Loading", [](engine::World& w) {
            w.Create("RemoteConfigsManager").AddComponent<tilemoor::RemoteConfigsManager>();
        });
        world->LoadScene("Loading");
        world->Step(1.0 / 60.0);  // builds the scene
        world->Step(1.0 / 60.0);  // starts the fetcher
    }
    void Quit() {
        service.reset();
        world.reset();
        host.reset();
    }
    bool Logged(const std::string& text) const {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    bool LoggedPart(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Steps until the fetch has completed and been handled.
    void AwaitAnswer() {
        ASSERT_TRUE(StepUntil(*world, [this] { return LoggedPart("ApplyRemoteSettings"); }));
    }
    std::vector<std::string> CacheFolder() const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(cacheDir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TestServer server;
    fs::path cacheDir;
    int sink = 0;
    std::vector<std::string> lines;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<net::HttpRemoteConfig> service;
    std::optional<engine::HostScope> host;
};

TEST_F(RemoteTuningTest, ADocumentOnThisMachineIsAppliedKeptAndStartsTheNextLaunch) {
    // No host is installed, so the route check says the internet is out of reach.
    Launch(server.Url("/config"));
    EXPECT_TRUE(Logged("Start"));
    EXPECT_TRUE(Logged("FetchRemoteConfiguration In True"));
    EXPECT_TRUE(Logged("FetchRemoteConfiguration If"));
    AwaitAnswer();
    EXPECT_TRUE(Logged("ApplyRemoteSettings Remote"));
    EXPECT_EQ(Constant::REWARD_DELAY, 12);
    EXPECT_EQ(Constant::CHAL_COST, 7);
    EXPECT_EQ(engine::RemoteConfig::AssignmentId(), "spring-a");
    // Kept whole under its own name, with no temporary file left beside it.
    EXPECT_EQ(CacheFolder(), std::vector<std::string>{net::HttpRemoteConfig::kCacheFile});

    // The next launch starts on the kept copy; its fetch fails, so it completes as cached and the
    // built-in values follow at 6 s.
    Launch(server.Url("/error"));
    EXPECT_TRUE(Logged("Startspring-a"));
    EXPECT_EQ(engine::RemoteConfig::Origin(), engine::ConfigOrigin::Cached);
    AwaitAnswer();
    EXPECT_TRUE(Logged("ApplyRemoteSettings Cachd"));
    EXPECT_TRUE(LoggedPart("(HTTP status 500); the cached configuration stays in use"));
    EXPECT_FALSE(LoggedPart("SetEventSettingsRemote"));
    Constant::CHAL_COST = 3;
    for (int i = 0; i < 6 * 60; ++i) world->Step(1.0 / 60.0);
    EXPECT_TRUE(Logged("SetEventSettingsLocal"));
    EXPECT_EQ(Constant::CHAL_COST, 20);
    // A good fetch replaces the kept copy.
    Launch(server.Url("/strings"));
    AwaitAnswer();
    Launch(server.Url("/error"));
    EXPECT_TRUE(Logged("Start"));
    EXPECT_FALSE(Logged("Startspring-a"));
}

TEST_F(RemoteTuningTest, AFailedFetchWithoutAKeptCopyCompletesAsDefault) {
    struct Case {
        const char* path;
        const char* why;
        double timeout;  // short only where the deadline is what is tested
    };
    for (const Case& c :
         {Case{"/error", "HTTP status 500", 5}, Case{"/malformed", "not valid JSON", 5},
          Case{"/array", "not a JSON object", 5}, Case{"/big", "too large", 5},
          Case{"/loop", "too many redirects", 5}, Case{"/slow", "timed out", 0.5}}) {
        SCOPED_TRACE(c.path);
        Launch(server.Url(c.path), c.timeout);
        AwaitAnswer();
        EXPECT_TRUE(Logged("ApplyRemoteSettings Default"));
        EXPECT_TRUE(LoggedPart(c.why));
        EXPECT_TRUE(LoggedPart("the default configuration stays in use"));
        EXPECT_EQ(engine::RemoteConfig::Origin(), engine::ConfigOrigin::Default);
        EXPECT_TRUE(CacheFolder().empty());
        EXPECT_EQ(Constant::CHAL_COST, 20);
    }
}

TEST_F(RemoteTuningTest, AValueThatIsNotAnIntegerCountsAsAbsentWithOneLine) {
    Launch(server.Url("/strings"));
    AwaitAnswer();
    EXPECT_EQ(Constant::REWARD_DELAY, 0);
    EXPECT_EQ(Constant::REMOTE_REWARD_DELAY, 0);
    EXPECT_EQ(Constant::CHAL_COST, 7);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](auto& l) { return l.find("counts as absent") != std::string::npos; }),
        1);
    EXPECT_TRUE(LoggedPart("\"REWARD_DELAY\""));
}

TEST_F(RemoteTuningTest, WithoutAnAllowedAddressNothingIsReachedAndTheValuesComeAtOnce) {
    for (const char* url : {"", "http://config.example/tuning.json"}) {
        SCOPED_TRACE(url);
        Launch(url);
        EXPECT_TRUE(Logged("FetchRemoteConfiguration In False"));
        EXPECT_TRUE(Logged("SetEventSettingsLocal"));
        EXPECT_EQ(LoggedPart("not https"), *url != '\0');
        EXPECT_FALSE(LoggedPart("config.example"));  // the address itself is never logged
    }
}

TEST_F(RemoteTuningTest, ADamagedKeptCopyIsIgnoredWithALine) {
    std::ofstream(cacheDir / net::HttpRemoteConfig::kCacheFile) << R"({"settings": {"CHA)";
    Launch(server.Url("/error"));
    EXPECT_TRUE(LoggedPart("cannot be read; it is ignored"));
    EXPECT_TRUE(Logged("Start"));
    AwaitAnswer();
    EXPECT_TRUE(Logged("ApplyRemoteSettings Default"));
}

}  // namespace
