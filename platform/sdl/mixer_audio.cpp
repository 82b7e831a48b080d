/*
 * Plays looped and one-shot clips through one SDL audio device, whose callback pulls samples from
 * a shared VoiceMixer. The device is opened in place by Open, or by StartOpening with
 * FinishOpening collecting the result later; both routes end in Adopt. Loops asked for before then
 * wait in wanted_ and are started by Adopt, while one-shots are dropped. While the device is open,
 * voices are read and changed under its lock, because the callback runs on SDL's own thread.
 */
#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/engine/log.h"

namespace frontend {

namespace {

// Loop voices come first, so a voice number below kLoopVoices is also its index in loopOwners_.
constexpr int kFirstOneShot = MixerAudio::kLoopVoices;
constexpr int kVoices = MixerAudio::kLoopVoices + MixerAudio::kOneShotVoices;

// SDL's audio callback: the next stretch of the mix, straight into the device's buffer.
void SDLCALL FillFromMixer(void* mixer, Uint8* stream, int bytes) {
    // SDL counts bytes and the mixer counts samples: a 2048-byte buffer is 1024 mono 16-bit
    // samples.
    static_cast<VoiceMixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                         static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace

// Keeps the audio callback from running for as long as it lives. With device 0 it locks nothing,
// so voices can also be queried when no device is open.
class MixerAudio::Locked {
public:
    explicit Locked(SDL_AudioDeviceID device) : device_(device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~Locked() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SDL_AudioDeviceID device_;
};

MixerAudio::MixerAudio(std::string assetDir) : clips_(std::move(assetDir)) {}

MixerAudio::~MixerAudio() { Close(); }

// May run on the opener thread, so failure is returned as text for Adopt to log. SDL opens the
// device paused, so the mixer is not called before Adopt starts it.
MixerAudio::Opened MixerAudio::OpenDevice(VoiceMixer* mixer) {
    // SDL's audio and its device first: without them libvorbisfile is not loaded at all.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {0, SDL_GetError()};
    // The mix's own layout; SDL converts where the device's differs.
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = FillFromMixer;
    wanted.userdata = mixer;
    Opened opened;
    opened.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!opened.device) opened.problem = SDL_GetError();
    if (opened.device && !VorbisAvailable(opened.problem)) {
        SDL_CloseAudioDevice(opened.device);
        opened.device = 0;
    }
    // Undoes the SDL_InitSubSystem above. When a device is returned, Close makes the matching call
    // instead.
    if (!opened.device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return opened;
}

bool MixerAudio::Adopt(Opened opened) {
    if (!opened.device) return Unavailable(opened.problem);
    device_ = opened.device;
    loopOwners_.assign(kLoopVoices, nullptr);
    open_ = true;
    closed_ = false;
    SDL_PauseAudioDevice(device_, 0);
    // open_ must already be true here, or StartLoop would put these loops back in wanted_ instead
    // of playing them.
    for (auto& [source, loop] : std::exchange(wanted_, {}))
        StartLoop(source, loop.clip, loop.volume);
    return true;
}

bool MixerAudio::Open() {
    if (open_) return true;
    // Does not wait for the thread: while it is still opening the device, the result is false.
    if (opener_.joinable()) return FinishOpening().value_or(open_);
    return Adopt(OpenDevice(&mixer_));
}

void MixerAudio::StartOpening(std::function<void()> wake) {
    if (open_ || opener_.joinable() || opening_) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    opening_ = OpenDevice(&mixer_);
    opened_ = true;
    if (wake) wake();
#else
    try {
        opener_ = std::thread([this, wake = std::move(wake)] {
            opening_ = OpenDevice(&mixer_);
            // Published after opening_ is written. The release pairs with the acquire in
            // FinishOpening, which may then read opening_ without a lock.
            opened_.store(true, std::memory_order_release);
            SDL_TLSCleanup();  // SDL keeps its error text per thread
            if (wake) wake();
        });
    } catch (const std::system_error&) {
        opening_ = OpenDevice(&mixer_);  // no thread to be had: open it here
        opened_ = true;
        if (wake) wake();
    }
#endif
}

// Empty when there is no finished opening to collect; otherwise whether the device opened. Each
// result is handed over once.
std::optional<bool> MixerAudio::FinishOpening() {
    clips_.ReportProblems();
    if (!opened_.load(std::memory_order_acquire)) return std::nullopt;
    // The thread may still be inside wake after setting the flag. Where the device was opened
    // without a thread there is nothing to join.
    if (opener_.joinable()) opener_.join();
    opened_ = false;
    Opened result = std::move(*opening_);
    opening_.reset();
    return Adopt(std::move(result));
}

bool MixerAudio::Unavailable(const std::string& why) {
    engine::Log::Error("Audio device unavailable, running silent: " + why);
    GiveUp();
    return false;
}

// With closed_ set, StartLoop drops requests instead of collecting them for a device that is not
// coming. A later successful Adopt clears it.
void MixerAudio::GiveUp() {
    wanted_.clear();
    closed_ = true;
}

void MixerAudio::Close() {
    // An opening under way ends first; a device it opened is then closed like any other.
    if (opener_.joinable()) {
        opener_.join();
        if (opening_ && opening_->device) {
            device_ = opening_->device;
            open_ = true;
        }
        opening_.reset();
        opened_ = false;
    }
    GiveUp();
    if (!open_) return;
    SDL_CloseAudioDevice(device_);  // the mix stops here, before its clips go
    device_ = 0;
    // No lock is needed once the device is closed. Voices point at clips, so they are stopped
    // before clips_.Clear().
    for (int voice = 0; voice < kVoices; ++voice) mixer_.Stop(voice);
    clips_.ReportProblems();
    clips_.Clear();
    loops_.clear();
    loopOwners_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

void MixerAudio::PlayOneShot(const std::string& clip, float volume) {
    clips_.ReportProblems();
    if (!open_) return;
    const SoundClip* sound = clips_.Get(clip);
    // Turned away before a voice is picked, so a failed clip cannot displace a one-shot still
    // playing.
    if (sound->state.load(std::memory_order_acquire) == ClipState::Failed) return;
    Locked lock(device_);
    mixer_.Play(mixer_.FreeOrOldest(kFirstOneShot, kVoices), sound, volume, false);
}

MixerAudio::WantedLoop* MixerAudio::Wanted(const void* source) {
    auto it = std::find_if(wanted_.begin(), wanted_.end(),
                           [source](const auto& loop) { return loop.first == source; });
    return it == wanted_.end() ? nullptr : &it->second;
}

// A source has at most one loop: calling again replaces its waiting request, or plays the new clip
// on the voice it already holds.
void MixerAudio::StartLoop(const void* source, const std::string& clip, float volume) {
    clips_.ReportProblems();
    if (!open_) {
        if (closed_) return;
        if (WantedLoop* loop = Wanted(source))
            *loop = {clip, volume};
        else
            wanted_.emplace_back(source, WantedLoop{clip, volume});
        return;
    }
    int voice = LoopVoice(source);
    if (voice < 0) {
        // A null owner marks a free voice: with owners {A, null, B} the new loop gets voice 1.
        auto free = std::find(loopOwners_.begin(), loopOwners_.end(), nullptr);
        if (free == loopOwners_.end()) {
            engine::Log::Error("Audio: no free loop voice for " + clip);
            return;
        }
        voice = static_cast<int>(free - loopOwners_.begin());
        *free = source;
        loops_[source] = voice;
    }
    const SoundClip* sound = clips_.Get(clip);
    Locked lock(device_);
    mixer_.Play(voice, sound, volume, true);
}

void MixerAudio::StopLoop(const void* source) {
    std::erase_if(wanted_, [source](const auto& loop) { return loop.first == source; });
    auto it = loops_.find(source);
    if (it == loops_.end()) return;
    {
        // The lock covers the mixer alone; the callback does not use loops_ or loopOwners_.
        Locked lock(device_);
        mixer_.Stop(it->second);
    }
    loopOwners_[static_cast<std::size_t>(it->second)] = nullptr;
    loops_.erase(it);
}

void MixerAudio::SetLoopVolume(const void* source, float volume) {
    // A loop still waiting for the device takes the new volume along when Adopt starts it.
    if (WantedLoop* loop = Wanted(source)) loop->volume = volume;
    if (int voice = LoopVoice(source); voice >= 0) {
        Locked lock(device_);
        mixer_.SetVolume(voice, volume);
    }
}

int MixerAudio::LoopVoice(const void* source) const {
    auto it = loops_.find(source);
    return it == loops_.end() ? -1 : it->second;
}

bool MixerAudio::Playing(int voice) const {
    // Accepts the -1 that LoopVoice gives for a source without a voice.
    if (voice < 0 || voice >= kVoices) return false;
    Locked lock(device_);
    return mixer_.Busy(voice);
}

float MixerAudio::Volume(int voice) const {
    if (voice < 0 || voice >= kVoices) return 0;
    Locked lock(device_);
    return mixer_.Volume(voice);
}

int MixerAudio::PlayingCount() const {
    int playing = 0;
    // The lock is taken anew for each voice, so a sound may end during the count.
    for (int voice = 0; voice < kVoices; ++voice) playing += Playing(voice) ? 1 : 0;
    return playing;
}

void MixerAudio::Settle() {
    clips_.Wait();
    clips_.ReportProblems();
}

}  // namespace frontend
