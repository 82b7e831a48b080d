/*
 * Mixes the voices through 32-bit sums: Mix clears a small block, lets Add put each playing
 * voice's scaled samples into it, then clamps the block into the output. Play, Stop and SetVolume
 * act by rewriting a voice's entry, which the next Mix picks up.
 */
#include "platform/sdl/voice_mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frontend {

std::int32_t VoiceMixer::Gain(float volume) {
    // Written as a negation so that NaN, which compares false with everything, gives 0 too.
    if (!(volume > 0)) return 0;
    return static_cast<std::int32_t>(std::lround(std::min(volume, 1.f) * (1 << kGainBits)));
}

void VoiceMixer::Play(int voice, const SoundClip* clip, float volume, bool loop) {
    Voice& v = voices_[Index(voice)];
    v = {clip, 0, Gain(volume), volume, loop, ++starts_};
}

void VoiceMixer::Stop(int voice) {
    Voice& v = voices_[Index(voice)];
    v.clip = nullptr;
    v.at = 0;
}

void VoiceMixer::SetVolume(int voice, float volume) {
    Voice& v = voices_[Index(voice)];
    v.volume = volume;
    v.gain = Gain(volume);
}

bool VoiceMixer::Busy(int voice) const {
    const Voice& v = voices_[Index(voice)];
    return v.clip && v.clip->state.load(std::memory_order_acquire) != ClipState::Failed;
}

// Play numbers the starts in rising order, so the smallest number is the oldest; an empty range
// returns first.
int VoiceMixer::FreeOrOldest(int first, int end) const {
    int oldest = first;
    for (int voice = first; voice < end; ++voice) {
        if (!Busy(voice)) return voice;
        if (voices_[Index(voice)].started < voices_[Index(oldest)].started) oldest = voice;
    }
    return oldest;
}

void VoiceMixer::Add(Voice& voice, std::int32_t* sum, std::size_t frames) {
    const ClipState state = voice.clip->state.load(std::memory_order_acquire);
    if (state == ClipState::Decoding) return;
    const std::vector<std::int16_t>& samples = voice.clip->samples;
    // An empty clip has to end here: n would stay 0 below, and a looped voice would never leave
    // the loop.
    if (state == ClipState::Failed || samples.empty()) {
        voice.clip = nullptr;
        return;
    }
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t n = std::min(frames - done, samples.size() - voice.at);
        const std::int16_t* from = samples.data() + voice.at;
        // The product is at most 32768 * 32768 = 2^30 in size, so it fits; at half volume the gain
        // is 16384 and a sample of 1000 adds 500.
        for (std::size_t i = 0; i < n; ++i) sum[done + i] += (from[i] * voice.gain) >> kGainBits;
        done += n;
        voice.at += n;
        if (voice.at < samples.size()) continue;
        // A looped clip goes on from its first sample within the same block, leaving no gap.
        voice.at = 0;
        if (!voice.loop) {
            voice.clip = nullptr;
            return;
        }
    }
}

void VoiceMixer::Mix(std::int16_t* out, std::size_t frames) {
    constexpr std::size_t kBlock = 512;
    std::int32_t sum[kBlock];
    for (std::size_t start = 0; start < frames; start += kBlock) {
        const std::size_t n = std::min(kBlock, frames - start);
        std::fill_n(sum, n, 0);
        for (Voice& voice : voices_)
            if (voice.clip) Add(voice, sum, n);
        for (std::size_t i = 0; i < n; ++i)
            out[start + i] = static_cast<std::int16_t>(
                std::clamp<std::int32_t>(sum[i], std::numeric_limits<std::int16_t>::min(),
                                         std::numeric_limits<std::int16_t>::max()));
    }
}

}  // namespace frontend
