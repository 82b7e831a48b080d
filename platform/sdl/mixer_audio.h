#pragma once
// Sound through SDL_mixer, behind the engine's audio backend. One-shots play on a free channel of
// the one-shot group (the oldest one is cut when all are busy); each looping source gets a
// reserved channel of its own, so its volume and stop never touch other sounds. Clips (OGG or
// WAV, asset paths) are decoded once and kept. SDL2_mixer itself is loaded by the first Open,
// not at start. When it cannot be loaded or the audio device cannot be opened, Open logs one error
// line and returns false, and the game runs silent.
//
// The device may open after sounds were asked for (the window opens it after its first frame,
// on a thread of its own, since finding a sound server can take a tenth of a second): loops
// started before it opens, with their latest volume and less any stopped since, start playing
// when it does; one-shots asked for before are dropped, their moment being gone. Only the opening
// runs on that thread; everything else, and the completion of the opening, runs on the caller's.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

    // Opens the device now, on this thread; false (with a log line) when it cannot be opened.
    bool Open();
    // Starts opening the device on a thread of its own; `wake` is called on that thread when it
    // has finished, and FinishOpening then completes it here. Where no thread can be started
    // (a build without threads, or none left), the device is opened here before it returns.
    void StartOpening(std::function<void()> wake);
    // Once an opening started by StartOpening has finished: completes it (the waiting loops
    // start) and returns whether the device opened, once; nothing before or after that.
    std::optional<bool> FinishOpening();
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
    // What opening the device found: SDL2_mixer's table when it opened, else why not.
    struct Opened {
        const MixerApi* mix = nullptr;
        std::string problem;
    };
    // Starts SDL's audio, loads SDL2_mixer and opens the device with its channels; touches no
    // member, so that it may run on another thread.
    static Opened OpenDevice();
    // Takes on what OpenDevice found (the device and the waiting loops, or the failure).
    bool Adopt(Opened opened);
    Mix_Chunk* Chunk(const std::string& clip);
    // The loop a source started before the device opened, or null.
    WantedLoop* Wanted(const void* source);
    // Forgets the loops waiting for the device and keeps no more (no device, or closed).
    void GiveUp();
    // Logs why the device cannot be opened, gives up and returns false.
    bool Unavailable(const std::string& why);

    Assets assets_;
    std::thread opener_;               // the opening started by StartOpening, until finished
    std::atomic<bool> opened_{false};  // the opener has stored its result in `opening_`
    std::optional<Opened> opening_;    // the opener's result, until FinishOpening
    const MixerApi* mix_ = nullptr;    // SDL2_mixer, from the first Open
    bool open_ = false;
    bool closed_ = false;  // failed to open or closed: loops asked for are not kept
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: cannot be loaded
    std::unordered_map<const void*, int> loops_;
    std::vector<const void*> loopOwners_;  // per loop channel
    // Loops started while the device is not open, in the order they were started.
    std::vector<std::pair<const void*, WantedLoop>> wanted_;
};

}  // namespace frontend
