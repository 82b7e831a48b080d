#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "platform/engine/log.h"
#include "platform/os/shared_library.h"

namespace frontend {

// SDL2_mixer's functions, bound by name once SDL has first opened its audio. The program does
// not link SDL2_mixer, so the start does not load it and its decoders (fluidsynth and the rest);
// the window opens the device only after its first frame. Each pointer has the type of the real
// declaration.
#define TM_MIXER_FUNCTIONS(X)                 \
    X(init, Mix_Init)                         \
    X(quit, Mix_Quit)                         \
    X(openAudio, Mix_OpenAudio)               \
    X(closeAudio, Mix_CloseAudio)             \
    X(allocateChannels, Mix_AllocateChannels) \
    X(reserveChannels, Mix_ReserveChannels)   \
    X(groupChannels, Mix_GroupChannels)       \
    X(groupAvailable, Mix_GroupAvailable)     \
    X(groupOldest, Mix_GroupOldest)           \
    X(haltChannel, Mix_HaltChannel)           \
    X(volume, Mix_Volume)                     \
    X(playChannel, Mix_PlayChannel)           \
    X(loadWav, Mix_LoadWAV_RW)                \
    X(freeChunk, Mix_FreeChunk)
struct MixerApi {
    os::SharedLibrary library;
    TM_MIXER_FUNCTIONS(TM_LIBRARY_FUNCTION)

    // Loads the library and binds every function; false with library.error() saying why.
    bool Load() {
#if defined(__EMSCRIPTEN__)
        // The web build links SDL2_mixer into its one module: nothing is loaded at run time.
        TM_MIXER_FUNCTIONS(TM_LIBRARY_LINKED)
        return true;
#else
        return library.Open("libSDL2_mixer-2.0.so.0") TM_MIXER_FUNCTIONS(TM_LIBRARY_BIND);
#endif
    }
};
#undef TM_MIXER_FUNCTIONS

namespace {

constexpr int kOneShotGroup = 1;

// SDL2_mixer, loaded by the first opening of the device in the process, or null with `error`
// saying why it cannot be loaded. Kept to the end of the process: SDL's audio thread runs the
// library's mixer until the device closes.
const MixerApi* LoadMixer(std::string& error) {
    static std::string problem;
    static const MixerApi* const api = os::LoadTable<MixerApi>(problem);
    error = problem;
    return api;
}

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::MixerAudio(std::string assetDir) : assets_(std::move(assetDir)) {}

MixerAudio::~MixerAudio() { Close(); }

MixerAudio::Opened MixerAudio::OpenDevice() {
    // SDL's audio first: with no sound device SDL2_mixer is not loaded at all.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {nullptr, SDL_GetError()};
    Opened opened;
    const MixerApi* mix = LoadMixer(opened.problem);
    if (!mix) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return opened;
    }
    mix->init(MIX_INIT_OGG);
    if (mix->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        opened.problem = Mix_GetError();
        mix->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return opened;
    }
    mix->allocateChannels(kLoopChannels + kOneShotChannels);
    mix->reserveChannels(kLoopChannels);
    mix->groupChannels(kLoopChannels, kLoopChannels + kOneShotChannels - 1, kOneShotGroup);
    opened.mix = mix;
    return opened;
}

bool MixerAudio::Adopt(Opened opened) {
    if (!opened.mix) return Unavailable(opened.problem);
    mix_ = opened.mix;
    loopOwners_.assign(kLoopChannels, nullptr);
    open_ = true;
    closed_ = false;
    for (auto& [source, loop] : std::exchange(wanted_, {}))
        StartLoop(source, loop.clip, loop.volume);
    return true;
}

bool MixerAudio::Open() {
    if (open_) return true;
    if (opener_.joinable()) return FinishOpening().value_or(open_);
    return Adopt(OpenDevice());
}

void MixerAudio::StartOpening(std::function<void()> wake) {
    if (open_ || opener_.joinable() || opening_) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    opening_ = OpenDevice();
    opened_ = true;
    if (wake) wake();
#else
    try {
        opener_ = std::thread([this, wake = std::move(wake)] {
            opening_ = OpenDevice();
            opened_.store(true, std::memory_order_release);
            SDL_TLSCleanup();  // SDL keeps its error text per thread
            if (wake) wake();
        });
    } catch (const std::system_error&) {
        opening_ = OpenDevice();  // no thread to be had: open it here
        opened_ = true;
        if (wake) wake();
    }
#endif
}

std::optional<bool> MixerAudio::FinishOpening() {
    if (!opened_.load(std::memory_order_acquire)) return std::nullopt;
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

void MixerAudio::GiveUp() {
    wanted_.clear();
    closed_ = true;
}

void MixerAudio::Close() {
    // An opening under way ends first; a device it opened is then closed like any other.
    if (opener_.joinable()) {
        opener_.join();
        if (opening_ && opening_->mix) {
            mix_ = opening_->mix;
            open_ = true;
        }
        opening_.reset();
        opened_ = false;
    }
    GiveUp();
    if (!open_) return;
    mix_->haltChannel(-1);
    for (auto& [clip, chunk] : chunks_)
        if (chunk) mix_->freeChunk(chunk);
    chunks_.clear();
    loops_.clear();
    loopOwners_.clear();
    mix_->closeAudio();
    mix_->quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (SDL_RWops* rw = assets_.Open(clip)) {
        chunk = mix_->loadWav(rw, 1);
        if (!chunk) Assets::ReportOnce(clip, std::string("cannot decode sound: ") + Mix_GetError());
    } else {
        Assets::ReportOnce(clip, "missing sound file " + assets_.Resolve(clip));
    }
    chunks_[clip] = chunk;
    return chunk;
}

void MixerAudio::PlayOneShot(const std::string& clip, float volume) {
    if (!open_) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    int channel = mix_->groupAvailable(kOneShotGroup);
    if (channel < 0) {
        channel = mix_->groupOldest(kOneShotGroup);
        if (channel < 0) return;
        mix_->haltChannel(channel);
    }
    mix_->volume(channel, MixVolume(volume));
    mix_->playChannel(channel, chunk, 0);
}

MixerAudio::WantedLoop* MixerAudio::Wanted(const void* source) {
    auto it = std::find_if(wanted_.begin(), wanted_.end(),
                           [source](const auto& loop) { return loop.first == source; });
    return it == wanted_.end() ? nullptr : &it->second;
}

void MixerAudio::StartLoop(const void* source, const std::string& clip, float volume) {
    if (!open_) {
        if (closed_) return;
        if (WantedLoop* loop = Wanted(source))
            *loop = {clip, volume};
        else
            wanted_.emplace_back(source, WantedLoop{clip, volume});
        return;
    }
    Mix_Chunk* chunk = Chunk(clip);
    int channel = LoopChannel(source);
    if (channel < 0) {
        auto free = std::find(loopOwners_.begin(), loopOwners_.end(), nullptr);
        if (free == loopOwners_.end()) {
            engine::Log::Error("Audio: no free loop channel for " + clip);
            return;
        }
        channel = static_cast<int>(free - loopOwners_.begin());
        *free = source;
        loops_[source] = channel;
    } else {
        mix_->haltChannel(channel);
    }
    mix_->volume(channel, MixVolume(volume));
    if (chunk) mix_->playChannel(channel, chunk, -1);
}

void MixerAudio::StopLoop(const void* source) {
    std::erase_if(wanted_, [source](const auto& loop) { return loop.first == source; });
    auto it = loops_.find(source);
    if (it == loops_.end()) return;
    mix_->haltChannel(it->second);
    loopOwners_[it->second] = nullptr;
    loops_.erase(it);
}

void MixerAudio::SetLoopVolume(const void* source, float volume) {
    if (WantedLoop* loop = Wanted(source)) loop->volume = volume;
    if (int channel = LoopChannel(source); channel >= 0) mix_->volume(channel, MixVolume(volume));
}

int MixerAudio::LoopChannel(const void* source) const {
    auto it = loops_.find(source);
    return it == loops_.end() ? -1 : it->second;
}

}  // namespace frontend
