// Choosing and dealing the word in play, and the end of a list.

#include <algorithm>

#include "data/constant.h"
#include "tests/game/game_fixture.h"

using tilemoor::Constant;

namespace {

// Takes its argument by value, so the caller's list keeps its order. Sorting both sides lets a
// shuffled deal be compared with the word's letters.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(GameTest, SceneStartDealsTheStoredWordShuffledOntoTheButtons) {
    StartEnglish(1);
    Run("expect log \"550x551\"\nexpect constant CRT_COUNT 1\nexpect active timeSlider false\n");
    std::vector<std::string> dealt;
    for (auto* t : game().textAns) {
        dealt.push_back(t->text);
        EXPECT_EQ(t->fontSize, 60);
    }
    EXPECT_EQ(Sorted(dealt), Sorted({"D", "E", "N", "Y"}));
    EXPECT_EQ(game().mainString, "DENY");
    for (auto* t : game().textQus) EXPECT_EQ(t->text, "");
}

// With a stored count of 550 there is no word left to deal, so loading the scene opens the popup
// at once, showing only the caption of the current language.
TEST_F(GameTest, FinishPopupAtTheEndOfTheListInEachLanguage) {
    struct Case {
        const char* prefs;
        const char* shown;
        const char* hidden;
    };
    for (const Case& c :
         {Case{"pref LANG 1\npref WORD_COUNT_ENGLISH 550\n", "EnglishFinish", "HindiFinsh"},
          Case{"pref LANG 0\npref WORD_COUNT_HINDI 550\n", "HindiFinsh", "EnglishFinish"}}) {
        SCOPED_TRACE(c.shown);
        Run(std::string("pref WORD 1\npref TUTO 1\n") + c.prefs + "load Main\nwait 0.7\n" +
            "expect active Finish true\nexpect scale Finish 1 1 1\nexpect active FinishBack "
            "true\n" +
            "expect active " + c.shown + " true\nexpect active " + c.hidden + " false\n" +
            "expect constant CRT_COUNT 550\n");
        EXPECT_EQ(Reported("GAMEOVER", "GAME_TYPE", std::string("CLASSIC")), 1);
        // Both languages run in the same test, so without this the second pass would also count
        // the first one's report.
        reports.clear();
    }
}

TEST_F(GameTest, AMalformedEntryIsSkippedWithoutMovingTheStoredCount) {
    const int k = 3;
    // The entry has to be replaced before the scene loads, because loading deals the word. With 3
    // stored, the deal passes over index 3 and lands on SAVE at index 4.
    Constant::WORDS_ENGLISH[k] = "SOU";
    StartEnglish(k);
    EXPECT_EQ(Constant::CRT_COUNT, k + 1);
    EXPECT_EQ(game().mainString, "SAVE");
    // Solving raises the stored count from 3 to 4, not to 5, so the next deal starts at index 4
    // and shows SAVE again.
    Run("solve\nwait 2.2\nexpect pref WORD_COUNT_ENGLISH 4\nexpect constant CRT_COUNT 4\n");
    EXPECT_EQ(game().mainString, "SAVE");
}

TEST_F(GameTest, AHindiUnitBeginningWithASpaceIsDealtAndMatchedLikeAnyOther) {
    // Semicolons separate the units, and the leading space belongs to the first one. It stays in
    // mainString and in the button's text, and the script quotes that unit to keep the space.
    Constant::WORDS_HINDI[0] = " क;म;ल;ा";
    Run("pref WORD 1\npref TUTO 1\npref LANG 0\nload Main\nframes 2\n");
    EXPECT_EQ(game().mainString, " कमला");
    EXPECT_EQ(game().textAns[ButtonShowing(" क")]->fontSize, 70);
    Run("spell \" क\" म ल ा\nwait 0.3\nexpect text textRewardStar \"+3\"\nwait 0.5\n"
        "expect pref WORD_COUNT_HINDI 1\nexpect pref STAR 3\n");
}

TEST_F(GameTest, AChallengeDealsTheFreshlyShuffledHardListFromItsStart) {
    // A copy, taken before loading shuffles the list in place; the permutation check then shows
    // that no word was lost or added.
    auto before = Constant::WORDS_ENGLISH_HARD;
    StartEnglish(0, 5, "TIME");
    EXPECT_EQ(Constant::CRT_COUNT, 0);
    EXPECT_EQ(game().mainString, Constant::WORDS_ENGLISH_HARD[0]);
    EXPECT_NE(Constant::WORDS_ENGLISH_HARD, before);
    EXPECT_TRUE(
        std::is_permutation(before.begin(), before.end(), Constant::WORDS_ENGLISH_HARD.begin()));
    Run("expect active timeSlider true\nsolve\nwait 2.2\nexpect constant CRT_COUNT 1\n"
        "expect pref WORD_COUNT_ENGLISH 0\n");
    // After the 50th word the finish popup opens instead of a deal.
    std::string word = game().mainString;
    // The word on the buttons was dealt before this change, so it is spelled from the saved
    // mainString. Solving it takes the count from 49 to 50.
    Constant::CRT_COUNT = 49;
    Run("spell " + std::string{word[0], ' ', word[1], ' ', word[2], ' ', word[3]} +
        "\nwait 2.2\nexpect active Finish true\nexpect constant CRT_COUNT 50\n");
}

}  // namespace
