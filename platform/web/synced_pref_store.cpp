#include "platform/web/synced_pref_store.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "platform/engine/log.h"

namespace web {

namespace {

SyncedPrefStore* g_current = nullptr;

// Asks the page to copy the data folder into IndexedDB now (pre.js: asynchronous, and one asked
// while another runs follows it).
void Persist() {
    EM_ASM({ Module.tilemoorPersist(); });
}

}  // namespace

SyncedPrefStore::SyncedPrefStore(engine::PrefStore& inner) : inner_(inner) {
    g_current = this;
    // Storage refused before the program started (pre.js) counts from the start.
    auto* refused = reinterpret_cast<char*>(
        static_cast<intptr_t>(EM_ASM_INT({ return Module.tilemoorRefusal(); })));
    if (!refused) return;
    const bool quota = EM_ASM_INT({ return Module.tilemoorStorageQuota ? 1 : 0; }) != 0;
    StorageRefused(refused, quota);
    std::free(refused);
}

SyncedPrefStore::~SyncedPrefStore() {
    if (g_current == this) g_current = nullptr;
}

void SyncedPrefStore::SetInt(const std::string& key, int32_t value) {
    inner_.SetInt(key, value);
    if (refused_ != engine::SaveProblem::None) ++refusedCommits_;
    Persist();
}

void SyncedPrefStore::SetInts(const std::vector<engine::PrefWrite>& writes) {
    inner_.SetInts(writes);
    if (refused_ != engine::SaveProblem::None) ++refusedCommits_;
    Persist();
}

engine::SaveHealth SyncedPrefStore::Health() const {
    engine::SaveHealth health = inner_.Health();
    if (refused_ == engine::SaveProblem::None) return health;
    return {refused_, health.failedCommits + refusedCommits_};
}

void SyncedPrefStore::StorageRefused(const std::string& reason, bool quota) {
    engine::Log::Error("The browser does not keep the player record (" + reason +
                       "); progress of this visit stays in the page only");
    if (!g_current || g_current->refused_ != engine::SaveProblem::None) return;
    g_current->refused_ = quota ? engine::SaveProblem::NoSpace : engine::SaveProblem::Failed;
    g_current->refusedCommits_ = 1;
}

}  // namespace web

extern "C" {
// The page's report of storage the browser refused (pre.js); `quota` is 1 for a full quota.
EMSCRIPTEN_KEEPALIVE void tilemoor_storage_failed(const char* reason, int quota) {
    web::SyncedPrefStore::StorageRefused(reason ? reason : "no reason given", quota != 0);
}
}
