// The game screen around the puzzle: balance, popups, the back key, leaving, sound, typing.

#include <algorithm>

#include "data/constant.h"
#include "platform/engine/world.h"
#include "screens/sound.h"
#include "tests/game/game_fixture.h"

using tilemoor::Constant;

namespace {

TEST_F(GameTest, AnEmptyBalanceLocksTheShuffleUntilAWordPays) {
    StartEnglish(0, 0);
    Run("expect text textTotalStar \"000\"\nexpect interactable ButtonShuffle false\n"
        "expect active MaskShuffle true\nexpect text textShufflePrice \"1\"\n"
        "expect text textTotalHint \"∞\"\nsolve\nwait 0.8\nexpect text textTotalStar \"003\"\n"
        "expect interactable ButtonShuffle true\nexpect active MaskShuffle false\n");
}

TEST_F(GameTest, TheRewardPopupFollowsEveryIntervalOfWordsAcrossScenes) {
    Run("set REWARD_DELAY 3\nset REMOTE_REWARD_DELAY 2\n");
    StartEnglish();
    Run("solve\nwait 2.2\nsolve\nwait 2.2\nexpect active Reward false\nexpect constant "
        "REWARD_DELAY 1\n"
        "load Main\nframes 2\nsolve\nwait 2.15\nexpect active Reward true\n"
        "expect constant REWARD_DELAY 2\nexpect active RewardLayer/Blur true\n"
        "expect active Ray true\nwait 0.2\nexpect scale Popup 1.1 1.1 1.1\nwait 0.2\n"
        "expect scale Popup 0.9 0.9 0.9\nwait 0.2\nexpect scale Popup 1 1 1\nwait 4.4\n"
        "expect rotation Ray 180\nwait 5\nexpect rotation Ray 0\nwait 2.5\nexpect rotation Ray "
        "90\n");
    // The back key closes it, with the tap; the next back key leaves for the home screen.
    size_t taps = audio.oneShots().size();
    Run("key back\nexpect active Reward false\nexpect active Ray false\n"
        "expect active RewardLayer/Blur false\nexpect scale Reward 0 0 0\n");
    EXPECT_EQ(audio.oneShots().size(), taps + 1);
    Run("key back\nexpect scene Home\nload Main\nframes 2\n");
    EXPECT_EQ(Reported("CLASSIC_WORD_COUNT", "WORD_COUNT_CLASSIC", int64_t{3}), 1);
    // Two more words open it again, growing from nothing.
    Run("solve\nwait 2.2\nsolve\nwait 2.15\nexpect active Reward true\nexpect scale Reward 0 0 0\n"
        "wait 0.6\nexpect scale Reward 1 1 1\n");
}

TEST_F(GameTest, TheBackKeyIsRefusedOnTheGameOverAndFinishPopups) {
    StartEnglish(0, 5, "TIME");
    Run("wait 10.6\nexpect active GameOver true\nkey back\n"
        "expect toast \"Back Key functionality not available here\"\nexpect active GameOver true\n"
        "expect active Toast true\nwait 2\nexpect active Toast false\n");
    // The time-out reported the score once; the refused back key reports nothing.
    EXPECT_EQ(Reported("CHALLENGE_WORD_COUNT"), 1);
    // BACK_KEY off (the waiting popup of a video): nothing at all.
    StartEnglish(550);
    Run("set BACK_KEY false\nwait 0.6\nkey back\nexpect active Finish true\nset BACK_KEY true\n"
        "key back\nexpect toast \"Back Key functionality not available here\"\n");
}

TEST_F(GameTest, ResetPutsClassicProgressBackAndLeavesChallengesAlone) {
    StartEnglish(550);
    Run("pref WORD_COUNT_HINDI 9\nwait 0.6\ntap Finish/BtnReset\nexpect pref WORD_COUNT_ENGLISH 0\n"
        "expect pref WORD_COUNT_HINDI 9\nexpect scene Home\n");
    StartEnglish(5, 5, "TIME");
    Run("wait 11.2\ntap GameOver/BtnReset\nexpect pref WORD_COUNT_ENGLISH 5\nexpect scene Home\n");
    // Replay starts a fresh challenge without charging for it.
    StartEnglish(5, 5, "TIME");
    Run("wait 11.2\ntap GameOver/BtnReplay\nframes 1\nexpect scene Main\nexpect active GameOver "
        "false\n"
        "expect pref STAR 5\nexpect constant CRT_COUNT 0\n");
}

TEST_F(GameTest, ClosingTheRewardPopupMidPopInLeavesItClosedAtScaleZero) {
    Run("set REWARD_DELAY 1\n");
    StartEnglish();
    Run("solve\nwait 2.15\nwait 0.3\nkey back\nwait 1\nexpect active Reward false\n"
        "expect scale Reward 0 0 0\n");
}

TEST_F(GameTest, OpeningAPopupAgainRestartsItsPopInFromNothing) {
    StartEnglish(0, 5, "TIME");
    game().screen->GameOverScreen(1);
    Run("wait 0.3\n");
    game().screen->GameOverScreen(2);
    Run("expect scale GameOver 0 0 0\nwait 0.2\nexpect scale GameOver 1.1 1.1 1.1\nwait 0.4\n"
        "expect scale GameOver 1 1 1\nwait 0.5\nexpect scale GameOver 1 1 1\n");
}

TEST_F(GameTest, MusicAndTapFollowTheSoundSetting) {
    StartEnglish();
    Run("frames 1\n");
    ASSERT_EQ(audio.loops().size(), 1u);
    EXPECT_EQ(audio.loops()[0].clip, "audio/music.ogg");
    const void* source = audio.loops()[0].source;
    // Letter buttons are silent; screen buttons tap.
    Run("spell W O\n");
    EXPECT_TRUE(audio.oneShots().empty());
    Run("tap ButtonHint\n");
    EXPECT_EQ(audio.oneShots().size(), 1u);
    // The music goes on through a scene load, from the same player.
    Run("load Main\nframes 3\n");
    ASSERT_EQ(audio.loops().size(), 1u);
    EXPECT_EQ(audio.loops()[0].source, source);
    EXPECT_EQ(world->FindAll("Sound").size(), 1u);
    // Sound off: the music stops on the next frame, taps are silent.
    Run("pref MUSIC 1\nframes 1\n");
    EXPECT_TRUE(audio.loops().empty());
    Run("tap ButtonHint\n");
    EXPECT_EQ(audio.oneShots().size(), 1u);
    Run("pref MUSIC 0\nframes 1\n");
    EXPECT_EQ(audio.loops().size(), 1u);
}

TEST_F(GameTest, TypedLettersPressTheButtonsAsTapsWould) {
    StartEnglish();
    world->TypeText("wo");
    Run("frames 1\nexpect text textQus0 \"W\"\nexpect text textQus1 \"O\"\n");
    world->TypeText("Rd");
    Run("frames 1\nexpect active maskMain true\n");
    // While the word is checked the mask catches typing as it catches taps.
    world->TypeText("w");
    Run("frames 1\nwait 0.3\nexpect text textRewardStar \"+3\"\n");
    EXPECT_EQ(game().textQus[0]->text, "W");
}

// The word screen wants typing; the home screen does not (a page opens the phone's keyboard
// only while it is wanted).
TEST_F(GameTest, TypingIsWantedOnTheWordScreenOnly) {
    Run("load Home\nframes 2\n");
    EXPECT_FALSE(world->textWanted());
    StartEnglish();
    EXPECT_TRUE(world->textWanted());
    Run("load Home\nframes 2\n");
    EXPECT_FALSE(world->textWanted());
}

}  // namespace
