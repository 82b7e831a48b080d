#include "platform/web/synced_pref_store.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "platform/engine/log.h"

namespace web {

namespace {
std::function<void()> g_lostHandler;
bool g_told = false;  // the player has been told
}  // namespace

void SyncedPrefStore::SetInt(const std::string& key, int32_t value) {
    inner_.SetInt(key, value);
    PersistStorage();
}

void SyncedPrefStore::SetInts(const std::vector<engine::PrefWrite>& writes) {
    inner_.SetInts(writes);
    PersistStorage();
}

void SetStorageLostHandler(std::function<void()> handler) {
    g_lostHandler = std::move(handler);
    // Storage refused before the program started (pre.js) is told as soon as someone can.
    if (!g_lostHandler) return;
    auto* refused = reinterpret_cast<char*>(
        static_cast<intptr_t>(EM_ASM_INT({ return Module.tilemoorRefusal(); })));
    if (!refused) return;
    StorageFailed(refused);
    std::free(refused);
}

void StorageFailed(const std::string& reason) {
    engine::Log::Error("The browser did not keep the player record (" + reason +
                       "); progress of this visit stays in the page only");
    if (g_told || !g_lostHandler) return;
    g_told = true;
    g_lostHandler();
}

void PersistStorage() {
    EM_ASM({ Module.tilemoorPersist(); });
}

}  // namespace web

extern "C" {
// The page's report of a failed copy into IndexedDB (pre.js).
EMSCRIPTEN_KEEPALIVE void tilemoor_storage_failed(const char* reason) {
    web::StorageFailed(reason ? reason : "no reason given");
}
}
