#pragma once
// The single-instance rule of the game's services and sound player: the first component of a kind
// becomes `instance` and keeps its object alive across scene loads; a later one, arriving with
// another scene, destroys its own object when it claims. Most claim in Awake, as they are
// created, so `instance` is never empty while a scene runs and a duplicate is gone before the new
// scene's first frame. The tuning fetcher (RemoteConfigsManager) claims in Start, after it logs
// its start: its duplicate lives into the first frame of the new scene (its Start runs, no Update)
// and is gone at that frame's end.

#include "platform/engine/world.h"

namespace engine {

// Call from Awake (or Start, see above). True when `self` is (now) the instance; false when it was
// a duplicate and its object is being destroyed.
template <class T>
bool ClaimSingleInstance(T*& instance, T& self) {
    if (instance && instance != &self) {
        self.world().Destroy(self.gameObject());
        return false;
    }
    instance = &self;
    self.world().DontDestroyOnLoad(self.gameObject());
    return true;
}

// Call from OnDestroy.
template <class T>
void ReleaseSingleInstance(T*& instance, T& self) {
    if (instance == &self) instance = nullptr;
}

}  // namespace engine
