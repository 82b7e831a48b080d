// Desktop problems the player is told of once, in the window: each notice is a toast of its own,
// shown when a scene with the toast is up, the second after the first has had its time, and they
// stay with the game across scene loads.

#include <string>
#include <vector>

#include "app/startup_notices.h"
#include "data/constant.h"
#include "platform/engine/prefs.h"
#include "tests/game/game_fixture.h"

namespace {

// A notice of the start other than the sound device's.
const std::string& kNoProgressNotice = tilemoor::Constant::SAVE_PROBLEM_ENGLISH[2];
const std::string& kNoSoundNotice = tilemoor::Constant::START_NOTICE_ENGLISH[0];

TEST_F(GameTest, StartupNoticesAreToastedOnceEachInTurn) {
    tilemoor::AddStartupNotices(*world, {kNoSoundNotice, kNoProgressNotice});
    StartEnglish();
    Run(std::string("expect toast \"") + kNoSoundNotice +
        "\"\n"
        "expect active Toast true\n"
        "wait 1.9\n"
        "expect toast \"" +
        kNoSoundNotice +
        "\"\n"
        "wait 0.2\n"
        "expect toast \"" +
        kNoProgressNotice +
        "\"\n"
        "load Main\n"
        "wait 2.1\n"
        "expect active Toast false\n"
        "expect toast \"" +
        kNoProgressNotice + "\"\n");
    EXPECT_TRUE(world->FindAll("StartupNotices").empty()) << "nothing is left to show";
}

// The window tries the sound device after its first frame: until then no notice shows; without a
// device its notice goes first, with one only the others show.
TEST_F(GameTest, StartupNoticesWaitForTheSoundDeviceAndPutItsNoticeFirst) {
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "device opened" : "no device");
        tilemoor::StartupNotices* notices =
            tilemoor::AddStartupNotices(*world, {kNoProgressNotice}, true);
        ASSERT_NE(notices, nullptr);
        StartEnglish();
        Run("wait 2.5\nexpect active Toast false\n");
        notices->SoundTried(opened);
        const std::string first = opened ? kNoProgressNotice : kNoSoundNotice;
        Run("wait 0.1\nexpect toast \"" + first + "\"\nexpect active Toast true\n");
        if (!opened) Run(std::string("wait 2.1\nexpect toast \"") + kNoProgressNotice + "\"\n");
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

// A record whose commits fail while `failing` says so, as on a full disk: the values stay in
// memory and the health counts the failed commits.
class FailingStore final : public engine::PrefStore {
public:
    engine::SaveProblem failing = engine::SaveProblem::None;
    int32_t GetInt(const std::string& key) const override { return values_.GetInt(key); }
    bool HasKey(const std::string& key) const override { return values_.HasKey(key); }
    void SetInt(const std::string& key, int32_t value) override { SetInts({{key, value}}); }
    void SetInts(const std::vector<engine::PrefWrite>& writes) override {
        values_.SetInts(writes);
        health_.problem = failing;
        if (failing != engine::SaveProblem::None) ++health_.failedCommits;
    }
    engine::SaveHealth Health() const override { return health_; }

private:
    engine::MemoryPrefStore values_;
    engine::SaveHealth health_;
};

// Progress that stops being saved during play is told at once, in the player's language; not
// again for every word, but again when it still fails a minute later; a commit that works ends
// it, and the next failure is told at once.
TEST_F(GameTest, ProgressThatStopsBeingSavedIsToldAtOnceAndAgainWhileItLasts) {
    using tilemoor::Constant;
    FailingStore failing;
    host->SetPrefs(&failing);
    tilemoor::AddSavingNotices(*world);
    StartEnglish();
    // A word takes 2.2 s from its solving to the next deal; a toast shows for 2 s.
    Run("solve\nwait 0.5\nexpect active Toast false\nwait 2.2\n");

    failing.failing = engine::SaveProblem::NoSpace;
    const std::string full = Constant::SAVE_PROBLEM_ENGLISH[0];
    Run("solve\nwait 0.5\nexpect toast \"" + full + "\"\nexpect active Toast true\nwait 2.2\n");
    Run("solve\nwait 0.5\nexpect active Toast false\nwait 2.2\n");
    // The first notice came 0.3 s into the failures, and they went on: again a minute later.
    Run("wait 55.5\nexpect toast \"" + full + "\"\nexpect active Toast true\nwait 2.2\n");
    EXPECT_EQ(failing.GetInt("WORD_COUNT_ENGLISH"), 3) << "play goes on with the values in memory";

    failing.failing = engine::SaveProblem::None;
    Run("solve\nwait 0.5\nexpect active Toast false\nwait 2.2\n");
    failing.failing = engine::SaveProblem::ReadOnly;
    // Any commit counts: the language's own, which makes the notice Hindi.
    Run("pref LANG 0\nframes 1\nexpect toast \"" + Constant::SAVE_PROBLEM_HINDI[1] + "\"\n");
    host->SetPrefs(&store);
}

// The start-up notice names why progress is not kept, in the player's language.
TEST_F(GameTest, TheStartupNoticeNamesWhyProgressIsNotKept) {
    using tilemoor::Constant;
    EXPECT_TRUE(tilemoor::StartupMessages(engine::SaveProblem::None, false).empty());
    store.SetInt("LANG", 1);
    EXPECT_EQ(tilemoor::StartupMessages(engine::SaveProblem::NoSpace, true),
              (std::vector<std::string>{Constant::SAVE_PROBLEM_ENGLISH[0],
                                        Constant::START_NOTICE_ENGLISH[1]}));
    EXPECT_EQ(tilemoor::NoSoundNotice(), Constant::START_NOTICE_ENGLISH[0]);
    store.SetInt("LANG", 0);
    EXPECT_EQ(tilemoor::StartupMessages(engine::SaveProblem::ReadOnly, true),
              (std::vector<std::string>{Constant::SAVE_PROBLEM_HINDI[1],
                                        Constant::START_NOTICE_HINDI[1]}));
    EXPECT_EQ(tilemoor::NoSoundNotice(), Constant::START_NOTICE_HINDI[0]);
}

}  // namespace
