// Hints and shuffles, including the cases where hinted units were kept through a wrong try.

#include <algorithm>
#include <string>
#include <vector>

#include "data/constant.h"
#include "platform/engine/world.h"
#include "puzzle/word_game_manager.h"
#include "tests/game/game_fixture.h"

using tilemoor::TileInfo;

namespace {

bool HintMarked(engine::GameObject& o) { return o.GetComponent<TileInfo>()->IsHintUse; }

TEST_F(GameTest, AHintPlacesTheNextUnitInGreenAndPulsesItsSlot) {
    StartEnglish();
    Run("spell W O\ntap ButtonHint\nexpect text textQus2 \"R\"\nexpect color textQus2 0 1 0 1\n"
        "wait 0.1\nexpect scale tileQus2 0.8 0.8 0.8\n");
    EXPECT_TRUE(game().FLAG_HINT);
    EXPECT_FALSE(game().FRESH_WORD);
    Run("tap ButtonHint\nexpect text textQus3 \"\"\nwait 0.2\nexpect scale tileQus2 1 1 1\n");
    EXPECT_FALSE(game().FLAG_HINT);
    // A hint that fills the last slot starts the check at once.
    Run("tap ButtonHint\nexpect text textQus3 \"D\"\nexpect active maskMain true\nwait 0.3\n"
        "expect text textRewardStar \"+2\"\n");
}

TEST_F(GameTest, HintedUnitsStayThroughAWrongTryAndTheNextHintFillsTheFirstEmptySlot) {
    StartEnglish();
    Run("tap ButtonHint\nwait 0.4\nspell R O D\nwait 0.3\n");
    const int w = ButtonShowing("W");
    Run("expect text textQus0 \"W\"\nexpect color textQus0 0 1 0 1\nexpect text textQus1 \"\"\n"
        "expect active buttonMask" +
        std::to_string(w) + " true\n");
    EXPECT_FALSE(Pressable(w));
    EXPECT_EQ(game().WORD_COUNT, 1);
    Run("tap ButtonHint\nwait 0.4\nexpect text textQus1 \"O\"\nexpect color textQus1 0 1 0 1\n"
        "spell R D\nwait 0.3\nexpect text textRewardStar \"+1\"\n");
}

TEST_F(GameTest, AfterAShuffleTheHintMarkFollowsItsUnitToItsNewButton) {
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        StartEnglish(0, 10);
        Run("seed " + std::to_string(seed) +
            "\ntap ButtonHint\nwait 0.4\ntap ButtonShuffle\nwait 0.7\n");
        const int w = ButtonShowing("W");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(HintMarked(game().buttonAns[i]->gameObject()), i == w) << i;
            EXPECT_EQ(Pressable(i), i != w) << i;
        }
        // A wrong try now keeps exactly the button that carries the hinted unit locked.
        Run("spell D R O\nwait 0.3\nexpect text textQus0 \"W\"\n");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Pressable(i), i != w) << i;
    }
}

TEST_F(GameTest, AShuffleRedealsForItsPriceAndKeepsPlacedUnitsMasked) {
    StartEnglish(0, 4);
    Run("spell W\ntap ButtonShuffle\nexpect pref STAR 3\nexpect text textTotalStar \"003\"\n"
        "wait 0.3\nexpect position buttonAns2 0 0\nexpect rotation buttonAns2 -150\nwait 0.3\n"
        "expect position buttonAns2 125 0\nexpect rotation buttonAns2 0\n");
    EXPECT_FALSE(game().FLAG_SHUFFLE);
    const int w = ButtonShowing("W");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pressable(i), i != w) << i;
    Run("expect text textQus0 \"W\"\nspell O R D\nwait 0.3\nexpect text textRewardStar \"+2\"\n");
}

TEST_F(GameTest, HintAndShuffleAreCoveredWhileAWordIsCheckedAndTheBackButtonIsNot) {
    StartEnglish();
    Run("solve\n");
    auto hitOf = [&](const char* name) {
        engine::GameObject& o = *world->FindAll(name).front();
        return world->HitTest(o.CanvasRect().Center())->name;
    };
    EXPECT_EQ(hitOf("ButtonHint"), "maskMain");
    EXPECT_EQ(hitOf("ButtonShuffle"), "maskMain");
    EXPECT_EQ(hitOf("TopBar/BtnBack"), "BtnBack");
    // A hint asked for with every slot full does nothing at all.
    game().HintLogic();
    EXPECT_FALSE(game().FLAG_HINT);
    EXPECT_EQ(game().starReward, 3);
}

// The three ways a help used to leave a word that taps could not finish.
TEST_F(GameTest, AHintDuringTheFirstHalfOfAShuffleMarksTheButtonThatCarriesItsUnitAfterwards) {
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        StartEnglish(0, 10);
        Run("seed " + std::to_string(seed) + "\ntap ButtonShuffle\nwait 0.1\ntap ButtonHint\n" +
            "wait 0.7\nexpect text textQus0 \"W\"\n");
        const int w = ButtonShowing("W");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(HintMarked(game().buttonAns[i]->gameObject()), i == w) << i;
            EXPECT_EQ(Pressable(i), i != w) << i;
        }
        // A wrong try keeps the hinted unit, and the rest is still spelled by taps.
        Run("spell D R O\nwait 0.3\nspell O R D\nwait 0.3\nexpect text textRewardStar \"+1\"\n");
    }
}

// POOR with one copy of its repeated O placed, and with both: after the shuffle exactly one
// button per placed unit stays masked, the open buttons carry the rest of the word, and taps
// finish it.
TEST_F(GameTest, AShuffleMasksOnlyAsManyButtonsOfARepeatedUnitAsCopiesArePlaced) {
    const struct {
        std::vector<std::string> placed, rest;
    } cases[] = {{{"P", "O"}, {"O", "R"}}, {{"P", "O", "O"}, {"R"}}};
    for (const auto& c : cases) {
        for (int seed = 1; seed <= 6; ++seed) {
            std::string placed, rest;
            for (const auto& u : c.placed) placed += " " + u;
            for (const auto& u : c.rest) rest += " " + u;
            SCOPED_TRACE("placed" + placed + ", seed " + std::to_string(seed));
            StartEnglish(7, 10);  // POOR
            Run("seed " + std::to_string(seed) + "\nspell" + placed +
                "\ntap ButtonShuffle\nwait 0.7\n");
            std::vector<std::string> open;
            for (int i = 0; i < 4; ++i)
                if (Pressable(i)) open.push_back(game().textAns[i]->text);
            std::sort(open.begin(), open.end());
            EXPECT_EQ(open, c.rest);
            Run("spell" + rest + "\nwait 0.3\nexpect text textRewardStar \"+2\"\n");
        }
    }
}

TEST_F(GameTest, AUnitTappedDuringAHintIsKeptWithItsButtonMasked) {
    StartEnglish();
    Run("tap ButtonHint\nspell O\nexpect color textQus1 0 1 0 1\nwait 0.4\n"
        "spell D R\nwait 0.3\nexpect text textQus0 \"W\"\nexpect text textQus1 \"O\"\n"
        "expect text textQus2 \"\"\n");
    const int o = ButtonShowing("O");
    EXPECT_FALSE(Pressable(o));
    Run("expect active buttonMask" + std::to_string(o) + " true\n");
    EXPECT_EQ(game().WORD_COUNT, 2);
    Run("spell R D\nwait 0.3\nexpect text textRewardStar \"+1\"\n");
}

}  // namespace
