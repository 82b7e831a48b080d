#pragma once
// The desktop preference store: one SQLite database file in the data folder, with a memory copy.
//
// Opening loads every stored row into memory; GetInt and HasKey read only that copy. Each SetInt
// updates the copy and commits one transaction (a prepared statement with bound values) before it
// returns; SetInts commits several writes in one transaction, all or none. The database runs in
// WAL mode with synchronous=FULL, so a committed value survives the process being killed and also
// a power cut or system crash right after the write returns; the cost is one fsync per commit,
// which the game's one or two commits per solved word easily afford.
//
// A record the store makes starts with the caller's first values, in the same commit as its
// schema; a missing file is made whole under a temporary name and renamed into place, with one
// sync of the file and one of its folder (the record's name never holds half a record).
//
// A database that is damaged (not a database, failing quick_check, or a schema this store did not
// write) is moved aside to "<file>.damaged-<local time>" with an error line naming both paths,
// and a fresh store is started in its place; it is never overwritten. Single rows that cannot be
// read (not a text key with a 32-bit integer value) do not make the file damaged: they move, in
// one transaction, to the table prefs_set_aside, with one error line naming their keys, and every
// other value plays on. A record that may be read but not written (a read-only file or folder,
// or the record of a newer game: a higher schema version) gives its readable values, with one
// error line, and is never written: changes live in memory for this run. So is a record whose
// preference table does not fit this store's write (no key constraint): nothing in it is changed.
// When the data folder or the file cannot be opened at all (permissions, locks, a full disk, I/O),
// an error line says so and the store keeps values in memory only for this run, leaving the file
// untouched; OpenProblem says why, for the player.
//
// A commit that fails (a full disk, a file that can no longer be written) changes nothing in the
// file: its values play on in memory, are owed, and go into the next commit that succeeds; one
// error line for a run of failures with the same cause, an info line when saving works again, and
// Health reports it for the player's notice. A file removed while the game runs (with its data
// folder, perhaps) is made again at the next commit, which stores every value of this run, so
// progress does not go silently into a file no one can open again.
//
// Main thread only, like the rest of the game.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace os {

class SqlitePrefStore final : public engine::PrefStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens (creating when missing) the store in `dataDir`, creating the folder too. Always
    // returns a usable store; see the class comment for what happens on damage or failure.
    // A record the store makes (none was there, an empty file, or a damaged one set aside)
    // starts with `newRecord`'s values, committed with its schema as one whole: a missing file
    // is made under a temporary name, synced once and renamed into place, so the record's name
    // never holds a record without them.
    static std::unique_ptr<SqlitePrefStore> Open(
        const std::filesystem::path& dataDir, const std::vector<engine::PrefWrite>& newRecord = {});

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    int32_t GetInt(const std::string& key) const override;
    bool HasKey(const std::string& key) const override;
    void SetInt(const std::string& key, int32_t value) override;
    // Commits every write in one transaction; on failure none reaches the file (error line).
    void SetInts(const std::vector<engine::PrefWrite>& writes) override;

    // True when writes reach the database file; false for the memory-only fallback.
    bool Persistent() const { return db_ != nullptr; }

    // The database file (also set for the memory-only fallback, when a data folder was given).
    const std::filesystem::path& File() const { return file_; }

    // Where a damaged database was moved when this store was opened; empty when none was.
    const std::filesystem::path& DamagedSetAside() const { return damagedSetAside_; }

    // Why writes do not reach the file at all in this run (None when they do).
    engine::SaveProblem OpenProblem() const { return openProblem_; }
    engine::SaveHealth Health() const override { return health_; }

private:
    SqlitePrefStore() = default;
    // Whether the database file was removed (with its folder, perhaps) since it was opened.
    bool FileVanished() const;
    // Opens a fresh file (and folder) in the removed one's place and owes it every value in
    // memory; false, with Health saying so, when it cannot be made.
    bool MakeFileAgain();

    std::filesystem::path file_;
    std::filesystem::path damagedSetAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, int32_t> values_;
    std::set<std::string> owed_;  // keys whose latest value is not yet in the file
    engine::SaveProblem openProblem_ = engine::SaveProblem::None;
    engine::SaveHealth health_;
};

}  // namespace os
