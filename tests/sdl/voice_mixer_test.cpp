// The mix, without a device: what it writes for known clips is compared sample for sample with
// the clips themselves, so no one has to listen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/sdl/voice_mixer.h"

namespace {

using frontend::ClipState;
using frontend::SoundClip;
using frontend::VoiceMixer;

void Fill(SoundClip& clip, std::vector<std::int16_t> samples) {
    clip.samples = std::move(samples);
    clip.state = ClipState::Ready;
}

std::vector<std::int16_t> Mix(VoiceMixer& mixer, std::size_t frames) {
    std::vector<std::int16_t> out(frames, 12345);  // anything the mix fails to write shows
    mixer.Mix(out.data(), out.size());
    return out;
}

TEST(VoiceMixer, OneVoiceAtFullVolumeIsItsClipThenSilence) {
    SoundClip clip;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 1500; ++i)
        samples.push_back(static_cast<std::int16_t>(std::lround(30000 * std::sin(i * 0.05))));
    Fill(clip, samples);
    VoiceMixer mixer(4);
    mixer.Play(2, &clip, 1, false);
    const std::vector<std::int16_t> out = Mix(mixer, samples.size() + 700);  // over blocks
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(samples.size()), out.end(),
                            [](std::int16_t s) { return s == 0; }));
    EXPECT_FALSE(mixer.Busy(2)) << "a one-shot ends with its clip";
}

// Voices are scaled by their own volumes and summed; a sum beyond the sample's range is held
// at its end instead of wrapping round.
TEST(VoiceMixer, VoicesSumAtTheirVolumesAndClamp) {
    const struct {
        std::int16_t a, b;
        float volumeA, volumeB;
        std::int16_t expected;
    } cases[] = {
        {20000, -5000, 1, 1, 15000},
        {20000, 20000, 1, 1, std::numeric_limits<std::int16_t>::max()},
        {-20000, -20000, 1, 1, std::numeric_limits<std::int16_t>::min()},
        {20000, 8000, 0.5f, 0.25f, 12000},
        {20000, 8000, 0, 1, 8000},
        {20000, 8000, 2, -1, 20000},  // volumes taken to [0, 1]
        {20000, 8000, NAN, 1, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a << " at " << c.volumeA << " + " << c.b << " at " << c.volumeB);
        SoundClip a, b;
        Fill(a, std::vector<std::int16_t>(100, c.a));
        Fill(b, std::vector<std::int16_t>(100, c.b));
        VoiceMixer mixer(2);
        mixer.Play(0, &a, c.volumeA, false);
        mixer.Play(1, &b, c.volumeB, false);
        const std::vector<std::int16_t> out = Mix(mixer, 100);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](std::int16_t s) {
            return s == c.expected;
        })) << out[0];
    }
}

// A loop's last sample is followed by its first, whatever stretches the device asks for, and a
// volume change or mute keeps its place.
TEST(VoiceMixer, ALoopWrapsSeamlessly) {
    SoundClip clip;
    std::vector<std::int16_t> ramp(97);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 100);
    Fill(clip, ramp);
    VoiceMixer mixer(1);
    mixer.Play(0, &clip, 1, true);
    std::vector<std::int16_t> out;
    for (std::size_t stretch : {37u, 1u, 600u, 96u, 97u, 1024u}) {
        const std::vector<std::int16_t> part = Mix(mixer, stretch);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], ramp[i % ramp.size()]) << i;
    EXPECT_TRUE(mixer.Busy(0));

    mixer.SetVolume(0, 0);
    EXPECT_EQ(Mix(mixer, 50), std::vector<std::int16_t>(50, 0));
    mixer.SetVolume(0, 1);
    const std::size_t at = (out.size() + 50) % ramp.size();
    EXPECT_EQ(Mix(mixer, 1)[0], ramp[at]) << "muted, it went on in its loop";
    mixer.Stop(0);
    EXPECT_FALSE(mixer.Busy(0));
    EXPECT_EQ(Mix(mixer, 10), std::vector<std::int16_t>(10, 0));
}

// A clip still decoding holds its voice at its start; a refused one frees it; the one-shot group
// takes a free voice first, then the one started longest ago.
TEST(VoiceMixer, WaitsForDecodingAndPicksFreeOrOldestVoices) {
    SoundClip later, refused, steady;
    Fill(steady, std::vector<std::int16_t>(1000, 100));
    refused.state = ClipState::Failed;
    VoiceMixer mixer(3);
    mixer.Play(0, &later, 1, false);
    mixer.Play(1, &refused, 1, false);
    mixer.Play(2, &steady, 1, false);
    EXPECT_TRUE(mixer.Busy(0));
    EXPECT_FALSE(mixer.Busy(1));
    EXPECT_EQ(mixer.FreeOrOldest(0, 3), 1);
    EXPECT_EQ(Mix(mixer, 10), std::vector<std::int16_t>(10, 100));

    Fill(later, std::vector<std::int16_t>(5, 1000));
    EXPECT_EQ(Mix(mixer, 6), (std::vector<std::int16_t>{1100, 1100, 1100, 1100, 1100, 100}))
        << "decoded, it plays from its start";
    EXPECT_EQ(mixer.FreeOrOldest(0, 3), 0);

    mixer.Play(0, &steady, 1, false);
    mixer.Play(1, &steady, 1, false);
    EXPECT_EQ(mixer.FreeOrOldest(0, 3), 2) << "all busy: the oldest";
    EXPECT_EQ(mixer.FreeOrOldest(0, 2), 0);
}

}  // namespace
