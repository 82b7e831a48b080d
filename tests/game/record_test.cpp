// The player record kept whole: creation and a solved word's payment each land in one commit,
// leaving the screen during the star's flight loses nothing, and hostile stored numbers neither
// overflow nor deal the same word forever.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/constant.h"
#include "platform/engine/prefs.h"
#include "record/user_record.h"
#include "tests/game/game_fixture.h"

namespace {

using engine::PrefWrite;
using tilemoor::UserRecord;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A memory store that remembers each commit: one per SetInt, one per SetInts.
class CommitLog final : public engine::PrefStore {
public:
    int32_t GetInt(const std::string& key) const override { return values_.GetInt(key); }
    bool HasKey(const std::string& key) const override { return values_.HasKey(key); }
    void SetInt(const std::string& key, int32_t value) override { SetInts({{key, value}}); }
    void SetInts(const std::vector<PrefWrite>& writes) override {
        values_.SetInts(writes);
        std::vector<std::string> keys;
        for (const PrefWrite& w : writes) keys.push_back(w.key);
        commits.push_back(keys);
    }
    std::vector<std::vector<std::string>> commits;

private:
    engine::MemoryPrefStore values_;
};

class RecordTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        host->SetPrefs(&log);
    }
    CommitLog log;
};

TEST_F(RecordTest, CreationWritesEveryFirstRunValueInOneCommit) {
    Run("load Main\nframes 2\n");
    ASSERT_FALSE(log.commits.empty());
    const std::vector<std::string> expected = {
        "WORD", "MUSIC", "VIBRATE", "STAR", "WORD_COUNT_ENGLISH", "WORD_COUNT_HINDI", "LANG",
        "TUTO", "L_SEL", "BEST",    "BG"};
    EXPECT_EQ(log.commits.front(), expected);
    Run("expect pref WORD 1\nexpect pref STAR 5\nexpect text textTotalStar \"005\"\n");
    // A second scene finds the mark and writes nothing more.
    size_t before = log.commits.size();
    Run("load Main\nframes 2\n");
    EXPECT_EQ(log.commits.size(), before);
}

TEST_F(RecordTest, ASolvedWordIsCountedAndPaidInOneCommitBeforeItsStarFlies) {
    struct Case {
        const char* mode;
        std::vector<std::string> paid;  // the keys of the payment's commit
        int count;                      // stored English count afterwards
    };
    const Case cases[] = {
        {"CLASSIC", {"WORD_COUNT_ENGLISH", "STAR"}, 4},
        {"TIME", {"STAR"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StartEnglish(3, 5, c.mode);
        size_t before = log.commits.size();
        Run("solve\nwait 0.3\n");  // matched: the star sets off now
        ASSERT_EQ(log.commits.size(), before + 1);
        EXPECT_EQ(log.commits.back(), c.paid);
        // The balance on screen counts up only when the star lands.
        Run("expect pref STAR 8\nexpect pref WORD_COUNT_ENGLISH " + std::to_string(c.count) +
            "\nexpect text textTotalStar \"005\"\nexpect active rewardStar true\nwait 0.5\n"
            "expect text textTotalStar \"008\"\nexpect pref STAR 8\n");
        EXPECT_EQ(log.commits.size(), before + 1);  // the landing stores nothing more
    }
}

TEST_F(RecordTest, LeavingDuringTheStarsFlightKeepsTheWordPaid) {
    // The back button and key cancel every tween, the star's flight included; a scene load
    // drops it with its scene.
    for (const char* leave : {"tap TopBar/BtnBack\n", "key back\n", "load Main\nframes 1\n"}) {
        SCOPED_TRACE(leave);
        StartEnglish(0, 5);
        Run(std::string("solve\nwait 0.5\n") + leave +
            "frames 2\nexpect pref STAR 8\nexpect pref WORD_COUNT_ENGLISH 1\n"
            "load Main\nframes 2\nexpect text textTotalStar \"008\"\n");
        EXPECT_EQ(game().mainString, "DENY");
    }
}

TEST_F(RecordTest, StarsAndCountsSaturateAndANegativeCountReadsAsTheFirstWord) {
    // A full balance stays full when a word pays.
    StartEnglish(0, kMax);
    Run("solve\nwait 0.3\nexpect pref STAR " + std::to_string(kMax) + "\n");
    // An empty-most balance stays at the bottom when a shuffle is paid anyway.
    StartEnglish(0, kMin);
    game().ShuffleLogic();
    Run("expect pref STAR " + std::to_string(kMin) + "\n");
    // A negative count deals the first word, and solving it stores 1, not -3.
    StartEnglish(-4, 5);
    EXPECT_EQ(game().mainString, "WORD");
    EXPECT_EQ(UserRecord::GetWordCount(), 0);
    Run("solve\nwait 0.3\nexpect pref WORD_COUNT_ENGLISH 1\nwait 2\n");
    EXPECT_EQ(game().mainString, "DENY");
    // The largest count is past the end of the list: the finish popup, and no count overflows.
    StartEnglish(kMax, 5);
    Run("expect active Finish true\n");
    EXPECT_EQ(UserRecord::Plus(kMax, 1), kMax);
    EXPECT_EQ(UserRecord::Plus(kMin, -1), kMin);
    EXPECT_EQ(UserRecord::Plus(2, -5), -3);
}

}  // namespace
