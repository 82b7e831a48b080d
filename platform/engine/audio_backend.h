#pragma once
// The sound device the front end gives the game: the desktop plays through its own mixer on SDL's
// audio device, headless records what would play. Sources are told apart by the address of their AudioSource.

#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void PlayOneShot(const std::string& clip, float volume) = 0;
    virtual void StartLoop(const void* source, const std::string& clip, float volume) = 0;
    virtual void StopLoop(const void* source) = 0;
    virtual void SetLoopVolume(const void* source, float volume) = 0;
};

}  // namespace engine
