#pragma once
// Runs the whole game headless, as the program does, in a fresh world with a memory record;
// tests drive it with automation lines and then look at the puzzle and the screen.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "platform/engine/analytics.h"
#include "platform/engine/host.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_host.h"
#include "puzzle/word_game_manager.h"
#include "tests/support/temp_dir.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs automation lines; unless they all hold, the test ends with the runner's message.
    void Run(const std::string& script);
    // An English record with the lesson done, `stars` stars and `solved` classic words solved,
    // and the game scene open on it.
    void StartEnglish(int solved = 0, int stars = 5, const char* mode = "CLASSIC");
    tilemoor::WordGameManager& game() { return *tilemoor::WordGameManager::instance; }
    // Index of the first letter button that shows the unit.
    int ButtonShowing(const std::string& unit);
    bool Pressable(int button) { return game().buttonAns[button]->interactable; }
    // How many analytics reports named `name` were made since the start, with `key` = `value`
    // when a key is given.
    int Reported(const std::string& name, const std::string& key = {},
                 engine::AnalyticsValue value = int64_t{0}) const;

    // The game's cache folder (the share icon goes there), one for each test: the suite's tests
    // run side by side, and a folder they shared would have one test replace another's file.
    testsupport::TempDir cacheDir;
    engine::MemoryPrefStore store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<headless::HeadlessAppServices> app;
    headless::RecordingAudio audio;
    std::optional<engine::HostScope> host;
    std::unique_ptr<tilemoor::ScriptRunner> runner;
    std::vector<engine::AnalyticsEvent> reports;
    int reportSink = 0;
};
