// Decoding clips for the mixer: the game's Ogg Vorbis clips and WAV files of other layouts come
// out mono at the mix rate, a clip past the bound is cut with a line, and every damaged or
// foreign file is refused with a problem rather than played in part.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/sound_clip.h"
#include "tests/support/wave_file.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Asset(const char* name) { return ReadFile(std::string(TM_ASSET_DIR) + "/" + name); }

std::vector<std::int16_t> Ramp(std::size_t frames) {
    std::vector<std::int16_t> ramp(frames);
    for (std::size_t i = 0; i < frames; ++i)
        ramp[i] = static_cast<std::int16_t>(static_cast<int>(i % 2000) * 16 - 16000);
    return ramp;
}

TEST(SoundClip, GameClipsDecodeWholeAndABoundCutsThemWithALine) {
    for (const char* name : {"audio/tap.ogg", "audio/music.ogg"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Asset(name);
        const frontend::ClipDecoding whole = frontend::DecodeClip(bytes);
        EXPECT_EQ(whole.problem, "");
        ASSERT_GT(whole.samples.size(), 1000u);
        EXPECT_NE(std::count(whole.samples.begin(), whole.samples.end(), 0),
                  static_cast<std::ptrdiff_t>(whole.samples.size()))
            << "not silence";

        const std::size_t bound = whole.samples.size() / 2;
        const frontend::ClipDecoding cut = frontend::DecodeClip(bytes, bound);
        EXPECT_NE(cut.problem.find("cut there"), std::string::npos) << cut.problem;
        EXPECT_FALSE(cut.refused());
        ASSERT_EQ(cut.samples.size(), bound);
        EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.end(), whole.samples.begin()))
            << "the cut clip is the whole one's start";
    }
}

// The Ogg page checksum (CRC-32, polynomial 0x04c11db7, unreflected, over the page with its
// checksum field zeroed).
std::uint32_t OggChecksum(std::string_view page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc << 1) ^ ((crc & 0x80000000u) ? 0x04c11db7u : 0);
    }
    return crc;
}

// The Ogg file with its last page's granule position (the stream's claimed length in frames)
// set to `frames`, checksum and all.
std::string ClaimingLength(std::string ogg, std::uint64_t frames) {
    std::size_t at = 0, last = 0;
    while (at + 27 <= ogg.size()) {
        last = at;
        const auto segments = static_cast<unsigned char>(ogg[at + 26]);
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(ogg[at + 27 + i]);
        at += size;
    }
    for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<char>((frames >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = 0;
    const std::uint32_t crc = OggChecksum(std::string_view(ogg).substr(last, at - last));
    for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    return ogg;
}

// A file's claimed length is believed no further than the bound and what it holds: one that
// claims an hour decodes to the sound it has.
TEST(SoundClip, AClipClaimingAnHourDecodesWhatItHolds) {
    const std::string tap = Asset("audio/tap.ogg");
    const frontend::ClipDecoding whole = frontend::DecodeClip(tap);
    ASSERT_EQ(whole.problem, "");
    const std::string claimed = ClaimingLength(tap, 3600ull * frontend::kMixRate);
    ASSERT_NE(claimed, tap);
    ASSERT_EQ(ClaimingLength(claimed, whole.samples.size()), tap)
        << "the rewriting keeps the file whole: put back, it is the file again";
    const frontend::ClipDecoding decoding = frontend::DecodeClip(claimed);
    EXPECT_FALSE(decoding.refused()) << decoding.problem;
    EXPECT_LE(decoding.samples.size(), frontend::kMaxClipFrames);
    EXPECT_GE(decoding.samples.size(), whole.samples.size());
    EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), decoding.samples.begin()));
}

// Other layouts reach the mix's: the mix's own is taken as it is, two equal channels make the
// same one channel, and half the rate makes twice the frames.
TEST(SoundClip, WaveFilesOfOtherLayoutsComeOutMonoAtTheMixRate) {
    const std::vector<std::int16_t> ramp = Ramp(4410);
    EXPECT_EQ(frontend::DecodeClip(testsupport::WaveFile(1, frontend::kMixRate, ramp)).samples,
              ramp);

    std::vector<std::int16_t> stereo;
    for (std::int16_t sample : ramp) stereo.insert(stereo.end(), {sample, sample});
    const frontend::ClipDecoding mixedDown =
        frontend::DecodeClip(testsupport::WaveFile(2, frontend::kMixRate, stereo));
    ASSERT_EQ(mixedDown.samples.size(), ramp.size());
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ASSERT_NEAR(mixedDown.samples[i], ramp[i], 1) << "at " << i;

    const frontend::ClipDecoding doubled =
        frontend::DecodeClip(testsupport::WaveFile(1, frontend::kMixRate / 2, ramp));
    EXPECT_EQ(doubled.problem, "");
    EXPECT_NEAR(static_cast<double>(doubled.samples.size()), 2.0 * ramp.size(), 64);
}

TEST(SoundClip, DamagedOrForeignFilesAreRefused) {
    const std::string tap = Asset("audio/tap.ogg");
    std::string flipped = tap;
    flipped[flipped.size() - 200] = static_cast<char>(flipped[flipped.size() - 200] ^ 0x5a);
    // The last page's checksum alone changed: libogg would pass over the page as damaged.
    std::string misSummed = tap;
    const std::size_t lastPage = misSummed.rfind("OggS");
    misSummed[lastPage + 22] = static_cast<char>(misSummed[lastPage + 22] ^ 0x01);
    const std::string wave = testsupport::WaveFile(1, frontend::kMixRate, Ramp(1000));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not a sound at all\n"},
        {"an Ogg capture pattern and nothing after", "OggS"},
        {"Ogg cut in its headers", tap.substr(0, 100)},
        {"Ogg cut in half", tap.substr(0, tap.size() / 2)},
        {"Ogg short of its last byte", tap.substr(0, tap.size() - 1)},
        {"Ogg with junk after its end", tap + "trailing"},
        {"Ogg with a damaged audio page", flipped},
        {"Ogg whose last page fails its checksum", misSummed},
        // Pages with wrong checksums that vorbisfile, searching past them, opened as a chain of
        // streams and then failed in a way that leaked (the sanitizers' leak check fails then).
        {"Ogg with damaged pages amid whole ones",
         ReadFile(TM_SDL_FIXTURES "/audio/resynced_pages.ogg")},
        {"a WAV heading only", wave.substr(0, 44)},
        {"WAV cut short", wave.substr(0, wave.size() - 100)},
        {"RIFF of nothing", "RIFF\x04\0\0\0WAVE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const frontend::ClipDecoding decoding = frontend::DecodeClip(c.bytes);
        EXPECT_TRUE(decoding.refused());
        EXPECT_TRUE(decoding.samples.empty());
        EXPECT_NE(decoding.problem, "");
    }
}

}  // namespace
