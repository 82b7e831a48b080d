#pragma once
// The sound player: the tap effect of every screen button and the background music, both under
// the record's MUSIC setting (0 = on), which it reads each time it decides. One lives for the
// whole run; a copy that arrives with a later scene destroys itself as it is created.

#include "platform/engine/widgets.h"

namespace tilemoor {

class Sound : public engine::Component {
public:
    static inline Sound* instance = nullptr;

    engine::AudioSource* audioBtnTap = nullptr;
    engine::AudioSource* audioBGM = nullptr;

    // Plays the source from its start when sound is on.
    void PlaySfx(engine::AudioSource* sfx);
    // Stops the source when sound is on.
    void StopSfx(engine::AudioSource* sfx);

    void Awake() override;
    void Update() override;  // the music follows the setting
    void OnDestroy() override;

    // The tap effect of a screen button: PlaySfx(audioBtnTap) of the live player.
    static void Tap() { instance->PlaySfx(instance->audioBtnTap); }
};

}  // namespace tilemoor
