#pragma once
// Sound through SDL_mixer, behind the engine's audio backend. One-shots play on a free channel of
// the one-shot group (the oldest one is cut when all are busy); each looping source gets a
// reserved channel of its own, so its volume and stop never touch other sounds. Clips (OGG or
// WAV, asset paths) are decoded once and kept. SDL2_mixer itself is loaded by the first Open,
// not at start. When it cannot be loaded or the audio device cannot be opened, Open logs one error
// line and returns false, and the game runs silent.
//
// The device may open after sounds were asked for (the window opens it after its first frame,
// since finding a sound server can take a tenth of a second): loops started before Open, with
// their latest volume and less any stopped since, start playing when it opens; one-shots asked
// for before are dropped, their moment being gone.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/widgets.h"
#include "platform/sdl/assets.h"

namespace frontend {

struct MixerApi;

class MixerAudio : public engine::AudioBackend {
public:
    explicit MixerAudio(std::string assetDir);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool Open();
    void Close();
    bool isOpen() const { return open_; }

    void PlayOneShot(const std::string& clip, float volume) override;
    void StartLoop(const void* source, const std::string& clip, float volume) override;
    void StopLoop(const void* source) override;
    void SetLoopVolume(const void* source, float volume) override;

    // The channel a looping source plays on, or -1.
    int LoopChannel(const void* source) const;

    static constexpr int kLoopChannels = 8;
    static constexpr int kOneShotChannels = 24;

private:
    struct WantedLoop {
        std::string clip;
        float volume = 1;
    };
    Mix_Chunk* Chunk(const std::string& clip);
    // The loop a source started before the device opened, or null.
    WantedLoop* Wanted(const void* source);
    // Forgets the loops waiting for the device and keeps no more (no device, or closed).
    void GiveUp();
    // Logs why the device cannot be opened, gives up and returns false.
    bool Unavailable(const std::string& why);

    Assets assets_;
    const MixerApi* mix_ = nullptr;  // SDL2_mixer, from the first Open
    bool open_ = false;
    bool closed_ = false;  // failed to open or closed: loops asked for are not kept
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: cannot be loaded
    std::unordered_map<const void*, int> loops_;
    std::vector<const void*> loopOwners_;  // per loop channel
    // Loops started while the device is not open, in the order they were started.
    std::vector<std::pair<const void*, WantedLoop>> wanted_;
};

}  // namespace frontend
