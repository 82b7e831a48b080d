#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/log.h"

namespace frontend {

namespace {

constexpr int kOneShotGroup = 1;

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::MixerAudio(std::string assetDir) : assets_(std::move(assetDir)) {}

MixerAudio::~MixerAudio() { Close(); }

bool MixerAudio::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Error(std::string("Audio device unavailable, running silent: ") +
                           SDL_GetError());
        GiveUp();
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::Log::Error(std::string("Audio device unavailable, running silent: ") +
                           Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        GiveUp();
        return false;
    }
    Mix_AllocateChannels(kLoopChannels + kOneShotChannels);
    Mix_ReserveChannels(kLoopChannels);
    Mix_GroupChannels(kLoopChannels, kLoopChannels + kOneShotChannels - 1, kOneShotGroup);
    loopOwners_.assign(kLoopChannels, nullptr);
    open_ = true;
    closed_ = false;
    for (auto& [source, loop] : std::exchange(wanted_, {}))
        StartLoop(source, loop.clip, loop.volume);
    return true;
}

void MixerAudio::GiveUp() {
    wanted_.clear();
    closed_ = true;
}

void MixerAudio::Close() {
    GiveUp();
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [clip, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    chunks_.clear();
    loops_.clear();
    loopOwners_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (SDL_RWops* rw = assets_.Open(clip)) {
        chunk = Mix_LoadWAV_RW(rw, 1);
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
    int channel = Mix_GroupAvailable(kOneShotGroup);
    if (channel < 0) {
        channel = Mix_GroupOldest(kOneShotGroup);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
    }
    Mix_Volume(channel, MixVolume(volume));
    Mix_PlayChannel(channel, chunk, 0);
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
        Mix_HaltChannel(channel);
    }
    Mix_Volume(channel, MixVolume(volume));
    if (chunk) Mix_PlayChannel(channel, chunk, -1);
}

void MixerAudio::StopLoop(const void* source) {
    std::erase_if(wanted_, [source](const auto& loop) { return loop.first == source; });
    auto it = loops_.find(source);
    if (it == loops_.end()) return;
    Mix_HaltChannel(it->second);
    loopOwners_[it->second] = nullptr;
    loops_.erase(it);
}

void MixerAudio::SetLoopVolume(const void* source, float volume) {
    if (WantedLoop* loop = Wanted(source)) loop->volume = volume;
    if (int channel = LoopChannel(source); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

int MixerAudio::LoopChannel(const void* source) const {
    auto it = loops_.find(source);
    return it == loops_.end() ? -1 : it->second;
}

}  // namespace frontend
