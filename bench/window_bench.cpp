// The game screen in a real window with the reward popup open, so that the cost of drawing while
// its ray turns can be measured from outside (tools/perf_compare.py reads this process's CPU
// time). It builds the window as the game does (the same front end, renderer choice and assets),
// opens "Main" on a fresh in-memory record with the lesson done, and shows the popup the way the
// puzzle does when a reward is due. It runs until the window is closed or the process is told to
// stop (SIGINT/SIGTERM).

#include <cstdio>
#include <string_view>

#include "data/constant.h"
#include "main_window.h"
#include "platform/engine/host.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_host.h"
#include "puzzle/word_game_manager.h"

int main() {
    engine::MemoryPrefStore store;
    headless::HeadlessAppServices app("bench", "/tmp");
    engine::HostScope host({.app = &app, .prefs = &store});
    host.AddLogSink([](double, engine::LogLevel level, std::string_view text) {
        std::fprintf(stderr, "%s %.*s\n", engine::Log::LevelName(level),
                     static_cast<int>(text.size()), text.data());
    });
    for (const char* key : {"WORD", "LANG", "TUTO"}) engine::Prefs::SetInt(key, 1);
    engine::Prefs::SetInt("STAR", 5);

    engine::World world;
    frontend::FrontEnd frontEnd;
    if (int failed = bench::OpenMainWindow(world, frontEnd)) return failed;
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    auto* game = tilemoor::WordGameManager::instance;
    if (!game || !game->rewardPopup) return 2;
    game->rewardPopup->SetActive(true);
    // SDL turns SIGINT and SIGTERM into a quit request, which ends Run.
    return frontEnd.Run(world);
}
