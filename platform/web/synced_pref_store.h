#pragma once
// The player record in a browser: a preference store over another one (the SQLite store, whose
// file lies in the page's IndexedDB-backed folder) that, after every committed write, has the
// page copy the folder into IndexedDB at once, before the game goes on to anything else that the
// player would see. A copy the browser refuses (private mode, a full quota) is logged, and the
// player is told once through the handler of SetStorageLostHandler; the game plays on with the
// record in the page's memory.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/prefs.h"

namespace web {

class SyncedPrefStore final : public engine::PrefStore {
public:
    explicit SyncedPrefStore(engine::PrefStore& inner) : inner_(inner) {}

    int32_t GetInt(const std::string& key) const override { return inner_.GetInt(key); }
    bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
    void SetInt(const std::string& key, int32_t value) override;
    void SetInts(const std::vector<engine::PrefWrite>& writes) override;

private:
    engine::PrefStore& inner_;
};

// Who tells the player, once, that the browser keeps no record (the front, while it runs); {}
// for no one.
void SetStorageLostHandler(std::function<void()> handler);

// The page's report of a copy into IndexedDB that failed, with the browser's reason: logged each
// time, told to the player the first time.
void StorageFailed(const std::string& reason);

// Asks the page to copy the persistent folder into IndexedDB now (the copy runs asynchronously;
// one asked while another runs follows it).
void PersistStorage();

}  // namespace web
