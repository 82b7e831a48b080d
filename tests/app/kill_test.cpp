// A real game process killed at random moments, during first-run creation and during play: the
// record it leaves is always whole (created with every first-run value, or not at all) and every
// word it counted is paid (each word of this script pays 3 stars).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The wall time of one short run to its end (start-up, record creation and one solved word) on
// this machine as loaded as it is now: the kill moments are fractions and multiples of it, so a
// slow or busy machine (a sanitizer build, a parallel suite) still kills during creation and
// during play rather than only before the first frame.
std::chrono::microseconds OneWordRun(const testsupport::OpenFolder& root) {
    const std::string script =
        root.Script("one.script", "set REWARD_DELAY 1000000\nload Main\nframes 2\nsolve\nwait 1\n");
    const fs::path data = root.path() / "calibration";
    fs::create_directory(data);
    const auto start = std::chrono::steady_clock::now();
    Program game({TM_PROGRAM, "--headless", "--script", script, "--data-dir", data.string()});
    EXPECT_EQ(game.Finish().code, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST(KilledGame, LeavesAWholeRecordAndNoCountedWordUnpaid) {
    testsupport::OpenFolder root;
    const std::string script = root.Script("play.script", PlayScript());
    const long long span = std::max<long long>(OneWordRun(root).count(), 1000);
    std::mt19937_64 random(10);

    // Creation: a fresh folder each time, killed within the first moments of the run.
    int created = 0;
    for (int i = 0; i < 25; ++i) {
        const fs::path data = root.path() / ("fresh" + std::to_string(i));
        fs::create_directory(data);
        KillAfter(script, data, std::chrono::microseconds(random() % span));
        SCOPED_TRACE("creation kill " + std::to_string(i));
        CheckRecord(data);
        created += fs::exists(data / os::SqlitePrefStore::kFileName) ? 1 : 0;
    }

    // Play: the game killed at random moments of its play, again and again on one folder (four
    // runs a folder).
    int words = 0, kills = 0, played = 0;
    for (int i = 0; i < 24; ++i) {
        const fs::path data = root.path() / ("played" + std::to_string(i / 4));
        if (i % 4 == 0) {
            fs::create_directory(data);
            words = 0;
        }
        kills +=
            KillAfter(script, data, std::chrono::microseconds(span / 2 + random() % (3 * span)));
        SCOPED_TRACE("play kill " + std::to_string(i));
        int now = CheckRecord(data);
        EXPECT_GE(now, words);  // nothing committed is lost
        if (i % 4 == 3) played += now;
        words = now;
    }
    EXPECT_GE(kills, 12);  // most runs were really killed, not finished
    EXPECT_GT(played, 0);  // and they really played
    EXPECT_GT(created, 0);
}

// The committed value of a key, read with plain SQLite beside the running game; -1 when absent.
long long Committed(const fs::path& db, const char* key) {
    sqlite3* handle = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return value;
}

// The game reads its script from a pipe, so it stops, waiting for the next line, exactly while
// the reward star of a solved word is in flight; killed there, the word must be paid already.
TEST(KilledGame, DuringTheStarsFlightLeavesTheWordPaid) {
    testsupport::OpenFolder root;
    const fs::path pipe = root.path() / "script.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path data = root.path() / "data";
    Program game(
        {TM_PROGRAM, "--headless", "--script", pipe.string(), "--data-dir", data.string()});
    int writer = ::open(pipe.c_str(), O_WRONLY);  // waits for the game to open its script
    ASSERT_GE(writer, 0);
    // The match comes 0.3 s after the fourth tap, the star lands 0.5 s later: the script stops
    // 0.4 s after the tap, in the middle of the flight.
    const std::string lines = "load Main\nframes 2\nsolve\nwait 0.4\n";
    ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const fs::path db = data / os::SqlitePrefStore::kFileName;
    for (int i = 0; i < 2000 && Committed(db, "WORD_COUNT_HINDI") != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(Committed(db, "WORD_COUNT_HINDI"), 1) << "the game never solved its word";
    kill(game.pid(), SIGKILL);
    EXPECT_EQ(game.Finish().code, -SIGKILL);
    ::close(writer);
    EXPECT_EQ(CheckRecord(data), 1);
}

}  // namespace
