#pragma once
// The player record in a browser: a preference store over another one (the SQLite store, whose
// file lies in the page's IndexedDB-backed folder) that, after every committed write, has the
// page copy the folder into IndexedDB at once, before the game goes on to anything else the
// player would see. When the browser refuses the copy (private mode, no IndexedDB, a full quota),
// its health says so (SaveProblem::NoSpace for the quota, Failed otherwise), so the game tells
// the player as it does for a record the desktop cannot save, and play goes on with the record in
// the page's memory; the page stops asking for copies then.

#include <string>
#include <vector>

#include "platform/engine/prefs.h"

namespace web {

class SyncedPrefStore final : public engine::PrefStore {
public:
    explicit SyncedPrefStore(engine::PrefStore& inner);
    ~SyncedPrefStore() override;

    int32_t GetInt(const std::string& key) const override { return inner_.GetInt(key); }
    bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
    void SetInt(const std::string& key, int32_t value) override;
    void SetInts(const std::vector<engine::PrefWrite>& writes) override;
    // The browser's refusal when there is one, else the inner store's own health.
    engine::SaveHealth Health() const override;

    // The page's report that the browser refused storage: its reason, and whether it was the
    // quota. Logged; the store that is current counts it.
    static void StorageRefused(const std::string& reason, bool quota);

private:
    engine::PrefStore& inner_;
    engine::SaveProblem refused_ = engine::SaveProblem::None;
    uint64_t refusedCommits_ = 0;  // commits made since the browser refused storage
};

}  // namespace web
