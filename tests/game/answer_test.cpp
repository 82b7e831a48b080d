// Building the word, scoring it and the animation to the next word.

#include "data/constant.h"
#include "platform/engine/world.h"
#include "tests/game/game_fixture.h"

namespace {

// The two O buttons are tapped in reverse order, the later one first, to show that a slot accepts
// either button with the right text.
TEST_F(GameTest, UnitsFillTheSlotsInOrderAndEqualUnitsAreInterchangeable) {
    StartEnglish(7);  // POOR
    int firstO = ButtonShowing("O");
    int secondO = firstO == 3 ? -1 : firstO + 1;
    for (int i = firstO + 1; i < 4; ++i)
        if (game().textAns[i]->text == "O") secondO = i;
    // Fails here if the search left no second button, before -1 can become part of a button name
    // in the script.
    ASSERT_GE(secondO, 0);
    Run("tap buttonAns" + std::to_string(ButtonShowing("P")) + "\ntap buttonAns" +
        std::to_string(secondO) + "\ntap buttonAns" + std::to_string(firstO) + "\n");
    EXPECT_EQ(game().WORD_COUNT, 3);
    EXPECT_FALSE(Pressable(firstO));
    // The mask goes up as soon as the fourth slot fills. After the 0.3 s check the star starts at
    // y 220; 0.25 s is half of its 0.5 s flight, so it has risen 83 to 303. The stored count then
    // moves from 7 to 8.
    Run("expect active buttonMask" + std::to_string(secondO) +
        " true\nspell R\nexpect active maskMain true\nexpect log \"4 x 4\"\nwait 0.3\n"
        "expect text textRewardStar \"+3\"\nexpect position rewardStar 186 220\nwait 0.25\n"
        "expect position rewardStar 186 303\nwait 0.25\nexpect active rewardStar false\n"
        "expect pref STAR 8\nexpect pref WORD_COUNT_ENGLISH 8\n");
}

TEST_F(GameTest, TheRewardLosesOneStarForWrongTriesAndOneForHelps) {
    struct Case {
        const char* before;  // lines played on WORD before solving it
        int reward;
    };
    // Each kind of loss counts once: two wrong tries still leave 2 of the 3 stars, as do two
    // shuffles. A wrong try together with a hint and a shuffle leaves 1, since the hint and the
    // shuffle share one loss.
    const Case cases[] = {
        {"", 3},
        {"spell D R O W\nwait 0.3\nspell D R O W\nwait 0.3\n", 2},
        {"tap ButtonHint\nwait 0.4\n", 2},
        {"tap ButtonShuffle\nwait 0.7\ntap ButtonShuffle\nwait 0.7\n", 2},
        {"spell D R O W\nwait 0.3\ntap ButtonHint\nwait 0.4\ntap ButtonShuffle\nwait 0.7\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        StartEnglish(0, 10);
        Run(c.before);
        // Spell what is still missing, in order.
        for (size_t i = game().WORD_COUNT; i < 4; ++i)
            Run(std::string("spell ") + "WORD"[i] + "\n");
        Run("wait 0.3\nexpect text textRewardStar \"+" + std::to_string(c.reward) +
            "\"\nwait 0.5\n");
        EXPECT_EQ(game().BEST_SCORE, c.reward);
    }
}

TEST_F(GameTest, AWrongTryEmptiesTheSlotsAndOpensEveryButton) {
    StartEnglish();
    Run("spell W O D R\nexpect active maskMain true\nwait 0.3\nexpect active maskMain false\n"
        "expect text textQus0 \"\"\nexpect text textQus3 \"\"\n");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Pressable(i));
    EXPECT_EQ(game().WORD_COUNT, 0);
    // The star is lost at the first wrong try; the reward cases above show that a second one takes
    // no more.
    EXPECT_EQ(game().starReward, 2);
}

TEST_F(GameTest, TheNextWordAnimationCollectsDealsAndSpreadsTheButtons) {
    StartEnglish();
    Run("solve\nwait 0.8\n");  // check 0.3 s, star flight 0.5 s: the animation starts now
    // Five steps of 0.15 s in: all four buttons sit at the centre turned away, slots shrunk.
    Run("wait 0.75\nexpect position buttonAns3 0 0\nexpect rotation buttonAns3 -150\n"
        "expect scale tileQus0 0 0 0\nexpect position buttonAns0 0 0\n");
    EXPECT_EQ(game().mainString, "DENY");  // dealt while the buttons sit at the centre
    // The sixth step brings out button 0 alone, and the next three steps, 0.45 s, bring out one
    // button each. The whole animation takes nine steps, 1.35 s, and maskMain blocks the screen
    // until the last button is in place.
    Run("wait 0.15\nexpect position buttonAns0 0 -125\nexpect rotation buttonAns0 0\n"
        "expect scale tileQus0 1 1 1\nexpect position buttonAns3 0 0\nexpect active maskMain true\n"
        "wait 0.45\nexpect position buttonAns1 -125 0\nexpect position buttonAns2 125 0\n"
        "expect position buttonAns3 0 125\nexpect scale tileQus3 1 1 1\n"
        "expect active maskMain false\nexpect text textQus0 \"\"\n");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Pressable(i));
}

}  // namespace
