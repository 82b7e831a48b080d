// The SQLite preference store: values committed before SetInt returns, surviving a killed
// process, damaged files moved aside, and unusable folders falling back to memory.

#include "platform/os/sqlite_pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "os_test_util.h"
#include "tests/support/small_disk.h"

namespace {

using os::SqlitePrefStore;
using ostest::LogCapture;
using ostest::TempDir;

// A running pref_probe with its standard output on a pipe.
struct Probe {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Probe StartProbe(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        std::string program = TM_PREF_PROBE;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    return {pid, fdopen(fds[0], "r")};
}

// Runs pref_probe to its end and returns what it printed.
std::string RunProbe(const std::vector<std::string>& args) {
    Probe probe = StartProbe(args);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, probe.out) != nullptr) output += buffer;
    std::fclose(probe.out);
    int status = 0;
    waitpid(probe.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "probe failed";
    return output;
}

// The files in `dir` whose names start with "prefs.sqlite3.damaged-" (without their -wal).
std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("prefs.sqlite3.damaged-", 0) == 0 &&
            name.find("-wal") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Runs SQL on a database file with plain SQLite, to build files this store did not write.
void MakeDatabase(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SqlitePrefStore, EveryWriteIsCommittedWhenSetIntReturns) {
    TempDir dir;
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store->Persistent());
    const std::string file = store->File().string();
    struct Case {
        std::string key;
        int32_t value;
    };
    const Case cases[] = {
        {"STAR", 5},
        {"STAR", 42},  // an overwrite
        {"BEST", std::numeric_limits<int32_t>::max()},
        {"LANG", std::numeric_limits<int32_t>::min()},
        {"x'); DROP TABLE prefs; --", -7},
        {"हिंदी key with spaces", 3},
    };
    for (const Case& c : cases) {
        store->SetInt(c.key, c.value);
        // The store stays open: the other process sees the committed WAL, not a closed file.
        EXPECT_EQ(RunProbe({"read", file, c.key}), std::to_string(c.value) + "\n") << c.key;
        EXPECT_EQ(store->GetInt(c.key), c.value);
    }
    EXPECT_EQ(RunProbe({"read", file, "NEVER_WRITTEN"}), "missing\n");
}

TEST(SqlitePrefStore, ABatchIsCommittedWholeOrNotAtAll) {
    TempDir dir;
    LogCapture log;
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store->Persistent());
    const std::string file = store->File().string();
    store->SetInts({{"WORD_COUNT_ENGLISH", 4}, {"STAR", 8}, {"STAR", 9}});
    EXPECT_EQ(RunProbe({"read", file, "WORD_COUNT_ENGLISH"}), "4\n");
    EXPECT_EQ(RunProbe({"read", file, "STAR"}), "9\n");  // the later write of a key wins
    EXPECT_TRUE(log.Errors().empty());

    // A write the database refuses in the middle of a batch: nothing of the batch is stored.
    MakeDatabase(store->File(),
                 "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'REFUSED' "
                 "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    store->SetInts({{"STAR", 12}, {"REFUSED", 1}, {"BEST", 3}});
    EXPECT_EQ(RunProbe({"read", file, "STAR"}), "9\n");
    EXPECT_EQ(RunProbe({"read", file, "BEST"}), "missing\n");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("none of them was stored"), std::string::npos);
    EXPECT_EQ(store->GetInt("STAR"), 12);  // play goes on with the values in memory
    // The store is usable afterwards: the next commit lands.
    store->SetInts({{"BEST", 5}});
    EXPECT_EQ(RunProbe({"read", file, "BEST"}), "5\n");
}

TEST(SqlitePrefStore, ReopenedStoreReadsEveryValueAndMissingKeysReadZero) {
    TempDir dir;
    LogCapture log;
    {
        auto store = SqlitePrefStore::Open(dir.path());
        store->SetInt("WORD", 1);
        store->SetInt("STAR", 5);
        store->SetInt("STAR", 11);
        store->SetInt("BG", 0);
    }
    auto store = SqlitePrefStore::Open(dir.path());
    EXPECT_EQ(store->GetInt("WORD"), 1);
    EXPECT_EQ(store->GetInt("STAR"), 11);
    EXPECT_TRUE(store->HasKey("BG"));
    EXPECT_EQ(store->GetInt("BG"), 0);
    EXPECT_FALSE(store->HasKey("TUTO"));
    EXPECT_EQ(store->GetInt("TUTO"), 0);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(DamagedCopies(dir.path()).empty());
}

TEST(SqlitePrefStore, KilledProcessLosesNoWriteThatReturned) {
    TempDir dir;
    const int total = 400;
    const int killAfter = 25;
    Probe probe = StartProbe({"write", dir.path().string(), std::to_string(total)});
    ASSERT_NE(probe.out, nullptr);
    int last = -1;
    char line[64];
    while (last < killAfter && std::fgets(line, sizeof line, probe.out) != nullptr) {
        last = std::atoi(line);
    }
    kill(probe.pid, SIGKILL);
    int status = 0;
    waitpid(probe.pid, &status, 0);
    std::fclose(probe.out);
    ASSERT_EQ(last, killAfter);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = SqlitePrefStore::Open(dir.path());
    for (int i = 0; i <= killAfter; ++i) {
        std::string key = "K" + std::to_string(i);
        EXPECT_TRUE(store->HasKey(key)) << key;
        EXPECT_EQ(store->GetInt(key), i * 7 - 3) << key;
    }
}

TEST(SqlitePrefStore, DamagedDatabaseIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir, const std::filesystem::path& file)>
            damage;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::filesystem::path&, const std::filesystem::path& file) {
             ostest::WriteFile(file, std::string(8192, 'x'));
         }},
        {"corrupt page",
         [](const std::filesystem::path& dir, const std::filesystem::path& file) {
             SqlitePrefStore::Open(dir)->SetInt("KEY1", 1);
             MakeDatabase(file,
                          "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 3000) INSERT INTO prefs SELECT 'KEY' || i, i FROM n;");
             std::string bytes = ostest::ReadFile(file);
             ASSERT_GT(bytes.size(), 4u * 4096u);
             for (size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xa5);
             ostest::WriteFile(file, bytes);
         }},
        {"another program's database",
         [](const std::filesystem::path&, const std::filesystem::path& file) {
             MakeDatabase(file, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('hi');");
         }},
        {"a prefs table without a value column",
         [](const std::filesystem::path&, const std::filesystem::path& file) {
             MakeDatabase(file,
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY, amount); "
                          "INSERT INTO prefs VALUES('STAR', 5); PRAGMA user_version = 1;");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path file = dir.path() / SqlitePrefStore::kFileName;
        c.damage(dir.path(), file);
        const std::string original = ostest::ReadFile(file);

        LogCapture log;
        auto store = SqlitePrefStore::Open(dir.path());

        std::vector<std::filesystem::path> copies = DamagedCopies(dir.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ostest::ReadFile(copies[0]), original);
        std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos) << errors[0];

        ASSERT_TRUE(store->Persistent());
        EXPECT_FALSE(store->HasKey("STAR"));
        EXPECT_FALSE(store->HasKey("KEY1"));
        store->SetInt("STAR", 9);
        store.reset();
        EXPECT_EQ(SqlitePrefStore::Open(dir.path())->GetInt("STAR"), 9);
        EXPECT_EQ(DamagedCopies(dir.path()).size(), 1u);
    }
}

// Reads one value of a database file with plain SQLite ("missing" when there is no such row).
std::string ReadValue(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string value = "missing";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            value = text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

TEST(SqlitePrefStore, UnreadableRowsAreSetAsideAndEveryOtherValueIsKept) {
    struct Case {
        const char* name;
        const char* row;  // the unreadable row, as SQL values
        const char* key;  // how the error line names it
    };
    const Case cases[] = {
        {"text where a number belongs", "('STAR', 'lots')", "\"STAR\""},
        {"a number beyond 32 bits", "('STAR', 4294967296)", "\"STAR\""},
        {"a fraction", "('STAR', 2.5)", "\"STAR\""},
        {"a key that is not text", "(x'00ff', 3)", "(a key that is not text)"},
        {"a key with a line break", "('ST' || char(10) || 'AR', 'x')", "\"ST\\x0aAR\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path file = dir.path() / SqlitePrefStore::kFileName;
        MakeDatabase(file, (std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY, value); "
                                        "INSERT INTO prefs VALUES('WORD', 1), ('BEST', 12), ") +
                            c.row + "; PRAGMA user_version = 1;")
                               .c_str());
        LogCapture log;
        auto store = SqlitePrefStore::Open(dir.path());
        ASSERT_TRUE(store->Persistent());
        EXPECT_TRUE(DamagedCopies(dir.path()).empty());
        EXPECT_EQ(store->GetInt("WORD"), 1);
        EXPECT_EQ(store->GetInt("BEST"), 12);
        EXPECT_FALSE(store->HasKey("STAR"));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(c.key), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("prefs_set_aside"), std::string::npos) << log.Errors()[0];
        // The unreadable value is kept aside, out of the way of new writes.
        EXPECT_EQ(ReadValue(file, "SELECT count(*) FROM prefs_set_aside"), "1");
        store->SetInt("STAR", 6);
        store.reset();
        LogCapture quiet;
        auto again = SqlitePrefStore::Open(dir.path());
        EXPECT_EQ(again->GetInt("STAR"), 6);
        EXPECT_EQ(again->GetInt("BEST"), 12);
        EXPECT_TRUE(quiet.Errors().empty());
    }
}

TEST(SqlitePrefStore, ANewerGamesRecordIsReadAndNeverWritten) {
    struct Case {
        const char* name;
        const char* sql;
        int star;  // what STAR reads
    };
    const Case cases[] = {
        {"a newer schema with our table",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER, synced INTEGER); "
         "INSERT INTO prefs VALUES('STAR', 40, 1), ('WORD', 1, 0); CREATE TABLE extra(x); "
         "PRAGMA user_version = 7;",
         40},
        {"a newer schema whose number has ten digits",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER); "
         "INSERT INTO prefs VALUES('STAR', 40); PRAGMA user_version = 2147483647;",
         40},
        {"a newer schema without it",
         "CREATE TABLE record(name, amount); INSERT INTO record VALUES('STAR', 40); "
         "PRAGMA user_version = 9;",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path file = dir.path() / SqlitePrefStore::kFileName;
        MakeDatabase(file, c.sql);
        const std::string original = ostest::ReadFile(file);
        LogCapture log;
        auto store = SqlitePrefStore::Open(dir.path());
        EXPECT_FALSE(store->Persistent());
        EXPECT_EQ(store->GetInt("STAR"), c.star);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("newer version"), std::string::npos) << log.Errors()[0];
        store->SetInt("STAR", 3);
        store->SetInts({{"BEST", 2}});
        EXPECT_EQ(store->GetInt("STAR"), 3);
        store.reset();
        EXPECT_EQ(ostest::ReadFile(file), original);
        EXPECT_TRUE(DamagedCopies(dir.path()).empty());
        EXPECT_EQ(log.Errors().size(), 1u);  // said once
    }
}

TEST(SqlitePrefStore, APrefsTableWithoutItsKeyIsReadAndLeftAsItIs) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / SqlitePrefStore::kFileName;
    MakeDatabase(file,
                 "CREATE TABLE prefs(key TEXT, value INTEGER); "
                 "INSERT INTO prefs VALUES('WORD_COUNT_ENGLISH', 40), ('STAR', 'many'); "
                 "PRAGMA user_version = 1;");
    const std::string original = ostest::ReadFile(file);
    LogCapture log;
    auto store = SqlitePrefStore::Open(dir.path());
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(store->OpenProblem(), engine::SaveProblem::ReadOnly);
    EXPECT_EQ(store->GetInt("WORD_COUNT_ENGLISH"), 40) << "the player's progress plays on";
    store->SetInt("WORD_COUNT_ENGLISH", 41);
    store.reset();
    EXPECT_EQ(ostest::ReadFile(file), original) << "nothing changed, not even the unreadable row";
    EXPECT_TRUE(DamagedCopies(dir.path()).empty());
    std::string said;
    for (const std::string& line : log.Errors()) said += line + "\n";
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
}

// A disk that fills during play and is freed again: commits fail without a change to the file,
// the game plays on in memory, and the first commit that succeeds stores everything owed.
TEST(SqlitePrefStore, ADiskThatFillsAndFreesLosesNothingOwed) {
    testsupport::SmallDisk disk;
    if (!disk.Available()) GTEST_SKIP() << disk.WhyUnavailable();
    LogCapture log;
    auto store = SqlitePrefStore::Open(disk.path());
    ASSERT_TRUE(store->Persistent());
    const std::string file = store->File().string();
    store->SetInts({{"WORD_COUNT_ENGLISH", 3}, {"STAR", 5}});
    EXPECT_TRUE(log.Errors().empty());

    disk.Fill();
    store->SetInts({{"WORD_COUNT_ENGLISH", 4}, {"STAR", 7}});
    store->SetInt("BEST", 9);
    EXPECT_EQ(store->Health().problem, engine::SaveProblem::NoSpace);
    EXPECT_EQ(store->Health().failedCommits, 2u);
    EXPECT_EQ(store->GetInt("STAR"), 7) << "play goes on with the values in memory";
    EXPECT_EQ(RunProbe({"read", file, "STAR"}), "5\n");
    ASSERT_EQ(log.Errors().size(), 1u) << "one line for a run of failures";
    EXPECT_NE(log.Errors()[0].find("full"), std::string::npos) << log.Errors()[0];

    disk.Free();
    store->SetInt("BG", 2);
    EXPECT_EQ(store->Health().problem, engine::SaveProblem::None);
    for (auto [key, value] :
         {std::pair{"WORD_COUNT_ENGLISH", "4\n"}, {"STAR", "7\n"}, {"BEST", "9\n"}, {"BG", "2\n"}})
        EXPECT_EQ(RunProbe({"read", file, key}), value) << key;
    bool saidAgain = false;
    for (const auto& line : log.lines())
        saidAgain |= line.text.find("saved again") != std::string::npos;
    EXPECT_TRUE(saidAgain);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// A data folder removed while the game runs is made again at the next commit, with every value
// of the run; while it cannot be made (a file in its place), the values wait in memory.
TEST(SqlitePrefStore, ADataFolderRemovedWhileTheGameRunsIsMadeAgainWithEveryValue) {
    TempDir root;
    const std::filesystem::path dataDir = root.path() / "data";
    LogCapture log;
    auto store = SqlitePrefStore::Open(dataDir);
    ASSERT_TRUE(store->Persistent());
    const std::string file = store->File().string();
    store->SetInts({{"WORD_COUNT_ENGLISH", 3}, {"STAR", 5}});

    std::filesystem::remove_all(dataDir);
    ostest::WriteFile(dataDir, "not a folder");
    store->SetInt("STAR", 6);
    store->SetInt("BEST", 2);
    EXPECT_EQ(store->Health().problem, engine::SaveProblem::Failed);
    EXPECT_EQ(store->Health().failedCommits, 2u);
    EXPECT_EQ(log.Errors().size(), 1u) << "one line while it cannot be made";

    std::filesystem::remove(dataDir);
    store->SetInt("BG", 1);
    EXPECT_EQ(store->Health().problem, engine::SaveProblem::None);
    for (auto [key, value] :
         {std::pair{"WORD_COUNT_ENGLISH", "3\n"}, {"STAR", "6\n"}, {"BEST", "2\n"}, {"BG", "1\n"}})
        EXPECT_EQ(RunProbe({"read", file, key}), value) << key;

    // Removed again, with nothing in its way: the very next commit makes it again.
    std::filesystem::remove_all(dataDir);
    store->SetInt("STAR", 7);
    EXPECT_EQ(store->Health().problem, engine::SaveProblem::None);
    EXPECT_EQ(RunProbe({"read", file, "WORD_COUNT_ENGLISH"}), "3\n");
    EXPECT_EQ(RunProbe({"read", file, "STAR"}), "7\n");
    EXPECT_EQ(log.Errors().size(), 3u) << "each removal is said";
}

// A record on a disk that is already full at start is read and played on; the store says the
// disk is full, not that the file is read-only.
TEST(SqlitePrefStore, ARecordOnAFullDiskAtStartNamesTheFullDisk) {
    testsupport::SmallDisk disk;
    if (!disk.Available()) GTEST_SKIP() << disk.WhyUnavailable();
    SqlitePrefStore::Open(disk.path())->SetInt("STAR", 40);
    disk.Fill();
    LogCapture log;
    auto store = SqlitePrefStore::Open(disk.path());
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(store->OpenProblem(), engine::SaveProblem::NoSpace);
    EXPECT_EQ(store->GetInt("STAR"), 40);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("the disk is full"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(log.Errors()[0].find("read-only"), std::string::npos) << log.Errors()[0];
}

// The journal mode a database file is in, read with plain SQLite without writing to it.
std::string JournalModeOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string mode = "unopened";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return mode;
}

// A record the store makes starts with the new record's values, committed with its schema,
// wherever it makes one: no file, an empty file, a damaged file set aside, and after a start
// that ended while making one. Nothing of the making is left beside it, the file is already in
// WAL mode, and the store writes on.
TEST(SqlitePrefStore, ANewRecordStartsWholeWithItsFirstValues) {
    const std::vector<engine::PrefWrite> first = {
        {"WORD", 1}, {"STAR", 5}, {"BEST", 0}, {"STAR", 6}};
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir)> before;
        size_t errors;  // lines the opening says
    };
    const Case cases[] = {
        {"no file", [](const std::filesystem::path&) {}, 0},
        {"an empty file",
         [](const std::filesystem::path& dir) {
             ostest::WriteFile(dir / SqlitePrefStore::kFileName, "");
         },
         0},
        {"a damaged file",
         [](const std::filesystem::path& dir) {
             ostest::WriteFile(dir / SqlitePrefStore::kFileName, std::string(8192, 'x'));
         },
         1},
        {"what a start left that ended while making one",
         [](const std::filesystem::path& dir) {
             ostest::WriteFile(dir / "prefs.sqlite3.new", std::string(8192, 'x'));
             ostest::WriteFile(dir / "prefs.sqlite3.new-journal", "half a journal");
             ostest::WriteFile(dir / "prefs.sqlite3.new-wal", "half a log");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.before(dir.path());
        LogCapture log;
        auto store = SqlitePrefStore::Open(dir.path(), first);
        ASSERT_TRUE(store->Persistent());
        EXPECT_EQ(log.Errors().size(), c.errors);
        const std::string file = store->File().string();
        EXPECT_EQ(store->GetInt("STAR"), 6) << "the later write of a key wins";
        EXPECT_EQ(store->GetInt("WORD"), 1);
        EXPECT_TRUE(store->HasKey("BEST"));
        EXPECT_EQ(RunProbe({"read", file, "STAR"}), "6\n");
        EXPECT_EQ(RunProbe({"read", file, "WORD"}), "1\n");
        EXPECT_EQ(RunProbe({"read", file, "BEST"}), "0\n");
        EXPECT_EQ(JournalModeOf(file), "wal");
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos)
                << entry.path();
        store->SetInt("STAR", 7);
        EXPECT_EQ(RunProbe({"read", file, "STAR"}), "7\n");
        EXPECT_EQ(store->Health().problem, engine::SaveProblem::None);
    }
}

// A record that exists keeps its own values: the first values are only for a record the store
// makes.
TEST(SqlitePrefStore, AnExistingRecordIsNotGivenTheFirstValues) {
    TempDir dir;
    SqlitePrefStore::Open(dir.path())->SetInts({{"STAR", 40}, {"LANG", 1}});
    LogCapture log;
    auto store = SqlitePrefStore::Open(dir.path(), {{"WORD", 1}, {"STAR", 5}, {"LANG", 0}});
    EXPECT_EQ(store->GetInt("STAR"), 40);
    EXPECT_EQ(store->GetInt("LANG"), 1);
    EXPECT_FALSE(store->HasKey("WORD"));
    EXPECT_EQ(RunProbe({"read", store->File().string(), "WORD"}), "missing\n");
    EXPECT_TRUE(log.Errors().empty());
}

TEST(SqlitePrefStore, EmptyFileIsAFreshStoreNotDamage) {
    TempDir dir;
    ostest::WriteFile(dir.path() / SqlitePrefStore::kFileName, "");
    LogCapture log;
    auto store = SqlitePrefStore::Open(dir.path());
    EXPECT_TRUE(store->Persistent());
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(DamagedCopies(dir.path()).empty());
}

TEST(SqlitePrefStore, UnusableLocationKeepsValuesInMemoryAndTouchesNothing) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path& root)> prepare;
    };
    const Case cases[] = {
        {"data folder path runs through a file",
         [](const std::filesystem::path& root) {
             ostest::WriteFile(root / "plain-file", "data");
             return root / "plain-file" / "tilemoor";
         }},
        {"a folder where the database belongs",
         [](const std::filesystem::path& root) {
             std::filesystem::create_directories(root / "data" / SqlitePrefStore::kFileName);
             return root / "data";
         }},
        {"no data folder at all",
         [](const std::filesystem::path&) { return std::filesystem::path(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        const std::filesystem::path dataDir = c.prepare(root.path());
        LogCapture log;
        auto store = SqlitePrefStore::Open(dataDir);
        EXPECT_FALSE(store->Persistent());
        EXPECT_EQ(log.Errors().size(), 1u);
        store->SetInt("STAR", 6);
        EXPECT_EQ(store->GetInt("STAR"), 6);
        EXPECT_TRUE(store->HasKey("STAR"));
        if (!dataDir.empty() && std::filesystem::is_directory(dataDir)) {
            EXPECT_TRUE(DamagedCopies(dataDir).empty());
        }
    }
}

}  // namespace
