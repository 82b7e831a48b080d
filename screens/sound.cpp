#include "screens/sound.h"

#include "platform/engine/world.h"
#include "record/user_record.h"

namespace tilemoor {

namespace {
bool SoundOn() { return UserRecord::GetMusic() == 0; }
}  // namespace

void Sound::Awake() {
    if (instance && instance != this) {
        world().Destroy(gameObject());
        return;
    }
    instance = this;
    world().DontDestroyOnLoad(gameObject());
}

void Sound::OnDestroy() {
    if (instance == this) instance = nullptr;
}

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
