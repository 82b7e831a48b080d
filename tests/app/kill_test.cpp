// A real game process killed at random moments, during first-run creation and during play: the
// record it leaves is always whole (created with every first-run value, or not at all) and every
// word it counted is paid (each word of this script pays 3 stars).

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/prefs.h"
#include "platform/os/sqlite_pref_store.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Program;

// Hindi, the lesson word first: every word solved without a wrong try or a help pays 3. The long
// waits between words spread a run's commits over its time; four runs on a folder stay well
// short of the end of the list.
std::string PlayScript() {
    std::string script = "set REWARD_DELAY 1000000\nload Main\nframes 2\n";
    for (int i = 0; i < 100; ++i) script += "solve\nwait 30\n";
    return script;
}

// Starts the game on `data` and kills it after `delay`; false if it ended by itself first.
bool KillAfter(const std::string& script, const fs::path& data, std::chrono::microseconds delay) {
    Program game({TM_PROGRAM, "--headless", "--script", script, "--data-dir", data.string()});
    std::this_thread::sleep_for(delay);
    kill(game.pid(), SIGKILL);
    testsupport::ProgramRun run = game.Finish();
    EXPECT_TRUE(run.code == -SIGKILL || run.code == 0) << run.code << ": " << run.output;
    return run.code == -SIGKILL;
}

// Checks the record in `data`: whole, and every counted word paid. Returns the words counted.
int CheckRecord(const fs::path& data) {
    auto store = os::SqlitePrefStore::Open(data);
    if (!store->HasKey("WORD")) {
        for (const char* key : {"STAR", "LANG", "TUTO", "WORD_COUNT_HINDI"})
            EXPECT_FALSE(store->HasKey(key)) << key << " stored before the creation mark";
        return 0;
    }
    for (const char* key : {"WORD", "MUSIC", "VIBRATE", "STAR", "WORD_COUNT_ENGLISH",
                            "WORD_COUNT_HINDI", "LANG", "TUTO", "L_SEL", "BEST", "BG"})
        EXPECT_TRUE(store->HasKey(key)) << key << " missing from a created record";
    const int words = store->GetInt("WORD_COUNT_HINDI");
    EXPECT_EQ(store->GetInt("STAR"), 5 + 3 * words) << words << " words counted";
    return words;
}

TEST(KilledGame, LeavesAWholeRecordAndNoCountedWordUnpaid) {
    testsupport::OpenFolder root;
    const std::string script = root.Script("play.script", PlayScript());
    std::mt19937 random(10);

    // Creation: a fresh folder each time, killed within the first moments of the run.
    int created = 0;
    for (int i = 0; i < 25; ++i) {
        const fs::path data = root.path() / ("fresh" + std::to_string(i));
        fs::create_directory(data);
        KillAfter(script, data, std::chrono::microseconds(random() % 40000));
        SCOPED_TRACE("creation kill " + std::to_string(i));
        CheckRecord(data);
        created += fs::exists(data / os::SqlitePrefStore::kFileName) ? 1 : 0;
    }

    // Play: the game killed at random moments of its play, again and again on one folder (four
    // runs a folder).
    int words = 0, kills = 0;
    for (int i = 0; i < 24; ++i) {
        const fs::path data = root.path() / ("played" + std::to_string(i / 4));
        if (i % 4 == 0) {
            fs::create_directory(data);
            words = 0;
        }
        kills += KillAfter(script, data, std::chrono::microseconds(5000 + random() % 200000));
        SCOPED_TRACE("play kill " + std::to_string(i));
        int now = CheckRecord(data);
        EXPECT_GE(now, words);  // nothing committed is lost
        words = now;
    }
    EXPECT_GE(kills, 12);  // most runs were really killed, not finished
    EXPECT_GT(words, 0);   // and they really played
    EXPECT_GT(created, 0);
}

}  // namespace
