// The first-play lesson.

#include "data/constant.h"
#include "puzzle/word_game_manager.h"
#include "tests/game/game_fixture.h"

using tilemoor::WordGameManager;

namespace {

// Starts from a record without TUTO set, unlike StartEnglish, so the lesson is still to come when
// the scene opens.
class LessonTest : public GameTest {
protected:
    // A fresh English record: created by the scene, then switched to English.
    void FreshEnglish() { Run("pref WORD 1\npref LANG 1\npref STAR 5\nload Main\nframes 2\n"); }
    // The button is found by its unit, so the check holds wherever the letters were dealt. If none
    // shows the unit, the remaining checks run against button 0.
    void ExpectHandOn(const std::string& unit) {
        int b = ButtonShowing(unit);
        // During the lesson exactly one button is open: the one carrying the next unit.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Pressable(i), i == b) << unit << " " << i;
        EXPECT_TRUE(game().hand->activeSelf());
        EXPECT_EQ(game().hand->localPosition, WordGameManager::kHandAt[b]);
        EXPECT_EQ(game().firstIndex, b);
    }
};

TEST_F(LessonTest, TheHandLeadsThroughTheFirstWordWithHelpsLocked) {
    FreshEnglish();
    ExpectHandOn("W");
    Run("expect interactable ButtonHint false\nexpect interactable ButtonShuffle false\n"
        "expect active MaskHint true\nexpect active MaskShuffle true\nspell W\n");
    ExpectHandOn("O");
    // O and R go in one script, so the hand's stop on R passes without a check of its own.
    Run("spell O R\n");
    ExpectHandOn("D");
    // TUTO is expected as soon as the last unit is placed, before the wait; the word count is
    // checked only after it.
    Run("spell D\nexpect pref TUTO 1\nexpect active hand false\nexpect interactable ButtonHint "
        "true\n"
        "expect active MaskHint false\nexpect interactable ButtonShuffle true\nwait 2.2\n"
        "expect pref WORD_COUNT_ENGLISH 1\nexpect active hand false\n");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Pressable(i));
}

// The lesson's four hand points are not quite a mirror image of the buttons' diamond (the side
// points sit one unit off), so the hand lands within a couple of canvas pixels of each centre.
TEST_F(LessonTest, TheHandStandsOnTheButtonItPointsAt) {
    FreshEnglish();
    for (int i = 0; i < 4; ++i) {
        // Setting the position directly visits all four points without spelling a word. Centres
        // are then compared in canvas space, since local positions are relative to each object's
        // parent.
        game().hand->localPosition = WordGameManager::kHandAt[i];
        engine::Vec2 tip = game().hand->CanvasRect().Center();
        engine::Vec2 button = game().buttonAns[i]->gameObject().CanvasRect().Center();
        EXPECT_NEAR(tip.x, button.x, 2) << i;
        EXPECT_NEAR(tip.y, button.y, 2) << i;
    }
}

TEST_F(LessonTest, LeavingMidLessonStartsItAgainOnTheSameWord) {
    FreshEnglish();
    // Two of the four units are placed, so the word is unfinished: TUTO stays 0 and the reload
    // deals WORD again.
    Run("spell W O\nload Main\nframes 2\nexpect pref TUTO 0\n");
    EXPECT_EQ(game().mainString, "WORD");
    ExpectHandOn("W");
}

TEST_F(LessonTest, AChallengeShowsNoLessonAndLeavesItPending) {
    Run("pref WORD 1\npref LANG 1\npref STAR 5\nset cMode TIME\nload Main\nframes 2\n"
        "expect active hand false\nexpect interactable ButtonHint true\n");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Pressable(i));
    std::string spell = "spell";
    // Splitting by char works because English units are single bytes: POOR would become "spell P O
    // O R". A Hindi unit takes several bytes and would be torn apart.
    for (char c : game().mainString) spell += std::string(" ") + c;
    // Even a completed challenge word leaves TUTO at 0, so the lesson still awaits classic play.
    Run(spell + "\nwait 0.3\nexpect pref TUTO 0\n");
}

TEST_F(LessonTest, AFreshRecordOpensInHindiWithFiveStarsAndTheLessonOnEntryZero) {
    // No preference is written first, so these values come from the game's own defaults.
    Run("load Main\nframes 2\nexpect text textTotalStar \"005\"\nexpect pref LANG 0\n"
        "expect active hand true\n");
    // The word has six code points but four units, प, रि, वा and र, one for each button.
    EXPECT_EQ(game().mainString, "परिवार");
    EXPECT_EQ(game().textAns[0]->fontSize, 70);
    EXPECT_EQ(game().textAns[0]->font, tilemoor::Constant::FONT_FILES[0]);
    // No hint or wrong try came before, so the starting reward of 3 is paid in full.
    Run("spell प रि वा र\nexpect pref TUTO 1\nwait 0.3\nexpect text textRewardStar \"+3\"\n");
}

}  // namespace
