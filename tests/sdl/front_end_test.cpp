// The window's frame loop under the offscreen video driver: mouse presses reach the button under
// them at canvas coordinates, keys and text reach the world, and Application::Quit ends the loop.

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/host.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/routine.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/widgets.h"
#include "platform/sdl/canvas_view.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/mixer_audio.h"
#include "tests/support/sdl_window.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr int kWindowWidth = 540, kWindowHeight = 960;
constexpr int kFrameLimit = 300;  // a loop that never sees the click gives up here

// Records the input the world delivers, and quits after a number of frames as a safety stop
// (its routine keeps frames coming, so the loop does not idle while it waits).
class Recorder : public engine::Component {
public:
    int frames = 0;
    bool backKey = false;
    std::string typed;
    bool gaveUp = false;
    void Start() override { StartCoroutine(EveryFrame()); }
    static engine::Routine EveryFrame() {
        for (;;) co_await engine::NextFrame();
    }
    void Update() override {
        backKey = backKey || engine::Input::BackKeyDown();
        typed += engine::Input::TypedText();
        if (++frames >= kFrameLimit) {
            gaveUp = true;
            engine::Application::Quit();
        }
    }
};

// Quits the loop as soon as `done` holds.
class QuitWhen : public engine::Component {
public:
    std::function<bool()> done;
    void Update() override {
        if (done && done()) engine::Application::Quit();
    }
};

void PushMouse(Uint32 type, engine::Vec2 canvas) {
    engine::Vec2 p = frontend::CanvasView::Fit(kWindowWidth, kWindowHeight).ToDevice(canvas);
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
    SDL_PushEvent(&e);
}

class FrontEndTest : public WorldTest {};

// Opens a silent kWindowWidth x kWindowHeight window on the offscreen driver.
bool OpenWindow(frontend::FrontEnd& frontEnd) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);  // unless the test environment chose a driver
    // The software renderer keeps the system GL stack (and its own leaks, which LeakSanitizer
    // would report) out of the test.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return frontEnd.Open({.assetDir = TM_SDL_FIXTURES,
                          .windowWidth = kWindowWidth,
                          .windowHeight = kWindowHeight,
                          .audio = false});
}

TEST_F(FrontEndTest, DeliversWindowInputToTheWorldUntilQuit) {
    int clicks = 0;
    Recorder* recorder = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        recorder = &w.Create("Recorder").AddComponent<Recorder>();
        auto& button = w.Create("Button");
        button.localPosition = {250, -600, 0};
        button.size = {200, 200};
        button.AddComponent<engine::Image>();
        button.AddComponent<engine::Button>().onClick = [&clicks] {
            ++clicks;
            engine::Application::Quit();
        };
    });

    frontend::FrontEnd frontEnd;
    ASSERT_TRUE(OpenWindow(frontEnd));
    // A press beside the button, where a Y-down or unscaled mapping would find it, then one on it.
    PushMouse(SDL_MOUSEBUTTONDOWN, {250, 600});
    PushMouse(SDL_MOUSEBUTTONUP, {250, 600});
    PushMouse(SDL_MOUSEBUTTONDOWN, {-250, -600});
    PushMouse(SDL_MOUSEBUTTONUP, {-250, -600});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "k", sizeof text.text.text);
    SDL_PushEvent(&text);
    EXPECT_EQ(clicks, 0);
    PushMouse(SDL_MOUSEBUTTONDOWN, {250, -600});
    PushMouse(SDL_MOUSEBUTTONUP, {250, -600});

    EXPECT_EQ(frontEnd.Run(*world), 0);
    EXPECT_FALSE(recorder->gaveUp);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(recorder->backKey);
    EXPECT_EQ(recorder->typed, "k");
}

// A mouse drag across a scroll view moves its content, and a wheel notch over it moves it back
// part of the way; the press that became the drag clicks nothing.
TEST_F(FrontEndTest, MouseDragsAndTheWheelScrollAView) {
    engine::Application::ClearQuitRequest();  // an earlier test's window quit
    engine::ScrollContent* content = nullptr;
    int clicks = 0;
    LoadScene("Scene", [&](engine::World& w) {
        w.Create("Recorder").AddComponent<Recorder>();
        auto& view = w.Create("View");
        view.size = {600, 400};
        auto& scroll = view.AddComponent<engine::ScrollView>();
        auto& row = view.AddChild("Row");
        content = &row.AddComponent<engine::ScrollContent>();
        scroll.content = content;
        scroll.minX = -500;
        auto& button = row.AddChild("Button");
        button.size = {200, 200};
        button.AddComponent<engine::Button>().onClick = [&clicks] { ++clicks; };
        // Ends the loop once the content has moved (the events all arrive in one frame).
        view.AddComponent<QuitWhen>().done = [&] { return content->anchoredPosition.x < -100; };
    });
    frontend::FrontEnd frontEnd;
    ASSERT_TRUE(OpenWindow(frontEnd));
    frontend::CanvasView view = frontend::CanvasView::Fit(kWindowWidth, kWindowHeight);
    PushMouse(SDL_MOUSEBUTTONDOWN, {0, 0});
    for (float x : {-100.f, -200.f, -400.f}) {
        engine::Vec2 p = view.ToDevice({x, 0});
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.state = SDL_BUTTON_LMASK;
        motion.motion.x = static_cast<Sint32>(p.x);
        motion.motion.y = static_cast<Sint32>(p.y);
        SDL_PushEvent(&motion);
    }
    PushMouse(SDL_MOUSEBUTTONUP, {-400, 0});
    engine::Vec2 at = view.ToDevice({0, 0});
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2;
    wheel.wheel.mouseX = static_cast<Sint32>(at.x);
    wheel.wheel.mouseY = static_cast<Sint32>(at.y);
    SDL_PushEvent(&wheel);

    EXPECT_EQ(frontEnd.Run(*world), 0);
    EXPECT_EQ(clicks, 0);
    // -400 by the drag (within a pixel's rounding), +120 by the wheel's two notches.
    EXPECT_NEAR(content->anchoredPosition.x, -280, 4);
}

void PushKey(SDL_Keycode sym, Uint16 mod) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = sym;
    key.key.keysym.mod = mod;
    SDL_PushEvent(&key);
}

// A window reopened at its remembered place takes that size; F11 and Alt+Enter toggle fullscreen
// while the normal size is kept for the next run, and Ctrl+Q ends the loop.
TEST_F(FrontEndTest, ReopensAtItsPlaceTogglesFullscreenAndQuitsOnCtrlQ) {
    engine::Application::ClearQuitRequest();  // an earlier test's window quit
    Recorder* recorder = nullptr;
    LoadScene("Scene",
              [&](engine::World& w) { recorder = &w.Create("Recorder").AddComponent<Recorder>(); });
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    frontend::FrontEnd frontEnd;
    // The offscreen display is 1024 x 768: the size fits, the place lies off every display.
    const frontend::WindowPlacement remembered{.x = 5000, .y = 5000, .width = 400, .height = 700};
    ASSERT_TRUE(frontEnd.Open({.assetDir = TM_SDL_FIXTURES,
                               .placement = remembered,
                               .icon = "art/disc.svg",
                               .audio = false}));
    frontend::WindowPlacement opened = frontEnd.placement();
    EXPECT_EQ(opened.width, remembered.width);
    EXPECT_EQ(opened.height, remembered.height);
    EXPECT_EQ(opened.x, (1024 - 400) / 2) << "a place off every display is centred";
    EXPECT_FALSE(opened.fullscreen);
    EXPECT_EQ(frontEnd.audio(), nullptr);

    PushKey(SDLK_F11, KMOD_NONE);
    PushKey(SDLK_q, KMOD_LCTRL);
    EXPECT_EQ(frontEnd.Run(*world), 0);
    EXPECT_FALSE(recorder->gaveUp) << "Ctrl+Q did not end the loop";
    frontend::WindowPlacement full = frontEnd.placement();
    EXPECT_TRUE(full.fullscreen);
    EXPECT_EQ(full.width, remembered.width);
    EXPECT_EQ(full.height, remembered.height);

    PushKey(SDLK_RETURN, KMOD_LALT);
    PushKey(SDLK_q, KMOD_RCTRL);
    EXPECT_EQ(frontEnd.Run(*world), 0);
    EXPECT_FALSE(frontEnd.placement().fullscreen);
    EXPECT_FALSE(recorder->backKey) << "window keys are not game keys";
}

// The window's icon is drawn while the window is created: an icon that cannot be drawn (a file
// that is no picture, one that is missing) costs the window nothing, and the log names the file
// and why, once.
TEST_F(FrontEndTest, AnIconThatCannotBeDrawnIsNamedWithItsReasonAndTheWindowOpens) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const struct {
        const char* icon;
        const char* said;
    } cases[] = {{"audio/tick.wav", "cannot draw the window icon: "},
                 {"art/no-such-icon.svg", "missing window icon "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        std::vector<std::string> errors;
        const int sink =
            engine::Log::AddSink([&errors](double, engine::LogLevel level, std::string_view text) {
                if (level == engine::LogLevel::Error) errors.emplace_back(text);
            });
        {
            frontend::FrontEnd frontEnd;
            EXPECT_TRUE(
                frontEnd.Open({.assetDir = TM_SDL_FIXTURES, .icon = c.icon, .audio = false}));
            EXPECT_TRUE(frontEnd.isOpen());
        }
        engine::Log::RemoveSink(sink);
        ASSERT_EQ(errors.size(), 1u);
        const std::string said = std::string("Asset ") + c.icon + ": " + c.said;
        EXPECT_EQ(errors[0].rfind(said, 0), 0u) << errors[0];
        EXPECT_GT(errors[0].size(), said.size()) << "the reason is given: " << errors[0];
    }
}

// At rest the loop sleeps in the event wait with no timeout; work posted from another thread
// wakes it. The scene has nothing moving, so only the post can end the wait.
TEST_F(FrontEndTest, WorkPostedFromAnotherThreadWakesTheLoopAtRest) {
    LoadScene("Still", [](engine::World& w) { w.Create("Picture").AddComponent<engine::Image>(); });
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    frontend::FrontEnd frontEnd;
    ASSERT_TRUE(frontEnd.Open({.assetDir = TM_SDL_FIXTURES, .audio = false}));
    Frames(1);  // the picture starts; then nothing is due
    ASSERT_TRUE(std::isinf(world->IdleSeconds()));
    std::atomic<bool> ranPosted = false, safetyNet = false;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        world->Post([&] {
            ranPosted = true;
            engine::Application::Quit();
        });
        // A loop that never wakes for the post is ended here instead, and the test fails.
        for (int i = 0; i < 100 && !ranPosted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ranPosted) {
            safetyNet = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_EQ(frontEnd.Run(*world), 0);
    worker.join();
    EXPECT_TRUE(ranPosted);
    EXPECT_FALSE(safetyNet);
}

// The sound device opens after the first frame is drawn, not with the window, and off the
// loop's thread: music that the first frame starts waits for it and plays once it opens, and the
// front end says it opened, on the loop's thread.
TEST_F(FrontEndTest, OpensTheSoundDeviceAfterTheFirstFrameAndThenPlaysTheMusicStartedBefore) {
    engine::Application::ClearQuitRequest();
    testsupport::UseOffscreenWindowWithSound();
    engine::AudioSource* music = nullptr;
    Recorder* recorder = nullptr;
    world->RegisterScene("Music", [&](engine::World& w) {
        auto& source = w.Create("Music").AddComponent<engine::AudioSource>();
        source.clip = "audio/tick.wav";
        source.loop = true;
        source.playOnAwake = true;
        music = &source;
        recorder = &w.Create("Recorder").AddComponent<Recorder>();
    });
    world->LoadScene("Music");  // built in the loop's first frame
    frontend::FrontEnd frontEnd;
    std::vector<bool> tried;
    int updatesBeforeTried = -1, musicVoice = -1;
    const std::thread::id loopThread = std::this_thread::get_id();
    bool triedOnLoopThread = false;
    frontend::MixerAudio* mixer = nullptr;
    ASSERT_TRUE(frontEnd.Open({.assetDir = TM_SDL_FIXTURES,
                               .windowWidth = kWindowWidth,
                               .windowHeight = kWindowHeight,
                               .audioTried = [&](bool opened) {
                                   tried.push_back(opened);
                                   triedOnLoopThread = std::this_thread::get_id() == loopThread;
                                   updatesBeforeTried = recorder ? recorder->frames : -1;
                                   musicVoice = mixer ? mixer->LoopVoice(music) : -1;
                                   engine::Application::Quit();
                               }}));
    mixer = dynamic_cast<frontend::MixerAudio*>(frontEnd.audio());
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->isOpen()) << "the device waits for the first frame";
    engine::HostScope host(engine::HostScope::Installed());
    host.SetAudio(mixer);
    EXPECT_EQ(frontEnd.Run(*world), 0);
    ASSERT_EQ(tried, std::vector<bool>{true});
    EXPECT_GE(updatesBeforeTried, 0) << "tried after the first frame, which built the scene";
    EXPECT_TRUE(triedOnLoopThread);
    ASSERT_GE(musicVoice, 0) << "the music started in the first frame plays once the device opens";
    EXPECT_TRUE(mixer->Playing(musicVoice));
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    world.reset();  // the music stops before the device goes
}

}  // namespace
