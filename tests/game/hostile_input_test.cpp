// Input that used to crash the game screen or read past the word list: presses that arrive
// before the puzzle's first frame, and stored word positions at or past the end of the list.

#include <sstream>
#include <string>

#include "data/constant.h"
#include "tests/game/game_fixture.h"

namespace {

TEST_F(GameTest, HelpPressesBeforeThePuzzlesFirstFrameOnlyTap) {
    for (const char* help : {"ButtonHint", "ButtonShuffle"}) {
        SCOPED_TRACE(help);
        // The scene is built at the end of the first frame; the press lands in the next one,
        // before the puzzle has started.
        Run(std::string("pref WORD 1\npref LANG 1\npref TUTO 1\npref STAR 5\nload Main\nframes 1\n"
                        "tap ") +
            help + "\nframes 2\nexpect pref STAR 5\nexpect text textQus0 \"\"\n");
        EXPECT_EQ(game().starReward, 3);
        EXPECT_TRUE(game().FRESH_WORD);
        Run("solve\nwait 0.3\nexpect text textRewardStar \"+3\"\n");
    }
}

TEST_F(GameTest, AStoredPositionAtOrPastTheEndShowsTheFinishAndNothingReadsPastTheList) {
    struct Case {
        const char* lang;
        const char* key;
        const char* count;
    };
    const Case cases[] = {
        {"1", "WORD_COUNT_ENGLISH", "550"},  // one past the last English entry
        {"0", "WORD_COUNT_HINDI", "550"},    // the 551st Hindi entry is never dealt
        {"1", "WORD_COUNT_ENGLISH", "100000"},
        {"0", "WORD_COUNT_HINDI", "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.count);
        Run(std::string("pref WORD 1\npref TUTO 1\npref LANG ") + c.lang + "\npref " + c.key + " " +
            c.count + "\nload Main\nframes 2\nexpect active Finish true\n");
        // A script cannot solve what is not in play: a clear error, no crash.
        std::istringstream script("solve\n");
        std::ostringstream out, err;
        EXPECT_EQ(runner->Run(script, out, err), 2);
        EXPECT_NE(err.str().find("ERROR line 1: no word is in play"), std::string::npos)
            << err.str();
        // The helps, reached directly, find four empty units instead of reading past the list.
        EXPECT_EQ(game().UnitsInPlay().size(), 4u);
        EXPECT_FALSE(tilemoor::WordGameManager::WordInPlay());
        game().HintLogic();
        Run("wait 0.5\nexpect active Finish true\n");
    }
}

// `set` takes each field's own range: a value outside it is an ERROR line and changes nothing,
// so no later arithmetic of the game (the reward's countdown) can overflow.
TEST_F(GameTest, SetTakesOnlyTheValuesAFieldCanHold) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"set REWARD_DELAY -2147483648", "REWARD_DELAY is an integer from 0 to 2147483647"},
        {"set REWARD_DELAY -1", "REWARD_DELAY is an integer from 0"},
        {"set CHAL_COST -5", "CHAL_COST is an integer from 0"},
        {"set SHUFFLE_RATE -2147483648", "SHUFFLE_RATE is an integer from 0"},
        {"set CRT_COUNT 2147483647", "CRT_COUNT is an integer from -1 to 551"},
        {"set CRT_COUNT -2", "CRT_COUNT is an integer from -1"},
        {"set REMOTE_REWARD_DELAY 100001", "REMOTE_REWARD_DELAY is an integer from 0 to 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int32_t before = tilemoor::Constant::REWARD_DELAY;
        std::istringstream script(std::string(c.line) + "\n");
        std::ostringstream out, err;
        EXPECT_EQ(runner->Run(script, out, err), 2);
        EXPECT_NE(err.str().find(std::string("ERROR line 1: ") + c.says), std::string::npos)
            << err.str();
        EXPECT_EQ(tilemoor::Constant::REWARD_DELAY, before);
    }
    // The edges of the range are taken, and the reward still comes after a word at 0.
    StartEnglish();
    Run("set REWARD_DELAY 0\nsolve\nwait 2.2\nexpect active Reward true\n");
}

}  // namespace
