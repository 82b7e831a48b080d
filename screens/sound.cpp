/*
 * Gates every sound on the music setting in the player record, read afresh at each decision.
 * Update applies the same test to the background music on every call, so it stops once the setting
 * is off and starts again whenever it is found silent with the setting on.
 */
#include "screens/sound.h"

#include "platform/engine/single_instance.h"
#include "record/user_record.h"

namespace tilemoor {

namespace {
bool SoundOn() { return UserRecord::GetMusic() == 0; }
}  // namespace

void Sound::Awake() { engine::ClaimSingleInstance(instance, *this); }

void Sound::OnDestroy() { engine::ReleaseSingleInstance(instance, *this); }

void Sound::PlaySfx(engine::AudioSource* sfx) {
    if (SoundOn()) sfx->Play();
}

void Sound::StopSfx(engine::AudioSource* sfx) {
    if (SoundOn()) sfx->Stop();
}

void Sound::Update() {
    if (!SoundOn())
        audioBGM->Stop();
    else if (!audioBGM->isPlaying())
        audioBGM->Play();
}

}  // namespace tilemoor
