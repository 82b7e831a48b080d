// Sound on SDL's dummy audio driver, mixed by the game's own mixer: loops on voices of their own
// with their own volumes, one-shots beside them, and a missing or damaged clip reported once and
// silent.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/mixer_audio.h"
#include "tests/support/log_capture.h"
#include "tests/support/wave_file.h"

namespace {

namespace fs = std::filesystem;

TEST(MixerAudio, PlaysLoopsOnOwnVoicesAndOneShotsBesideThem) {
    testsupport::LogCapture log;
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);  // unless the test environment chose a driver
    frontend::MixerAudio audio(TM_SDL_FIXTURES);
    ASSERT_TRUE(audio.Open());
    int music = 0, ambience = 0;

    audio.StartLoop(&music, "audio/tick.wav", 0.5f);
    audio.StartLoop(&ambience, "audio/tick.wav", 1);
    int a = audio.LoopVoice(&music), b = audio.LoopVoice(&ambience);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio.Playing(a));
    EXPECT_EQ(audio.Volume(a), 0.5f);
    EXPECT_EQ(audio.Volume(b), 1.f);

    audio.SetLoopVolume(&music, 0);
    EXPECT_EQ(audio.Volume(a), 0.f);
    EXPECT_TRUE(audio.Playing(a)) << "muted, still in its loop";

    audio.PlayOneShot("audio/tick.wav", 0.25f);
    EXPECT_EQ(audio.PlayingCount(), 3);
    EXPECT_EQ(audio.Volume(a), 0.f);
    EXPECT_EQ(audio.Volume(b), 1.f);

    audio.StopLoop(&music);
    EXPECT_EQ(audio.LoopVoice(&music), -1);
    EXPECT_FALSE(audio.Playing(a));
    EXPECT_TRUE(audio.Playing(b));

    audio.PlayOneShot("audio/missing.ogg", 1);
    audio.PlayOneShot("audio/missing.ogg", 1);
    audio.Settle();
    audio.PlayOneShot("audio/missing.ogg", 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("audio/missing.ogg"), std::string::npos);
    EXPECT_EQ(audio.PlayingCount(), 2) << "the missing clip took no voice";

    audio.Close();
}

// The one-shot group: when every one of its voices is busy, the oldest is cut for the new one;
// the loops' voices are never taken.
TEST(MixerAudio, OneShotsCutTheOldestWhenAllAreBusy) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    frontend::MixerAudio audio(TM_SDL_FIXTURES);
    ASSERT_TRUE(audio.Open());
    int music = 0;
    audio.StartLoop(&music, "audio/tick.wav", 1);
    for (int i = 0; i < frontend::MixerAudio::kOneShotVoices; ++i)
        audio.PlayOneShot("audio/tick.wav", 0.5f);
    audio.PlayOneShot("audio/tick.wav", 0.25f);  // cuts the first
    EXPECT_EQ(audio.PlayingCount(), 1 + frontend::MixerAudio::kOneShotVoices);
    EXPECT_TRUE(audio.Playing(audio.LoopVoice(&music)));
    EXPECT_EQ(audio.Volume(audio.LoopVoice(&music)), 1.f);
    EXPECT_EQ(audio.Volume(frontend::MixerAudio::kLoopVoices), 0.25f)
        << "the first one-shot's voice, started longest ago";
    audio.Close();
}

// The window opens the device after its first frame: loops started before then play when it
// opens, at their latest volume, and a loop stopped in the meantime does not.
TEST(MixerAudio, LoopsStartedBeforeTheDeviceOpensPlayWhenItOpens) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    frontend::MixerAudio audio(TM_SDL_FIXTURES);
    int music = 0, ambience = 0, stopped = 0;
    audio.StartLoop(&music, "audio/tick.wav", 1);
    audio.SetLoopVolume(&music, 0.5f);
    audio.StartLoop(&stopped, "audio/tick.wav", 1);
    audio.StopLoop(&stopped);
    audio.StartLoop(&ambience, "audio/tick.wav", 0.25f);
    audio.PlayOneShot("audio/tick.wav", 1);  // its moment is gone by the time the device opens
    EXPECT_EQ(audio.LoopVoice(&music), -1) << "nothing plays before the device opens";

    ASSERT_TRUE(audio.Open());
    int a = audio.LoopVoice(&music), b = audio.LoopVoice(&ambience);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(audio.LoopVoice(&stopped), -1);
    EXPECT_TRUE(audio.Playing(a));
    EXPECT_TRUE(audio.Playing(b));
    EXPECT_EQ(audio.PlayingCount(), 2) << "only the two loops play";
    EXPECT_EQ(audio.Volume(a), 0.5f);
    EXPECT_EQ(audio.Volume(b), 0.25f);
    audio.Close();

    audio.StartLoop(&music, "audio/tick.wav", 1);  // closed: kept for no later device
    ASSERT_TRUE(audio.Open());
    EXPECT_EQ(audio.LoopVoice(&music), -1);
    audio.Close();
}

// Opened on a thread of its own: nothing plays and nothing is told until the opening has
// finished and the loop's thread completes it; loops changed meanwhile start as last asked for.
// A window closed while the device is still opening leaves nothing open behind.
TEST(MixerAudio, OpensOnAThreadOfItsOwnAndCompletesOnTheCallersThread) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    frontend::MixerAudio audio(TM_SDL_FIXTURES);
    int music = 0;
    audio.StartLoop(&music, "audio/tick.wav", 1);
    std::mutex mutex;
    std::condition_variable woken;
    bool wakeCalled = false;
    audio.StartOpening([&] {
        std::lock_guard lock(mutex);
        wakeCalled = true;
        woken.notify_one();
    });
    audio.SetLoopVolume(&music, 0.5f);  // while it opens
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(20), [&] { return wakeCalled; }));
    }
    EXPECT_FALSE(audio.isOpen()) << "completed only by FinishOpening";
    EXPECT_EQ(audio.LoopVoice(&music), -1);
    EXPECT_EQ(audio.FinishOpening(), std::optional<bool>(true));
    EXPECT_EQ(audio.FinishOpening(), std::nullopt) << "told once";
    ASSERT_TRUE(audio.isOpen());
    const int voice = audio.LoopVoice(&music);
    ASSERT_GE(voice, 0);
    EXPECT_TRUE(audio.Playing(voice));
    EXPECT_EQ(audio.Volume(voice), 0.5f);
    audio.Close();

    frontend::MixerAudio closedEarly(TM_SDL_FIXTURES);
    closedEarly.StartOpening({});
    closedEarly.Close();  // waits for the opening and closes what it opened
    EXPECT_FALSE(closedEarly.isOpen());
    EXPECT_EQ(closedEarly.FinishOpening(), std::nullopt);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no device left open";
}

// What reaches the device is the clip itself: through SDL's disk driver, which writes what the
// device is given to a file, a one-shot at full volume comes out sample for sample as it went
// in, after the silence before it was played and followed by silence.
TEST(MixerAudio, TheDeviceGetsTheClipSampleForSample) {
    const fs::path root = fs::path(TM_SDL_OUTPUT_DIR) / "disk-device";
    fs::remove_all(root);
    fs::create_directories(root / "audio");
    std::vector<std::int16_t> ramp(3000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(static_cast<int>(i) * 7 - 9000);
    std::ofstream(root / "audio" / "ramp.wav", std::ios::binary)
        << testsupport::WaveFile(1, frontend::kMixRate, ramp);  // the mix's own layout
    const fs::path written = root / "device.raw";
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    frontend::MixerAudio audio(root.string());
    ASSERT_TRUE(audio.Open());
    audio.PlayOneShot("audio/ramp.wav", 1);
    audio.Settle();
    for (int waited = 0; audio.PlayingCount() > 0 && waited < 2000; ++waited)
        SDL_Delay(10);  // until the mix has played it out, or 20 s
    ASSERT_EQ(audio.PlayingCount(), 0);
    audio.Close();  // the driver's file is complete once the device closes

    std::ifstream in(written, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> device(raw.size() / 2);
    std::memcpy(device.data(), raw.data(), device.size() * 2);
    const auto first = std::find_if(device.begin(), device.end(), [](auto s) { return s != 0; });
    ASSERT_GE(device.end() - first, static_cast<std::ptrdiff_t>(ramp.size()));
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), first));
    EXPECT_TRUE(std::all_of(first + static_cast<std::ptrdiff_t>(ramp.size()), device.end(),
                            [](auto s) { return s == 0; }));
}

// Clips from outside are trusted in nothing: each one that is cut short, damaged or no sound at
// all is one error line naming it, however often it is asked for, and plays nothing, while a
// sound clip beside them plays.
TEST(MixerAudio, DamagedClipsAreOneLineEachAndSilent) {
    const fs::path root = fs::path(TM_SDL_OUTPUT_DIR) / "damaged-clips";
    fs::remove_all(root);
    fs::create_directories(root / "audio");
    std::string tap;
    {
        std::ifstream in(std::string(TM_ASSET_DIR) + "/audio/tap.ogg", std::ios::binary);
        tap.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(tap.size(), 1000u);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"audio/good.ogg", tap},
        {"audio/truncated.ogg", tap.substr(0, tap.size() * 2 / 3)},
        {"audio/not-vorbis.ogg", "OggS but nothing else of an Ogg file"},
        {"audio/text.ogg", "a text file in a clip's place\n"},
    };
    for (const auto& [name, bytes] : files) std::ofstream(root / name, std::ios::binary) << bytes;
    fs::create_directories(root / "audio" / "folder.ogg");

    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    testsupport::LogCapture log;
    frontend::MixerAudio audio(root.string());
    ASSERT_TRUE(audio.Open());
    const std::vector<std::string> broken = {"audio/truncated.ogg", "audio/not-vorbis.ogg",
                                             "audio/text.ogg", "audio/folder.ogg"};
    std::vector<int> loops(broken.size());
    for (std::size_t i = 0; i < broken.size(); ++i) {
        audio.StartLoop(&loops[i], broken[i], 1);
        audio.PlayOneShot(broken[i], 1);
    }
    int music = 0;
    audio.StartLoop(&music, "audio/good.ogg", 1);
    audio.Settle();
    for (const std::string& clip : broken) audio.PlayOneShot(clip, 1);
    audio.Settle();

    std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), broken.size());
    for (const std::string& clip : broken) {
        SCOPED_TRACE(clip);
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::string& line) {
                                    return line.find(clip + ":") != std::string::npos;
                                }),
                  1);
    }
    for (const int& loop : loops) EXPECT_FALSE(audio.Playing(audio.LoopVoice(&loop)));
    EXPECT_TRUE(audio.Playing(audio.LoopVoice(&music)));
    EXPECT_EQ(audio.PlayingCount(), 1) << "only the sound clip plays";
    audio.Close();
}

}  // namespace
