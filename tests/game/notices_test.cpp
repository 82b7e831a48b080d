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

// The window tries the sound device after its first frame: until then no notice shows; without a
// device its notice goes first, with one only the others show.
TEST_F(GameTest, StartupNoticesWaitForTheSoundDeviceAndPutItsNoticeFirst) {
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "device opened" : "no device");
        tilemoor::StartupNotices* notices =
            tilemoor::AddStartupNotices(*world, {tilemoor::kNoProgressNotice}, true);
        ASSERT_NE(notices, nullptr);
        StartEnglish();
        Run("wait 2.5\nexpect active Toast false\n");
        notices->SoundTried(opened);
        const std::string first = opened ? tilemoor::kNoProgressNotice : tilemoor::kNoSoundNotice;
        Run("wait 0.1\nexpect toast \"" + first + "\"\nexpect active Toast true\n");
        if (!opened)
            Run(std::string("wait 2.1\nexpect toast \"") + tilemoor::kNoProgressNotice + "\"\n");
        Run("wait 2.1\nexpect active Toast false\n");
        EXPECT_TRUE(world->FindAll("StartupNotices").empty()) << "nothing is left to show";
    }
}

// With the sound device open and nothing else to say, nothing is shown and nothing stays.
TEST_F(GameTest, StartupNoticesWithTheSoundDeviceOpenAndNothingElseLeaveNothing) {
    tilemoor::StartupNotices* notices = tilemoor::AddStartupNotices(*world, {}, true);
    ASSERT_NE(notices, nullptr);
    StartEnglish();
    notices->SoundTried(true);
    Run("wait 0.5\nexpect active Toast false\n");
    EXPECT_TRUE(world->FindAll("StartupNotices").empty());
}

}  // namespace
