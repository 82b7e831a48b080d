#pragma once
// Problems of the desktop that the player should see once, in the window, not only in the log
// (no sound device, a data folder where progress cannot be kept): a service object that survives
// scene loads shows each as a toast, one after another, as soon as a scene with the toast is up.

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace tilemoor {

inline constexpr const char* kNoSoundNotice = "No sound device: playing silently";
inline constexpr const char* kNoProgressNotice = "Progress cannot be saved";
inline constexpr const char* kRecordDamagedNotice = "Saved progress was damaged: starting afresh";

class StartupNotices : public engine::Component {
public:
    std::vector<std::string> pending;  // shown in order, each once
    // While set, nothing is shown: the sound device is still to be tried, and its notice comes
    // first. SoundTried clears it.
    bool awaitingSound = false;
    // The sound device has been tried: without one, the no-sound notice goes first.
    void SoundTried(bool opened);
    void Update() override;

private:
    double nextAt_ = 0;  // game time when the next toast may replace the last
};

// Adds the notices object to the world (nothing when `messages` is empty and no sound device is
// awaited), which lives until it has shown them all.
StartupNotices* AddStartupNotices(engine::World& world, std::vector<std::string> messages,
                                  bool awaitSound = false);

}  // namespace tilemoor
