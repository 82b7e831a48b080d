// The sound on a machine whose libvorbisfile cannot be loaded. CTest runs this program with a
// folder first on the loader's search path that holds a "libvorbisfile.so.3" which is no library, so
// loading it fails as it does where the library is missing or broken: opening the device fails
// the way a machine without a sound device does (one line naming the library and why, Open
// false, loops asked for dropped), and the window still runs, silent, telling the start-up
// notices that no sound device opened.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/host.h"
#include "platform/engine/routine.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/mixer_audio.h"
#include "tests/support/log_capture.h"
#include "tests/support/sdl_window.h"
#include "tests/support/world_fixture.h"

namespace {

TEST(WithoutVorbis, OpeningTheDeviceFailsAsWithNoSoundDeviceAndNothingPlays) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);  // a device that would open
    testsupport::LogCapture log;
    frontend::MixerAudio audio(TM_SDL_FIXTURES);
    int music = 0;
    audio.StartLoop(&music, "audio/tick.wav", 1);
    EXPECT_FALSE(audio.Open());
    EXPECT_FALSE(audio.isOpen());
    ASSERT_EQ(log.Errors().size(), 1u);
    const std::string line = log.Errors()[0];
    EXPECT_EQ(line.rfind("Audio device unavailable, running silent: ", 0), 0u) << line;
    EXPECT_NE(line.find("libvorbisfile.so.3: cannot be loaded ("), std::string::npos) << line;

    // Silent from here on: every call is harmless and nothing waits for a device.
    audio.PlayOneShot("audio/tick.wav", 1);
    audio.StartLoop(&music, "audio/tick.wav", 1);
    audio.SetLoopVolume(&music, 0.5f);
    audio.StopLoop(&music);
    EXPECT_EQ(audio.LoopVoice(&music), -1);
    EXPECT_EQ(audio.PlayingCount(), 0);
    EXPECT_FALSE(audio.Open()) << "a second try fails the same way";
    EXPECT_EQ(audio.LoopVoice(&music), -1);
    audio.Close();
}

// Keeps frames coming, so the loop sees the quit asked for after the first frame.
class EveryFrame : public engine::Component {
public:
    void Start() override { StartCoroutine(Frames()); }
    static engine::Routine Frames() {
        for (;;) co_await engine::NextFrame();
    }
};

class WithoutVorbisWindow : public WorldTest {};

TEST_F(WithoutVorbisWindow, RunsSilentAndSaysNoSoundDeviceOpened) {
    engine::Application::ClearQuitRequest();
    testsupport::UseOffscreenWindowWithSound();
    world->RegisterScene("Quiet",
                         [](engine::World& w) { w.Create("Frames").AddComponent<EveryFrame>(); });
    world->LoadScene("Quiet");
    frontend::FrontEnd frontEnd;
    std::vector<bool> tried;
    ASSERT_TRUE(frontEnd.Open({.assetDir = TM_SDL_FIXTURES,
                               .windowWidth = 270,
                               .windowHeight = 480,
                               .audioTried = [&](bool opened) {
                                   tried.push_back(opened);
                                   engine::Application::Quit();
                               }}));
    engine::HostScope host(engine::HostScope::Installed());
    host.SetAudio(frontEnd.audio());
    EXPECT_EQ(frontEnd.Run(*world), 0);
    EXPECT_EQ(tried, std::vector<bool>{false});
}

}  // namespace
