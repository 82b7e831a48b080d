/*
 * Implements the in-memory store and the static front, which asks for the host's store on each
 * call and so holds no pointer of its own.
 */
#include "platform/engine/prefs.h"

#include "platform/engine/host.h"

namespace engine {

int32_t MemoryPrefStore::GetInt(const std::string& key) const {
    // Uses find rather than operator[], which would insert the missing key (and cannot be called
    // on a const map); a read therefore never makes HasKey true.
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}
bool MemoryPrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }
void MemoryPrefStore::SetInt(const std::string& key, int32_t value) { values_[key] = value; }
void MemoryPrefStore::SetInts(const std::vector<PrefWrite>& writes) {
    for (const PrefWrite& w : writes) values_[w.key] = w.value;
}

PrefStore& Prefs::Store() { return HostPrefs(); }
int32_t Prefs::GetInt(const std::string& key) { return Store().GetInt(key); }
bool Prefs::HasKey(const std::string& key) { return Store().HasKey(key); }
void Prefs::SetInt(const std::string& key, int32_t value) { Store().SetInt(key, value); }
void Prefs::SetInts(const std::vector<PrefWrite>& writes) { Store().SetInts(writes); }
SaveHealth Prefs::Health() { return Store().Health(); }

}  // namespace engine
