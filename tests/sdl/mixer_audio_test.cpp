// Sound through SDL_mixer on the dummy audio driver: loops on channels of their own with mapped
// volumes, one-shots beside them, and a missing clip reported once.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/sdl/mixer_audio.h"

namespace {

TEST(MixerAudio, PlaysLoopsOnOwnChannelsAndOneShotsBesideThem) {
    std::vector<std::string> errors;
    int sink = engine::Log::AddSink([&](double, engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);  // unless the test environment chose a driver
    frontend::MixerAudio audio(TM_SDL_FIXTURES);
    ASSERT_TRUE(audio.Open());
    int music = 0, ambience = 0;

    audio.StartLoop(&music, "audio/tick.wav", 0.5f);
    audio.StartLoop(&ambience, "audio/tick.wav", 1);
    int a = audio.LoopChannel(&music), b = audio.LoopChannel(&ambience);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(Mix_Playing(a), 1);
    EXPECT_EQ(Mix_Volume(a, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(b, -1), MIX_MAX_VOLUME);

    audio.SetLoopVolume(&music, 0);
    EXPECT_EQ(Mix_Volume(a, -1), 0);
    EXPECT_EQ(Mix_Playing(a), 1);  // muted, still in its loop

    audio.PlayOneShot("audio/tick.wav", 0.25f);
    EXPECT_EQ(Mix_Playing(-1), 3);
    EXPECT_EQ(Mix_Volume(a, -1), 0);
    EXPECT_EQ(Mix_Volume(b, -1), MIX_MAX_VOLUME);

    audio.StopLoop(&music);
    EXPECT_EQ(audio.LoopChannel(&music), -1);
    EXPECT_EQ(Mix_Playing(a), 0);
    EXPECT_EQ(Mix_Playing(b), 1);

    audio.PlayOneShot("audio/missing.ogg", 1);
    audio.PlayOneShot("audio/missing.ogg", 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("audio/missing.ogg"), std::string::npos);

    audio.Close();
    engine::Log::RemoveSink(sink);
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
    EXPECT_EQ(audio.LoopChannel(&music), -1) << "nothing plays before the device opens";

    ASSERT_TRUE(audio.Open());
    int a = audio.LoopChannel(&music), b = audio.LoopChannel(&ambience);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(audio.LoopChannel(&stopped), -1);
    EXPECT_EQ(Mix_Playing(a), 1);
    EXPECT_EQ(Mix_Playing(b), 1);
    EXPECT_EQ(Mix_Playing(-1), 2) << "only the two loops play";
    EXPECT_EQ(Mix_Volume(a, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(b, -1), MIX_MAX_VOLUME / 4);
    audio.Close();

    audio.StartLoop(&music, "audio/tick.wav", 1);  // closed: kept for no later device
    ASSERT_TRUE(audio.Open());
    EXPECT_EQ(audio.LoopChannel(&music), -1);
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
    EXPECT_EQ(audio.LoopChannel(&music), -1);
    EXPECT_EQ(audio.FinishOpening(), std::optional<bool>(true));
    EXPECT_EQ(audio.FinishOpening(), std::nullopt) << "told once";
    ASSERT_TRUE(audio.isOpen());
    const int channel = audio.LoopChannel(&music);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Playing(channel), 1);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
    audio.Close();

    frontend::MixerAudio closedEarly(TM_SDL_FIXTURES);
    closedEarly.StartOpening({});
    closedEarly.Close();  // waits for the opening and closes what it opened
    EXPECT_FALSE(closedEarly.isOpen());
    EXPECT_EQ(closedEarly.FinishOpening(), std::nullopt);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no device left open";
}

}  // namespace
