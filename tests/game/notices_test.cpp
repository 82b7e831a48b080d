// Desktop problems the player is told of once, in the window: each notice is a toast of its own,
// shown when a scene with the toast is up, the second after the first has had its time, and they
// stay with the game across scene loads.

#include <string>

#include "app/startup_notices.h"
#include "tests/game/game_fixture.h"

namespace {

TEST_F(GameTest, StartupNoticesAreToastedOnceEachInTurn) {
    tilemoor::AddStartupNotices(*world, {tilemoor::kNoSoundNotice, tilemoor::kNoProgressNotice});
    StartEnglish();
    Run(std::string("expect toast \"") + tilemoor::kNoSoundNotice +
        "\"\n"
        "expect active Toast true\n"
        "wait 1.9\n"
        "expect toast \"" +
        tilemoor::kNoSoundNotice +
        "\"\n"
        "wait 0.2\n"
        "expect toast \"" +
        tilemoor::kNoProgressNotice +
        "\"\n"
        "load Main\n"
        "wait 2.1\n"
        "expect active Toast false\n"
        "expect toast \"" +
        tilemoor::kNoProgressNotice + "\"\n");
    EXPECT_TRUE(world->FindAll("StartupNotices").empty()) << "nothing is left to show";
}

}  // namespace
