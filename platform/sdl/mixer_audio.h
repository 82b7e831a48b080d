#pragma once
// Sound through SDL's own audio device, mixed by the game's VoiceMixer, behind the engine's audio
// backend. One-shots play on a free voice of the one-shot group (the oldest one is cut when all
// are busy); each looping source gets a voice of its own, so its volume and stop never touch
// other sounds. Clips (Ogg Vorbis or WAV, asset paths) are decoded once, on a thread of their own
// (ClipLibrary), and kept while the device is open; a clip that cannot be read or decoded is one
// error line and silence for that clip. libvorbisfile is loaded by the first Open, not at start.
// When it cannot be loaded or the audio device cannot be opened, Open logs one error line and
// returns false, and the game runs silent.
//
// The device may open after sounds were asked for (the window opens it after its first frame,
// on a thread of its own, since finding a sound server can take a tenth of a second): loops
// started before it opens, with their latest volume and less any stopped since, start playing
// when it does; one-shots asked for before are dropped, their moment being gone. Only the opening
// and the decoding run on threads of their own; everything else, the completion of the opening
// and the logging of clips' problems, runs on the caller's.

#include <SDL2/SDL.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/widgets.h"
#include "platform/sdl/sound_clip.h"
#include "platform/sdl/voice_mixer.h"

namespace frontend {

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
    // start) and returns whether the device opened, once; nothing before or after that. Called
    // every frame, it also logs the problems of clips decoded since.
    std::optional<bool> FinishOpening();
    void Close();
    bool isOpen() const { return open_; }

    void PlayOneShot(const std::string& clip, float volume) override;
    void StartLoop(const void* source, const std::string& clip, float volume) override;
    void StopLoop(const void* source) override;
    void SetLoopVolume(const void* source, float volume) override;

    // The voice a looping source plays on, or -1.
    int LoopVoice(const void* source) const;
    // Whether a voice plays (or waits for its clip's decoding), and at what volume.
    bool Playing(int voice) const;
    float Volume(int voice) const;
    // How many voices play.
    int PlayingCount() const;
    // Waits until every clip asked for has decoded, and logs the problems of those that failed.
    void Settle();

    static constexpr int kLoopVoices = 8;
    static constexpr int kOneShotVoices = 24;

private:
    struct WantedLoop {
        std::string clip;
        float volume = 1;
    };
    // What opening the device found: the device when it opened, else why not.
    struct Opened {
        SDL_AudioDeviceID device = 0;
        std::string problem;
    };
    // Holds the device's lock for a scope (the mix runs on SDL's audio thread).
    class Locked;
    // Starts SDL's audio, opens the device, paused, to be mixed by `mixer`, and loads
    // libvorbisfile; touches no member, so that it may run on another thread.
    static Opened OpenDevice(VoiceMixer* mixer);
    // Takes on what OpenDevice found (the device and the waiting loops, or the failure).
    bool Adopt(Opened opened);
    // The loop a source started before the device opened, or null.
    WantedLoop* Wanted(const void* source);
    // Forgets the loops waiting for the device and keeps no more (no device, or closed).
    void GiveUp();
    // Logs why the device cannot be opened, gives up and returns false.
    bool Unavailable(const std::string& why);

    ClipLibrary clips_;
    VoiceMixer mixer_{kLoopVoices + kOneShotVoices};  // mixed on SDL's audio thread while open
    std::thread opener_;               // the opening started by StartOpening, until finished
    std::atomic<bool> opened_{false};  // the opener has stored its result in `opening_`
    std::optional<Opened> opening_;    // the opener's result, until FinishOpening
    SDL_AudioDeviceID device_ = 0;
    bool open_ = false;
    bool closed_ = false;  // failed to open or closed: loops asked for are not kept
    std::unordered_map<const void*, int> loops_;
    std::vector<const void*> loopOwners_;  // per loop voice
    // Loops started while the device is not open, in the order they were started.
    std::vector<std::pair<const void*, WantedLoop>> wanted_;
};

}  // namespace frontend
