// Remote tuning as the headless script drives it: what each delivered document does to the two
// tuning values, and the single-instance rule of the tuning fetcher.

#include <algorithm>

#include "data/constant.h"
#include "services/remote_configs_manager.h"
#include "tests/game/game_fixture.h"

using tilemoor::Constant;

namespace {

// A script word in double quotes.
std::string Quoted(const std::string& text) {
    std::string word = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') word += '\\';
        word += c;
    }
    return word + "\"";
}

class RemoteTuningScriptTest : public GameTest {
protected:
    size_t LinesWith(const std::string& part) const {
        const auto& lines = runner->logLines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        });
    }
};

TEST_F(RemoteTuningScriptTest, EachDocumentSettlesTheValuesItCarries) {
    struct Case {
        const char* document;
        int rewardDelay;  // both the running countdown and its reset value
        int challengeCost;
        size_t absentLines;  // values that count as absent
        bool applied;        // false: malformed, the built-in values stay
    };
    for (const Case& c : {
             Case{R"({"REWARD_DELAY": 12, "CHAL_COST": 7})", 12, 7, 0, true},
             Case{R"({"CHAL_COST": 7})", 0, 7, 0, true},  // a missing key reads 0
             Case{R"({})", 0, 0, 0, true},
             Case{R"({"REWARD_DELAY": "12", "CHAL_COST": 7.5})", 0, 0, 2, true},
             Case{R"({"REWARD_DELAY": -3, "CHAL_COST": 100001})", 0, 0, 2, true},
             Case{R"({"REWARD_DELAY": 99999999999999999999, "CHAL_COST": null})", 0, 0, 2, true},
             Case{R"({"REWARD_DELAY": 100000, "CHAL_COST": true, "NEXT": [1]})", 100000, 0, 2,
                  true},
             Case{R"({"REWARD_DELAY": 12)", 20, 20, 0, false},
             Case{R"([12, 7])", 20, 20, 0, false},
             Case{R"(12)", 20, 20, 0, false},
         }) {
        SCOPED_TRACE(c.document);
        TearDown();
        SetUp();
        Run("net on\nremote remote " + Quoted(c.document) + " after 1\nload Loading\nframes 2\n");
        Run("set REWARD_DELAY 5\nset CHAL_COST 5\nwait 1\n");
        EXPECT_EQ(Constant::REWARD_DELAY, c.applied ? c.rewardDelay : 5);
        EXPECT_EQ(Constant::REMOTE_REWARD_DELAY, c.rewardDelay);
        EXPECT_EQ(Constant::CHAL_COST, c.applied ? c.challengeCost : 5);
        EXPECT_EQ(Constant::REMOTE_CHAL_COST, c.challengeCost);
        EXPECT_EQ(LinesWith("counts as absent"), c.absentLines);
        EXPECT_EQ(LinesWith("ApplyRemoteSettings Remote"), c.applied ? 1u : 0u);
        EXPECT_EQ(LinesWith("ApplyRemoteSettings Default"), c.applied ? 0u : 1u);
        EXPECT_EQ(LinesWith("malformed"), c.applied ? 0u : 1u);
        // Unless applied, the built-in values come from the fallback at 6 s.
        Run("wait 5\n");
        EXPECT_EQ(LinesWith("SetEventSettingsLocal"), c.applied ? 0u : 1u);
        EXPECT_EQ(Constant::CHAL_COST, c.applied ? c.challengeCost : 20);
    }
}

TEST_F(RemoteTuningScriptTest, ALaterFetcherWritesItsStartLineAndGoes) {
    Run("net on\nremote remote \"{\\\"CHAL_COST\\\": 7}\" after 0.5\nload Loading\nframes 2\n");
    tilemoor::RemoteConfigsManager* first = tilemoor::RemoteConfigsManager::instance;
    ASSERT_NE(first, nullptr);
    world->Create("LaterFetcher").AddComponent<tilemoor::RemoteConfigsManager>();
    Run("frames 1\n");
    EXPECT_EQ(LinesWith("ERROR Start"), 3u);  // "Start", "Start Set", and the later one's "Start"
    EXPECT_EQ(LinesWith("Start Set"), 1u);
    EXPECT_EQ(LinesWith("FetchRemoteConfiguration"), 3u);  // the first one's three lines
    Run("wait 1\nexpect constant CHAL_COST 7\n");
    EXPECT_EQ(LinesWith("ApplyRemoteSettings Remote"), 1u);
    EXPECT_EQ(tilemoor::RemoteConfigsManager::instance, first);
    EXPECT_TRUE(world->FindAll("LaterFetcher").empty());
    // It survives the scene loads that follow.
    Run("load Main\nframes 2\n");
    EXPECT_EQ(tilemoor::RemoteConfigsManager::instance, first);
}

// A service that reports a remote answer while its own configuration is still the built-in one.
class InconsistentService final : public engine::RemoteConfigService {
public:
    void Fetch(Done done) override { pending = std::move(done); }
    engine::ConfigEndpoint Endpoint() const override { return engine::ConfigEndpoint::Internet; }
    Done pending;
};

TEST_F(RemoteTuningScriptTest, ARemoteAnswerWhoseConfigurationIsNotRemoteChangesNothing) {
    InconsistentService service;
    host->SetRemoteConfig(&service);
    Run("net on\nload Loading\nframes 2\n");
    ASSERT_TRUE(service.pending);
    Constant::CHAL_COST = 9;
    service.pending({engine::ConfigOrigin::Remote, engine::ConfigRequestStatus::Success});
    EXPECT_EQ(LinesWith("ApplyRemoteSettings Remote"), 1u);
    EXPECT_EQ(LinesWith("SetEventSettingsRemote return"), 1u);
    EXPECT_EQ(Constant::CHAL_COST, 9);
    // The fallback was not stopped: the built-in values come at 6 s.
    Run("wait 6\n");
    EXPECT_EQ(LinesWith("SetEventSettingsLocal"), 1u);
    EXPECT_EQ(Constant::CHAL_COST, 20);
    host->SetRemoteConfig(&runner->remoteConfig());
}

}  // namespace
