/*
 * Sets up and dismantles the headless game around each test, and turns a failing script into an
 * exception. SetUp joins app, host, world and script runner, and the helpers share that state: Run
 * drives the runner, the analytics sink fills the report list, and Reported and ButtonShowing read
 * the outcome. ButtonShowing needs a puzzle on screen, so the game scene must be loaded first.
 */
#include "tests/game/game_fixture.h"

#include <sstream>
#include <stdexcept>

#include "app/game.h"
#include "app/game_commands.h"
#include "data/constant.h"
#include "platform/engine/app.h"
#include "platform/engine/random.h"
#include "platform/engine/widgets.h"

void GameTest::SetUp() {
    tilemoor::Constant::ResetDefaults();
    engine::Random::Seed(7);
    app = std::make_unique<headless::HeadlessAppServices>("test", cacheDir.path());
    // The host gets plain pointers to the app, the store and the audio, so all three must outlive
    // it.
    host.emplace(engine::Host{.app = app.get(), .prefs = &store, .audio = &audio});
    world = std::make_unique<engine::World>();
    tilemoor::RegisterScenes(*world);
    runner = std::make_unique<tilemoor::ScriptRunner>(*world, *app);
    host->SetRemoteConfig(&runner->remoteConfig());
    tilemoor::AddGameCommands(*runner, TM_ASSET_DIR);
    reportSink = engine::Analytics::AddSink(
        [this](const engine::AnalyticsEvent& e) { reports.push_back(e); });
}

void GameTest::TearDown() {
    // The sink's lambda holds this fixture's address, so it must go before the fixture does.
    engine::Analytics::RemoveSink(reportSink);
    // The remote config lives inside the runner, so the host lets go of it before the runner is
    // destroyed.
    host->SetRemoteConfig(nullptr);
    runner.reset();
    world.reset();
    host.reset();
    tilemoor::Constant::ResetDefaults();
}

void GameTest::Run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    // A failed line ends the test: what follows it would only report the same fault again.
    if (runner->Run(in, out, err) != 0) throw std::runtime_error(err.str());
}

void GameTest::StartEnglish(int solved, int stars, const char* mode) {
    // Record and mode are written before the load, so the scene starts from them; the second frame
    // lets the puzzle start.
    Run("pref WORD 1\npref LANG 1\npref TUTO 1\npref STAR " + std::to_string(stars) +
        "\npref WORD_COUNT_ENGLISH " + std::to_string(solved) + "\nset cMode " + mode +
        "\nload Main\nframes 2\n");
}

int GameTest::Reported(const std::string& name, const std::string& key,
                       engine::AnalyticsValue value) const {
    int count = 0;
    for (const auto& report : reports) {
        if (report.name != name) continue;
        // With no key the name alone is enough; otherwise one field must match both key and value,
        // and a report counts once however many fields match.
        bool match = key.empty();
        for (const auto& [k, v] : report.fields) match = match || (k == key && v == value);
        count += match ? 1 : 0;
    }
    return count;
}

int GameTest::ButtonShowing(const std::string& unit) {
    for (int i = 0; i < 4; ++i)
        if (game().textAns[i]->text == unit) return i;
    // The failure is recorded without stopping the test, and 0 keeps the caller's array indexing
    // in range.
    ADD_FAILURE() << "no button shows " << unit;
    return 0;
}
