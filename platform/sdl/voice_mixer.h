#pragma once
// The mix of the sound device: a fixed number of voices, each playing one clip from its start,
// once or looped, at a volume of its own, summed into mono signed 16-bit samples at kMixRate and
// clamped to the sample's range, so that loud voices together saturate instead of wrapping. A
// looped clip's last sample is followed by its first. A voice whose clip is still decoding waits
// at its start and plays once the clip is in; one whose clip was refused falls silent.
//
// Not synchronised: the device's owner holds the device's lock around every call while the
// device runs, and Mix is called from the device's callback.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/sound_clip.h"

namespace frontend {

class VoiceMixer {
public:
    explicit VoiceMixer(int voices) : voices_(static_cast<std::size_t>(voices)) {}

    int size() const { return static_cast<int>(voices_.size()); }
    // Plays `clip` on `voice` from its start, ending whatever it played.
    void Play(int voice, const SoundClip* clip, float volume, bool loop);
    void Stop(int voice);
    void SetVolume(int voice, float volume);
    // Whether the voice holds a clip it has not finished (or is waiting for).
    bool Busy(int voice) const;
    float Volume(int voice) const { return voices_[Index(voice)].volume; }
    // The first voice of [first, end) that is not busy, else the one started longest ago.
    int FreeOrOldest(int first, int end) const;
    // Writes the next `frames` samples of the mix.
    void Mix(std::int16_t* out, std::size_t frames);

    // A volume in [0, 1] (anything else, NaN included, taken to the nearer end or 0) as the
    // gain a sample is scaled by, 1 << kGainBits being full volume.
    static constexpr int kGainBits = 15;
    static std::int32_t Gain(float volume);

private:
    struct Voice {
        const SoundClip* clip = nullptr;
        std::size_t at = 0;  // the next sample of the clip
        std::int32_t gain = 0;
        float volume = 0;
        bool loop = false;
        std::uint64_t started = 0;  // the order in which voices were started
    };
    static std::size_t Index(int voice) { return static_cast<std::size_t>(voice); }
    // Adds a voice's next samples to `sum`, advancing it (and ending it at a one-shot's end).
    static void Add(Voice& voice, std::int32_t* sum, std::size_t frames);

    std::vector<Voice> voices_;
    std::uint64_t starts_ = 0;
};

}  // namespace frontend
