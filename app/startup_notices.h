#pragma once
// Problems of the desktop that the player should see in the window, not only in the log. At the
// start (no sound device, a data folder where progress cannot be kept): a service object that
// survives scene loads shows each once as a toast, one after another, as soon as a scene with the
// toast is up. During play, `SavingNotices` tells the player when progress stops being saved.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"

namespace tilemoor {

// The start's own notices, in the player's language at the moment they are asked for.
std::string NoSoundNotice();
std::string RecordDamagedNotice();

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

// Tells the player, in their language, when the store's commits start failing during play (a
// full disk, a record that turned read-only): a toast at the first failed commit, and again when
// commits still fail kRepeatSeconds after the last one was shown; a commit that succeeds ends
// the run of failures, so the next failure is told at once. Lives across scene loads.
class SavingNotices : public engine::Component {
public:
    static constexpr double kRepeatSeconds = 60;
    void Update() override;

private:
    bool told_ = false;
    double toldAt_ = 0;            // game time of the last notice
    uint64_t failuresAtTold_ = 0;  // failed commits counted when it was shown
};

// The notice for a save problem in the player's language (the record's stored language).
std::string SaveProblemNotice(engine::SaveProblem problem);

// The start-up notices, in order: why progress is not kept (`saving`, nothing when None), and a
// damaged record set aside for a fresh one.
std::vector<std::string> StartupMessages(engine::SaveProblem saving, bool recordDamaged);

// Adds the notices object to the world (nothing when `messages` is empty and no sound device is
// awaited), which lives until it has shown them all.
StartupNotices* AddStartupNotices(engine::World& world, std::vector<std::string> messages,
                                  bool awaitSound = false);

// Adds the saving notices to the world, for the whole run.
SavingNotices& AddSavingNotices(engine::World& world);

}  // namespace tilemoor
