// The challenge countdown.

#include "data/constant.h"
#include "tests/game/game_fixture.h"

namespace {

class ChallengeTest : public GameTest {
protected:
    // Solves the word in play by its letters (the hard list is reordered in the challenge).
    void SolveInPlay() {
        std::string spell = "spell";
        for (char c : game().mainString) spell += std::string(" ") + c;
        Run(spell + "\n");
    }
};

TEST_F(ChallengeTest, TheCountdownStartsHalfASecondAfterTheDealTurnsRedAndEndsTheRun) {
    Run("pref BEST 4\n");
    StartEnglish(0, 5, "TIME");
    Run("wait 0.5\nexpect slider timeSlider 1\nwait 4.9\nexpect color ImageFill 1 1 1 1\n"
        "wait 0.1\nframes 1\nexpect color ImageFill 1 0 0 1\n"
        "expect active GameOver false\nwait 4.98\nexpect active GameOver true\n"
        "expect log \"show full 1\"\n");
    EXPECT_EQ(Reported("CHALLENGE_WORD_COUNT", "WORD_COUNT_CHAL", int64_t{0}), 1);
    Run("wait 0.6\nexpect text textScoreCrt \"000\"\nexpect text textScoreBest \"004\"\n"
        "expect scale GameOver 1 1 1\nexpect active GameOverLayer/Blur true\n");
}

TEST_F(ChallengeTest, AWordSolvedWithOneSecondLeftDealsTheNextWithAFullWhiteBar) {
    StartEnglish(0, 5, "TIME");
    Run("wait 9.5\n");
    SolveInPlay();
    // Dealt 1.55 s after the last tap; its countdown starts half a second later.
    Run("wait 0.3\nexpect text textRewardStar \"+3\"\nwait 1.35\nexpect active GameOver false\n"
        "expect constant CRT_COUNT 1\nexpect slider timeSlider 1\nexpect color ImageFill 1 1 1 1\n"
        "wait 0.6\nexpect slider timeSlider 0.98\n");
}

TEST_F(ChallengeTest, AWordCompletedInTimeIsNeverTimedOutDuringItsCheck) {
    StartEnglish(0, 5, "TIME");
    // The countdown starts in frame 32; the fourth unit lands with 0.1 s of it left, and the
    // check, 0.3 s later, pays the word.
    Run("wait 10.4\n");
    SolveInPlay();
    Run("wait 0.5\nexpect active GameOver false\nexpect text textRewardStar \"+3\"\n");
    // The next word's countdown starts 2.05 s after that last tap. A wrong full word placed with
    // 0.1 s left pauses it during the check, which would otherwise have ended the run, and
    // lets it run out afterwards.
    Run("wait 11.4\n");
    std::string word = game().mainString;
    Run(std::string("spell ") + word[1] + " " + word[0] + " " + word[2] + " " + word[3] +
        "\nwait 0.3\nexpect active GameOver false\nwait 0.2\nexpect active GameOver true\n");
}

TEST_F(ChallengeTest, GameOverShowsTheRunsScoreAndTheBestOneNeverFalls) {
    struct Case {
        int best, score;
        const char* crt;
        const char* shown;
        int stored;
    };
    for (const Case& c : {Case{12, 7, "007", "012", 12}, Case{12, 15, "015", "015", 15},
                          Case{0, 1234, "1234", "1234", 1234}}) {
        Run("pref BEST " + std::to_string(c.best) + "\n");
        StartEnglish(0, 5, "TIME");
        game().screen->GameOverScreen(c.score);
        Run(std::string("expect text textScoreCrt \"") + c.crt +
            "\"\nexpect text textScoreBest \"" + c.shown + "\"\nexpect pref BEST " +
            std::to_string(c.stored) + "\n");
    }
}

}  // namespace
