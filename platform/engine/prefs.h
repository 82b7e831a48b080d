#pragma once
// Stored integer preferences: a persistent map from text key to 32-bit integer. A missing key
// reads 0. The game reaches the host's store (engine::HostScope) through the static `Prefs`
// front; the desktop store keeps a memory copy for reads and commits every write to disk before SetInt returns.
// SetInts stores several values as one commit: after a crash either all of them are stored or
// none is, which is how progress that belongs together (a word and its stars) is kept whole.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One value of a batch of writes.
struct PrefWrite {
    std::string key;
    int32_t value = 0;
};

// Why progress is not being saved: it is (None), the disk is full, the record cannot be written
// (a read-only file, folder or disk, a record moved away, or a newer game's record), or another
// failure of the store.
enum class SaveProblem { None, NoSpace, ReadOnly, Failed };

// How a store's commits are going: the problem of the latest commit (None once one succeeds, and
// before any fails) and how many commits of this run failed.
struct SaveHealth {
    SaveProblem problem = SaveProblem::None;
    uint64_t failedCommits = 0;
};

class PrefStore {
public:
    virtual ~PrefStore() = default;
    virtual int32_t GetInt(const std::string& key) const = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    // Stores every write, in order (a later write of a key wins), all in one commit.
    virtual void SetInts(const std::vector<PrefWrite>& writes) = 0;
    // How commits are going; a store whose commits cannot fail keeps the default.
    virtual SaveHealth Health() const { return {}; }
};

// A store that lives only in memory: for tests and for a data folder that cannot be opened.
class MemoryPrefStore final : public PrefStore {
public:
    int32_t GetInt(const std::string& key) const override;
    bool HasKey(const std::string& key) const override;
    void SetInt(const std::string& key, int32_t value) override;
    void SetInts(const std::vector<PrefWrite>& writes) override;

private:
    std::map<std::string, int32_t, std::less<>> values_;
};

class Prefs {
public:
    static int32_t GetInt(const std::string& key);
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int32_t value);
    static void SetInts(const std::vector<PrefWrite>& writes);
    static SaveHealth Health();

    // The host's store, or the named NullPrefStore when none is installed.
    static PrefStore& Store();
};

}  // namespace engine
