#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/widgets.h"
#include "platform/headless/headless_host.h"

namespace {

using engine::GameObject;
using engine::World;

// A pressable button that counts its taps, and a hidden popup holding another button of the
// same name.
void BuildScene(World& w) {
    GameObject& canvas = w.Create("Canvas");
    canvas.size = {1080, 1920};
    GameObject& b = canvas.AddChild("BtnPlay");
    b.size = {200, 100};
    auto& label = b.AddChild("Label").AddComponent<engine::Text>();
    label.text = "0";
    GameObject& badge = b.AddChild("Badge");  // scaled, off the button's centre
    badge.localPosition = {100, 50, 0};
    badge.localScale = {2, 2, 1};
    badge.size = {20, 10};
    auto& button = b.AddComponent<engine::Button>();
    button.onClick = [&label] { label.text = std::to_string(std::stoi(label.text) + 1); };
    GameObject& popup = w.Create("Popup");
    popup.aliases = {"Reward"};
    popup.localPosition = {0, 400, 0};
    popup.AddChild("BtnPlay").AddComponent<engine::Button>();
    popup.SetActive(false);
}

// The test scene in a fresh world, with a runner over it.
struct SceneRun {
    World world;
    headless::HeadlessAppServices app{"1.0", ::testing::TempDir()};
    tilemoor::ScriptRunner runner{world, app};
    std::ostringstream out, err;
    SceneRun() {
        world.RegisterScene("S", BuildScene);
        world.LoadScene("S");
    }
    int Run(const std::string& text) {
        std::istringstream script(text);
        return runner.Run(script, out, err);
    }
};

struct Case {
    const char* script;
    int code;
    const char* message;  // what stderr must contain
};

class ScriptRunnerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptRunnerTest, ExitCodeAndMessage) {
    SceneRun run;
    EXPECT_EQ(run.Run(GetParam().script), GetParam().code) << run.err.str();
    EXPECT_NE(run.err.str().find(GetParam().message), std::string::npos) << run.err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptRunnerTest,
    ::testing::Values(
        Case{"frames 1\ntap Canvas/BtnPlay\n# a comment\n\nexpect text Canvas/BtnPlay \"1\"\n", 0,
             ""},
        Case{"frames 1\nexpect text Canvas/BtnPlay \"2\"\n", 1,
             "FAIL line 2: expect text Canvas/BtnPlay \"2\": expected \"2\", got \"0\""},
        Case{"frames 1\nexpect active Reward false\nexpect active Popup true\n", 1,
             "FAIL line 3: expect active Popup true: expected true, got false"},
        Case{"jump 3\n", 2, "ERROR line 1: unknown command 'jump'"},
        Case{"frames 1\ntap BtnPlay\n", 2, "ERROR line 2: 2 objects are named 'BtnPlay'"},
        Case{"frames 1\ntap Popup/BtnPlay\n", 2, "ERROR line 2: 'Popup/BtnPlay' is not active"},
        Case{"tap Nothing\n", 2, "ERROR line 1: no object named 'Nothing'"},
        Case{"wait soon\n", 2, "ERROR line 1: 'soon' is not a number"},
        Case{"expect text \"unclosed\n", 2, "ERROR line 1: unclosed quote"},
        Case{"spell A B\n", 2, "ERROR line 1: spell is not available yet"},
        Case{"expect pref STAR\n", 2, "ERROR line 1: usage: expect pref KEY VALUE"},
        Case{"key home\n", 2,
             "ERROR line 1: usage: key back|tab|shift+tab|left|right|up|down|enter|space"},
        // Runs longer than the frame range are refused, not run as 0 frames.
        Case{"wait 1e12\n", 2, "ERROR line 1: a wait is at most 86400 seconds"},
        Case{"wait 86400.1\n", 2, "ERROR line 1: a wait is at most"},
        Case{"frames 5184001\n", 2, "ERROR line 1: a frame count is at most 5184000"},
        Case{"frames 99999999999\n", 2, "ERROR line 1: '99999999999' is not an integer"},
        Case{"wait -0.5\n", 2, "ERROR line 1: a wait cannot be negative"},
        Case{"frames 1\ndrag Canvas/BtnPlay 1e308 0\n", 2,
             "ERROR line 2: a drag distance is at most 10000 canvas units"},
        Case{"frames 1\ndrag Canvas/BtnPlay 0 -10000.5\n", 2,
             "ERROR line 2: a drag distance is at most"},
        Case{"frames 1\ndrag Canvas/BtnPlay nan 0\n", 2, "ERROR line 2: 'nan' is not a number"},
        Case{"frames 1\ndrag Canvas/BtnPlay 0 -inf\n", 2, "ERROR line 2: '-inf' is not a number"}));

// A stop signal ends the run after the frame it arrives in, mid-line, not at the end of a line
// that may run for a day of game time; one that arrives between lines ends it before the next.
// The fuzzer's mode: every bad line is said and the lines after it still run; the code is the
// first bad line's.
TEST(ScriptKeepGoingTest, BadLinesAreSaidAndTheRestStillRuns) {
    SceneRun run;
    run.runner.KeepGoingAfterBadLines();
    EXPECT_EQ(run.Run("frames 1\nexpect text Canvas/BtnPlay \"9\"\njump\ntap Canvas/BtnPlay\n"
                      "drag Canvas/BtnPlay 1e308 0\ntap Canvas/BtnPlay\n"
                      "expect text Canvas/BtnPlay \"2\"\n"),
              1)
        << run.err.str();
    EXPECT_EQ(run.err.str(),
              "FAIL line 2: expect text Canvas/BtnPlay \"9\": expected \"9\", got \"0\"\n"
              "ERROR line 3: unknown command 'jump'\n"
              "ERROR line 5: a drag distance is at most 10000 canvas units\n");
}

TEST(ScriptStopTest, AStopSignalEndsTheRunAtTheNextFrameWithItsStatus) {
    struct Stop {
        int askedAfter;  // the stop check answers 15 from this call on (calls count from 1)
        int code;
        const char* message;
        double time;  // game time when the run ended
    };
    for (const Stop& stop : {Stop{4, 143, "STOPPED line 2: by signal 15\n", 2.0 / 60},
                             Stop{2, 143, "STOPPED line 1: by signal 15\n", 1.0 / 60},
                             Stop{1, 143, "STOPPED line 1: by signal 15\n", 0.0}}) {
        World world;
        headless::HeadlessAppServices app("1.0", ::testing::TempDir());
        tilemoor::ScriptRunner runner(world, app);
        int calls = 0;
        runner.SetStopCheck([&] { return ++calls >= stop.askedAfter ? 15 : 0; });
        std::istringstream script("frames 1\nwait 86400\nframes 1\n");
        std::ostringstream out, err;
        EXPECT_EQ(runner.Run(script, out, err), stop.code) << stop.askedAfter;
        EXPECT_EQ(err.str(), stop.message) << stop.askedAfter;
        EXPECT_NEAR(world.time(), stop.time, 1e-9) << stop.askedAfter;
    }
}

// `dump` gives each object its rectangle on the 720 x 1280 screenshot: left, top, width, height
// in its pixels, with the canvas's Y (up) turned to the picture's (down).
TEST(ScriptDumpTest, EveryObjectHasItsRectangleOnTheScreenshot) {
    SceneRun run;
    ASSERT_EQ(run.Run("frames 1\ndump\n"), 0) << run.err.str();
    const nlohmann::json dump = nlohmann::json::parse(run.out.str());
    std::map<std::string, std::vector<double>> rects;
    std::function<void(const nlohmann::json&, const std::string&)> walk =
        [&](const nlohmann::json& o, const std::string& path) {
            const std::string name = path + o.at("name").get<std::string>();
            rects[name] = o.at("rect").get<std::vector<double>>();
            for (const auto& child : o.value("children", nlohmann::json::array()))
                walk(child, name + "/");
        };
    for (const auto& root : dump.at("objects")) walk(root, "");
    const std::pair<const char*, std::vector<double>> expected[] = {
        {"Canvas", {0, 0, 720, 1280}},
        {"Canvas/BtnPlay", {293.33, 606.67, 133.33, 66.67}},
        {"Canvas/BtnPlay/Badge", {413.33, 600, 26.67, 13.33}},
    };
    for (const auto& [name, rect] : expected) {
        ASSERT_EQ(rects.count(name), 1u) << name;
        ASSERT_EQ(rects[name].size(), 4u) << name;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(rects[name][i], rect[i], 0.01) << name << " " << i;
    }
}

TEST(ScriptTokenizeTest, QuotesEscapesAndComments) {
    using tilemoor::ScriptRunner;
    EXPECT_EQ(ScriptRunner::Tokenize(R"(expect text A "Loading   " # tail)"),
              (ScriptRunner::Args{"expect", "text", "A", "Loading   "}));
    EXPECT_EQ(ScriptRunner::Tokenize(R"(x "a \"b\" \\ #c" "")"),
              (ScriptRunner::Args{"x", R"(a "b" \ #c)", ""}));
    EXPECT_EQ(ScriptRunner::Tokenize("spell \"क\" \"म\""), (ScriptRunner::Args{"spell", "क", "म"}));
}

}  // namespace
