#include "platform/os/sqlite_pref_store.h"

#include <sqlite3.h>
#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/os/paths.h"

namespace os {
namespace {

// The schema version this store writes into PRAGMA user_version.
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value INTEGER NOT NULL"
    "    CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;";  // kSchemaVersion

constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// The name a new record is made under before it is renamed into place.
constexpr const char* kMakingSuffix = ".new";

// Steps the prepared upsert once for one value; returns SQLite's result code.
int StepUpsert(sqlite3_stmt* upsert, const std::string& key, int32_t value) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, value);
    int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return rc;
}

// Writes the schema and a new record's values (a later write of a key wins) in one
// transaction; SQLite's result code. A failed transaction is left open: closing the connection
// rolls it back, and the connection's error text still says why.
int CreateRecord(sqlite3* db, const std::vector<engine::PrefWrite>& values) {
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    if (rc == SQLITE_OK && !values.empty())
        rc = sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        rc = StepUpsert(upsert, values[i].key, values[i].value);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(upsert);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rc;
}

// How an attempt to open the database ended. ReadOnly: its values were read, and nothing may be
// written to it (a read-only file, or the record of a newer game).
enum class Outcome { Opened, ReadOnly, Damaged, Unavailable };

struct Attempt {
    Outcome outcome = Outcome::Unavailable;
    std::string reason;  // why it is ReadOnly, Damaged or Unavailable
    engine::SaveProblem problem = engine::SaveProblem::Failed;  // why, for the player
    bool tryReadOnly = false;  // Unavailable for writing, but perhaps readable
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::unordered_map<std::string, int32_t> values;
    std::vector<std::string> unreadable;  // keys of rows that are not a text key and an int32
};

// The condition, in SQL, of a row this store can read.
constexpr const char* kReadableRow =
    "typeof(key) = 'text' AND typeof(value) = 'integer' AND "
    "value BETWEEN -2147483648 AND 2147483647";

// A stored key as it may appear in a log line: control characters escaped, at most 40 bytes.
std::string Printable(std::string_view key) {
    std::string text;
    for (unsigned char c : key.substr(0, 40)) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    if (key.size() > 40) text += "...";
    return text;
}

// True for result codes that mean the file's content is not a sound database.
bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What a failed SQLite call means for the player: the disk is full, the file cannot be written,
// or another failure. `systemError` is the errno of the failing system call, when there was one.
engine::SaveProblem ProblemOf(int rc, int systemError) {
    int primary = rc & 0xff;
    if (primary == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT)
        return engine::SaveProblem::NoSpace;
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || systemError == EROFS ||
        systemError == EACCES || systemError == EPERM)
        return engine::SaveProblem::ReadOnly;
    return engine::SaveProblem::Failed;
}

// True for a failure of the machine rather than of the values: it may pass, and the same commit
// then succeed.
bool IsPassingFailure(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PERM:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

// Closes the handle of an attempt that failed and records how it failed.
void Abandon(Attempt& attempt, Outcome outcome, std::string reason) {
    sqlite3_finalize(attempt.upsert);
    sqlite3_close_v2(attempt.db);
    attempt.upsert = nullptr;
    attempt.db = nullptr;
    attempt.values.clear();
    attempt.unreadable.clear();
    attempt.outcome = outcome;
    attempt.reason = std::move(reason);
}

// Abandons with the database's own error text; damage codes count as damage, anything else
// (locks, I/O, permissions) leaves the file alone.
void AbandonWith(Attempt& attempt, int rc, std::string_view doing) {
    std::string message = sqlite3_errmsg(attempt.db);
    engine::SaveProblem problem = ProblemOf(rc, sqlite3_system_errno(attempt.db));
    if (IsDamageCode(rc)) return Abandon(attempt, Outcome::Damaged, message);
    Abandon(attempt, Outcome::Unavailable, std::string(doing) + ": " + message);
    attempt.problem = problem;
}

// Runs a statement and keeps the first column of its first row in `text` ("" without rows).
int QueryFirst(sqlite3* db, const char* sql, std::string* text) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    text->clear();
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first) {
            const unsigned char* value = sqlite3_column_text(stmt, 0);
            if (value != nullptr) *text = reinterpret_cast<const char*>(value);
            first = false;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads every readable row of the prefs table into memory; the keys of the others (not a text
// key with a 32-bit integer value) go to `unreadable`. False, with the attempt abandoned, when the
// table itself cannot be read; a table without the expected columns counts as damage.
bool LoadRows(Attempt& attempt) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(attempt.db, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_ERROR) {  // the table lacks the expected columns
            Abandon(attempt, Outcome::Damaged,
                    std::string("unreadable schema: ") + sqlite3_errmsg(attempt.db));
        } else {
            AbandonWith(attempt, rc, "reading the stored values");
        }
        return false;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        bool keyIsText = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
        bool valueIsInt = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
        sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        auto length = static_cast<size_t>(sqlite3_column_bytes(stmt, 0));
        std::string keyText = key != nullptr ? std::string(key, length) : std::string();
        if (!keyIsText || !valueIsInt || value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            attempt.unreadable.push_back(keyIsText ? keyText : "(a key that is not text)");
            continue;
        }
        attempt.values[keyText] = static_cast<int32_t>(value);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        AbandonWith(attempt, rc, "reading the stored values");
        return false;
    }
    return true;
}

// Moves the unreadable rows, in one transaction, from prefs to the table prefs_set_aside (kept
// for the player or a later game to look at), so that every readable value plays on. Returns the
// error text, or "" on success.
std::string SetAsideUnreadable(sqlite3* db) {
    std::string sql =
        std::string(
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS prefs_set_aside(key, value, set_aside_at TEXT);"
            "INSERT INTO prefs_set_aside SELECT key, value, datetime('now') FROM prefs "
            "WHERE NOT (") +
        kReadableRow + ");DELETE FROM prefs WHERE NOT (" + kReadableRow + ");COMMIT;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return {};
    std::string error = sqlite3_errmsg(db);
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
}

// The schema facts an open database reports: its version and whether it holds our table.
struct Schema {
    std::string version, tables, ours;
    bool Fresh() const { return version == "0" && tables == "0"; }
};

int ReadSchema(sqlite3* db, Schema* schema) {
    int rc;
    if ((rc = QueryFirst(db, "PRAGMA user_version", &schema->version)) != SQLITE_OK ||
        (rc = QueryFirst(db, "SELECT count(*) FROM sqlite_master", &schema->tables)) != SQLITE_OK)
        return rc;
    return QueryFirst(db,
                      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                      &schema->ours);
}

// True for a version number above the one this store writes: the record of a newer game,
// however many digits its number has.
bool IsNewer(const std::string& version) {
    if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::string_view digits(version);
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    const std::string ours = std::to_string(kSchemaVersion);
    return digits.size() > ours.size() || (digits.size() == ours.size() && digits > ours);
}

// Reads what a newer game's record holds that this store understands (its prefs rows), writing
// nothing; the attempt ends ReadOnly, with no values when the rows cannot be read.
void ReadNewer(Attempt& attempt, const Schema& schema) {
    std::string reason =
        "it was written by a newer version of the game (schema " + schema.version + ")";
    if (schema.ours == "1" && !LoadRows(attempt)) {
        attempt = Attempt();
        reason += " and holds no values this version can read";
    }
    sqlite3_finalize(attempt.upsert);
    sqlite3_close_v2(attempt.db);
    attempt.upsert = nullptr;
    attempt.db = nullptr;
    attempt.outcome = Outcome::ReadOnly;
    attempt.reason = reason;
    attempt.problem = engine::SaveProblem::ReadOnly;
}

// Opens a file that may not be written, only to read its values; the attempt ends ReadOnly (the
// connection closed) or Damaged/Unavailable. A WAL database in a folder where SQLite cannot make
// its shared-memory file is read as an immutable file.
void TryReadOnly(const std::filesystem::path& file, Attempt& attempt) {
    attempt = Attempt();
    int rc = sqlite3_open_v2(file.string().c_str(), &attempt.db, SQLITE_OPEN_READONLY, nullptr);
    std::string check;
    if (rc == SQLITE_OK) rc = QueryFirst(attempt.db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK && !IsDamageCode(rc)) {
        sqlite3_close_v2(attempt.db);
        attempt.db = nullptr;
        char* uri = sqlite3_mprintf("file:%w?immutable=1", file.string().c_str());
        std::string encoded;
        for (const char* c = uri; *c != 0; ++c) {
            if (*c == '%' || *c == '#') {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(*c));
                encoded += escaped;
            } else {
                encoded += *c;
            }
        }
        sqlite3_free(uri);
        rc = sqlite3_open_v2(encoded.c_str(), &attempt.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             nullptr);
        if (rc == SQLITE_OK) rc = QueryFirst(attempt.db, "PRAGMA quick_check", &check);
    }
    if (rc != SQLITE_OK) return AbandonWith(attempt, rc, "reading the read-only file");
    sqlite3_extended_result_codes(attempt.db, 1);
    if (check != "ok") return Abandon(attempt, Outcome::Damaged, "quick_check reports: " + check);
    Schema schema;
    if ((rc = ReadSchema(attempt.db, &schema)) != SQLITE_OK)
        return AbandonWith(attempt, rc, "reading the schema");
    if (IsNewer(schema.version)) return ReadNewer(attempt, schema);
    if (!schema.Fresh()) {
        if (schema.version != std::to_string(kSchemaVersion) || schema.ours != "1")
            return Abandon(attempt, Outcome::Damaged,
                           "unreadable schema: version " + schema.version +
                               " without this game's preference table");
        if (!LoadRows(attempt)) return;
    }
    sqlite3_close_v2(attempt.db);
    attempt.db = nullptr;
    attempt.outcome = Outcome::ReadOnly;
    attempt.reason = "the file is read-only";
    attempt.problem = engine::SaveProblem::ReadOnly;
}

// Opens the file for reading and writing; false, with the attempt abandoned (perhaps to be tried
// read-only), when it cannot be.
bool OpenForWriting(const std::filesystem::path& file, Attempt& attempt) {
    int rc = sqlite3_open_v2(file.string().c_str(), &attempt.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason =
            attempt.db != nullptr ? sqlite3_errmsg(attempt.db) : sqlite3_errstr(rc);
        engine::SaveProblem problem =
            ProblemOf(rc, attempt.db != nullptr ? sqlite3_system_errno(attempt.db) : 0);
        Abandon(attempt, Outcome::Unavailable, "opening: " + reason);
        attempt.problem = problem;
        attempt.tryReadOnly = true;
        return false;
    }
    sqlite3_extended_result_codes(attempt.db, 1);
    sqlite3_busy_timeout(attempt.db, 2000);
    if (sqlite3_db_readonly(attempt.db, "main") == 1) {
        Abandon(attempt, Outcome::Unavailable, "the file is read-only");
        attempt.problem = engine::SaveProblem::ReadOnly;
        attempt.tryReadOnly = true;
        return false;
    }
    return true;
}

// Whether SQLite's quick check finds the database whole; false with the attempt abandoned.
bool PassesQuickCheck(Attempt& attempt) {
    std::string check;
    int rc = QueryFirst(attempt.db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) {
        AbandonWith(attempt, rc, "checking");
        attempt.tryReadOnly = attempt.outcome == Outcome::Unavailable;
        return false;
    }
    if (check != "ok") {
        Abandon(attempt, Outcome::Damaged, "quick_check reports: " + check);
        return false;
    }
    return true;
}

// Reads the rows of an existing record of this schema and prepares its write statement; false
// with the attempt abandoned (a table that cannot be written leaves its rows read, ReadOnly).
bool ReadOwnTable(Attempt& attempt, const Schema& schema) {
    if (schema.version != std::to_string(kSchemaVersion) || schema.ours != "1") {
        Abandon(attempt, Outcome::Damaged,
                "unreadable schema: version " + schema.version +
                    " without this game's preference table");
        return false;
    }
    if (!LoadRows(attempt)) return false;
    // The write statement must fit the table before anything is changed: a table without
    // its key constraint is read, and never written.
    int rc = sqlite3_prepare_v3(attempt.db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &attempt.upsert,
                                nullptr);
    if (rc == SQLITE_OK) return true;
    if ((rc & 0xff) != SQLITE_ERROR) {
        AbandonWith(attempt, rc, "preparing the write statement");
        return false;
    }
    std::string reason =
        std::string("its preference table cannot be written (") + sqlite3_errmsg(attempt.db) + ")";
    auto values = std::move(attempt.values);
    auto unreadable = std::move(attempt.unreadable);
    Abandon(attempt, Outcome::ReadOnly, reason);
    attempt.values = std::move(values);
    attempt.unreadable = std::move(unreadable);
    attempt.problem = engine::SaveProblem::ReadOnly;
    return false;
}

// Sets the database up for writes: WAL, full syncs, the schema of a fresh file, unreadable rows
// set aside, the write statement; false with the attempt abandoned.
bool SetUpForWrites(const std::filesystem::path& file, Attempt& attempt, bool fresh,
                    const std::vector<engine::PrefWrite>& newRecord) {
    std::string mode;
    int rc = QueryFirst(attempt.db, "PRAGMA journal_mode = WAL", &mode);
    if (rc != SQLITE_OK) {
        AbandonWith(attempt, rc, "switching to WAL");
        return false;
    }
    if (mode != "wal") {
        engine::Log::Info("Preference database " + file.string() + " runs in journal mode " + mode +
                          " (WAL is not available here)");
    }
    rc = sqlite3_exec(attempt.db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        AbandonWith(attempt, rc, "setting synchronous mode");
        return false;
    }
    if (fresh) {
        rc = CreateRecord(attempt.db, newRecord);
        if (rc != SQLITE_OK) {
            AbandonWith(attempt, rc, "creating the schema");
            return false;
        }
        for (const engine::PrefWrite& w : newRecord)
            attempt.values.insert_or_assign(w.key, w.value);
    }
    if (!attempt.unreadable.empty()) {
        std::string error = SetAsideUnreadable(attempt.db);
        if (!error.empty()) attempt.reason = error;
    }
    if (attempt.upsert == nullptr) {
        rc = sqlite3_prepare_v3(attempt.db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &attempt.upsert,
                                nullptr);
        if (rc != SQLITE_OK) {
            AbandonWith(attempt, rc, "preparing the write statement");
            return false;
        }
    }
    return true;
}

// Opens the database file and checks it before anything is written to it: quick_check first,
// then the schema (an empty file becomes a fresh store with `newRecord`'s values; a newer game's
// record is only read), then WAL and synchronous=FULL, then unreadable rows are set aside.
void TryOpen(const std::filesystem::path& file, Attempt& attempt,
             const std::vector<engine::PrefWrite>& newRecord) {
    if (!OpenForWriting(file, attempt) || !PassesQuickCheck(attempt)) return;
    Schema schema;
    if (int rc = ReadSchema(attempt.db, &schema); rc != SQLITE_OK)
        return AbandonWith(attempt, rc, "reading the schema");
    if (IsNewer(schema.version)) return ReadNewer(attempt, schema);
    const bool fresh = schema.Fresh();
    if (!fresh && !ReadOwnTable(attempt, schema)) return;
    if (!SetUpForWrites(file, attempt, fresh, newRecord)) return;
    attempt.outcome = Outcome::Opened;
    attempt.problem = engine::SaveProblem::None;
}

// Makes the data to the file at `path` (a folder too) reach the disk; false when it cannot
// be made sure of.
bool SyncToDisk(const std::filesystem::path& path, bool folder) {
#if defined(__unix__) || defined(__APPLE__)
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
#else
    (void)path, (void)folder;
    return true;
#endif
}

// Renames `from` to `to` unless something is at `to` already; false (nothing moved) otherwise.
bool RenameIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;  // taken, or the folder refuses it
#endif
    // Where the file system cannot refuse to replace, the data folder's lock keeps others out.
    std::error_code ec;
    if (std::filesystem::symlink_status(to, ec).type() != std::filesystem::file_type::not_found)
        return false;
    std::filesystem::rename(from, to, ec);
    return !ec;
}

// Removes a record being made, with SQLite's companion files of it.
void RemoveMaking(const std::filesystem::path& making) {
    std::error_code ec;
    for (const char* companion : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::path path = making;
        path += companion;
        std::filesystem::remove(path, ec);
    }
}

// Makes a new record at `file`, where nothing is, whole: the schema and `values` are written
// under a temporary name without waiting on the disk, the file goes to the disk once, is renamed
// into place (never over a file) and the folder is synced, so the name holds the whole record or
// nothing. The file is in WAL mode already, so opening it writes nothing. False, with nothing left
// behind, when a step fails: opening the name then finds what the folder allows, and says so.
bool MakeWholeRecord(const std::filesystem::path& file,
                     const std::vector<engine::PrefWrite>& values) {
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found)
        return false;  // something is there, or the folder cannot be read
    std::filesystem::path making = file;
    making += kMakingSuffix;
    RemoveMaking(making);  // what a start that ended while making one left
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(making.string().c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string mode;
    // One connection, no syncs: the file is synced whole below, before it is the record.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA synchronous = OFF", nullptr,
                          nullptr, nullptr);
    if (rc == SQLITE_OK) rc = QueryFirst(db, "PRAGMA journal_mode = WAL", &mode);
    if (rc == SQLITE_OK && mode == "wal") rc = CreateRecord(db, values);
    const bool created = rc == SQLITE_OK && mode == "wal";
    // Closing the last connection moves the log's pages into the file and removes the log.
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    std::filesystem::path log = making;
    log += "-wal";
    const bool whole = created && closed && !std::filesystem::exists(log, ec) && !ec;
    if (!whole || !SyncToDisk(making, false) || !RenameIntoPlace(making, file)) {
        RemoveMaking(making);
        return false;
    }
    SyncToDisk(file.parent_path(), true);
    return true;
}

// "20250131-142501", local time, for the name of a moved-aside file.
std::string TimeStamp() {
    std::tm local = LocalTimeNow();
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// Appends a suffix to a path's file name.
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

// Moves the damaged database, with its WAL and rollback journal, to an unused
// "<file>.damaged-<time>" name, and drops its shared-memory index (rebuilt by SQLite from the
// WAL). Returns the new path of the database, or nothing with the reason in `error`.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error) {
    std::string base = ".damaged-" + TimeStamp();
    std::filesystem::path target = WithSuffix(file, base);
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec) ||
                    std::filesystem::exists(WithSuffix(target, "-wal"), ec);
         ++n) {
        target = WithSuffix(file, base + "-" + std::to_string(n));
    }
    std::filesystem::rename(file, target, ec);
    if (ec) {
        *error = ec.message();
        return {};
    }
    for (const char* companion : {"-wal", "-journal"}) {
        std::filesystem::path from = WithSuffix(file, companion);
        if (std::filesystem::exists(from, ec)) {
            std::filesystem::rename(from, WithSuffix(target, companion), ec);
        }
    }
    std::filesystem::remove(WithSuffix(file, "-shm"), ec);
    return target;
}

}  // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(
    const std::filesystem::path& dataDir, const std::vector<engine::PrefWrite>& newRecord) {
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore());
    const char* memoryOnly = "; preferences are kept in memory only for this run";
    std::string error;
    if (!EnsureDirectory(dataDir, &error)) {
        store->openProblem_ = engine::SaveProblem::Failed;
        engine::Log::Error("Cannot use data folder \"" + dataDir.string() + "\": " + error +
                           memoryOnly);
        return store;
    }
    store->file_ = dataDir / kFileName;
    const std::string path = store->file_.string();

    Attempt attempt;
    MakeWholeRecord(store->file_, newRecord);
    TryOpen(store->file_, attempt, newRecord);
    std::error_code ec;
    if (attempt.outcome == Outcome::Unavailable && attempt.tryReadOnly &&
        std::filesystem::is_regular_file(store->file_, ec)) {
        // Readable but not writable: say why it could not be written (a full disk is no
        // read-only file).
        const engine::SaveProblem cause = attempt.problem;
        const std::string why = attempt.reason;
        TryReadOnly(store->file_, attempt);
        if (attempt.outcome == Outcome::ReadOnly && cause == engine::SaveProblem::NoSpace) {
            attempt.problem = cause;
            attempt.reason = "the disk is full (" + why + ")";
        }
    }
    if (attempt.outcome == Outcome::Damaged) {
        std::filesystem::path moved = MoveAside(store->file_, &error);
        if (moved.empty()) {
            engine::Log::Error("Preference database " + path + " is damaged (" + attempt.reason +
                               ") and could not be moved aside: " + error +
                               "; it is left untouched" + memoryOnly);
            store->openProblem_ = engine::SaveProblem::Failed;
            return store;
        }
        engine::Log::Error("Preference database " + path + " is damaged (" + attempt.reason +
                           "); moved it to " + moved.string() + " and started a fresh store");
        store->damagedSetAside_ = moved;
        attempt = Attempt();
        MakeWholeRecord(store->file_, newRecord);
        TryOpen(store->file_, attempt, newRecord);
    }
    if (!attempt.unreadable.empty()) {
        std::string keys;
        for (const std::string& key : attempt.unreadable)
            keys += (keys.empty() ? "\"" : ", \"") + Printable(key) + "\"";
        const bool setAside = attempt.outcome == Outcome::Opened && attempt.reason.empty();
        engine::Log::Error(
            "Preference database " + path + " holds " + std::to_string(attempt.unreadable.size()) +
            " value(s) that cannot be read (" + keys + "): " +
            (setAside ? "moved them to its table prefs_set_aside"
                      : "they are skipped" +
                            (attempt.reason.empty() ? "" : " (" + attempt.reason + ")")) +
            "; every other value is kept");
    }
    if (attempt.outcome == Outcome::ReadOnly) {
        engine::Log::Error("Preference database " + path + " cannot be written: " + attempt.reason +
                           "; playing on its " + std::to_string(attempt.values.size()) +
                           " stored value(s)" + memoryOnly);
        store->values_ = std::move(attempt.values);
        store->openProblem_ = attempt.problem;
        return store;
    }
    if (attempt.outcome != Outcome::Opened) {
        engine::Log::Error("Cannot open preference database " + path + " (" + attempt.reason + ")" +
                           memoryOnly);
        store->openProblem_ = attempt.problem;
        return store;
    }
    store->db_ = attempt.db;
    store->upsert_ = attempt.upsert;
    store->values_ = std::move(attempt.values);
    return store;
}

SqlitePrefStore::~SqlitePrefStore() {
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
}

int32_t SqlitePrefStore::GetInt(const std::string& key) const {
    auto found = values_.find(key);
    return found != values_.end() ? found->second : 0;
}

bool SqlitePrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

bool SqlitePrefStore::FileVanished() const {
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return false;
    std::error_code ec;
    return !std::filesystem::exists(file_, ec) && !ec;
}

bool SqlitePrefStore::MakeFileAgain() {
    const char* failure = "Preference database ";
    std::string error;
    Attempt attempt;
    if (EnsureDirectory(file_.parent_path(), &error)) {
        TryOpen(file_, attempt, {});  // every value of the run is owed to it
        if (attempt.outcome != Outcome::Opened) error = attempt.reason;
    }
    if (attempt.outcome != Outcome::Opened) {
        if (attempt.db != nullptr) Abandon(attempt, Outcome::Unavailable, error);
        if (health_.problem != engine::SaveProblem::Failed) {
            health_.problem = engine::SaveProblem::Failed;
            engine::Log::Error(failure + file_.string() +
                               " was removed while the game ran and cannot be made again (" +
                               error + "); the game plays on with the values in memory and " +
                               "stores them once it can");
        }
        return false;
    }
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
    db_ = attempt.db;
    upsert_ = attempt.upsert;
    // Whatever the new file holds, this run's values are the record: all of them are owed to it.
    for (const auto& [key, value] : values_) owed_.insert(key);
    engine::Log::Error(failure + file_.string() +
                       " was removed while the game ran; made it again and storing the " +
                       std::to_string(values_.size()) + " value(s) this run holds");
    return true;
}

void SqlitePrefStore::SetInt(const std::string& key, int32_t value) { SetInts({{key, value}}); }

void SqlitePrefStore::SetInts(const std::vector<engine::PrefWrite>& writes) {
    for (const engine::PrefWrite& w : writes) values_.insert_or_assign(w.key, w.value);
    if (upsert_ == nullptr || writes.empty()) return;
    if (FileVanished() && !MakeFileAgain()) {
        // Committing now would write into a file no one can open again: the values are owed.
        for (const engine::PrefWrite& w : writes) owed_.insert(w.key);
        ++health_.failedCommits;
        return;
    }
    // What earlier failed commits owe goes with this one, at its latest value.
    std::vector<std::string> keys(owed_.begin(), owed_.end());
    for (const engine::PrefWrite& w : writes)
        if (owed_.count(w.key) == 0 && std::find(keys.begin(), keys.end(), w.key) == keys.end())
            keys.push_back(w.key);
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < keys.size(); ++i) {
        rc = StepUpsert(upsert_, keys[i], values_.at(keys[i]));
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (health_.problem != engine::SaveProblem::None) {
            engine::Log::Info("Preferences are saved again in " + file_.string() + "; " +
                              std::to_string(owed_.size()) +
                              " value(s) that could not be stored before are stored now");
        }
        owed_.clear();
        health_.problem = engine::SaveProblem::None;
        return;
    }
    std::string reason = sqlite3_errmsg(db_);
    const engine::SaveProblem problem = ProblemOf(rc, sqlite3_system_errno(db_));
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A failure of the machine (space, rights, I/O, locks) passes; the values are owed to the
    // next commit. One the database itself refuses (a constraint) would refuse them again.
    const bool owed = IsPassingFailure(rc);
    if (owed)
        for (const engine::PrefWrite& w : writes) owed_.insert(w.key);
    ++health_.failedCommits;
    // One line for a run of failures with the same cause; the values play on in memory.
    if (problem == health_.problem) return;
    health_.problem = problem;
    std::string names;
    for (const engine::PrefWrite& w : writes)
        names += (names.empty() ? "\"" : ", \"") + Printable(w.key) + "\"";
    engine::Log::Error("Could not store preferences " + names + " in " + file_.string() + ": " +
                       reason + "; none of them was stored" +
                       (owed ? "; the game plays on with the values in memory and stores them "
                               "with the next commit that succeeds"
                             : ""));
}

}  // namespace os
