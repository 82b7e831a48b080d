#include "app/window.h"

#include <memory>
#include <random>

#include "app/game.h"
#include "app/startup_notices.h"
#include "app/window_state.h"
#include "data/constant.h"
#include "platform/ads/house_video.h"
#include "platform/engine/ad_network.h"
#include "platform/engine/app.h"
#include "platform/engine/random.h"
#include "platform/engine/remote_config.h"
#include "platform/net/http_remote_config.h"
#include "platform/os/desktop_app_services.h"
#include "platform/os/stop_signals.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/share_support.h"
#include "screens/bg_manager.h"
#if defined(__EMSCRIPTEN__)
#include <sstream>

#include "app/game_commands.h"
#include "app/script_runner.h"
#include "platform/headless/headless_host.h"
#include "platform/web/browser_app_services.h"
#include "platform/web/page.h"
#endif

// What the frames use lives as long as they run. On the desktop that is this call; in a browser
// page the frames go on after it (FrontEnd::Run hands the thread back to the page and does not
// return, and what this call holds on the stack is given back with it), so there each of them is
// made on the heap and kept for the life of the page.
// clang-format off
#if defined(__EMSCRIPTEN__)
#define TM_FRAMES_KEEP(Type, name, ...) [[maybe_unused]] Type& name = *new Type{__VA_ARGS__}
#else
#define TM_FRAMES_KEEP(Type, name, ...) Type name{__VA_ARGS__}
#endif
// clang-format on

namespace tilemoor {

#if defined(__EMSCRIPTEN__)
namespace {

struct PageScriptEnd {
    int code;
    std::string message;  // the FAIL or ERROR line, or ""
};

// Runs the page's script lines on the live world, as the headless runner would: the game
// commands too, and what the lines may set of the outside world (network, clock, clipboard) is
// the script's own stand-in, so the live game's services stay as they are.
PageScriptEnd RunPageScript(engine::World& world, const std::string& assetDir,
                            const std::string& script) {
    headless::HeadlessAppServices scripted(TM_VERSION, engine::Application::TemporaryCachePath());
    ScriptRunner runner(world, scripted);
    AddGameCommands(runner, assetDir);
    std::istringstream lines(script);
    std::ostringstream out, err;
    int code = 2;
    try {
        code = runner.Run(lines, out, err);
    } catch (const std::exception& e) {
        // The page plays on: the run ends as a script error would.
        err << "ERROR: " << e.what() << "\n";
    }
    std::string message = err.str();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return {code, message};
}

}  // namespace
#endif

int RunWindow(const WindowRun& run, engine::HostScope& host) {
#if defined(__EMSCRIPTEN__)
    TM_FRAMES_KEEP(web::BrowserAppServices, app);
#else
    os::DesktopAppServices app;
#endif
    host.SetApp(&app);
    const uint64_t seed = run.seed.value_or(std::random_device{}());
    engine::Random::Seed(seed);
    frontend::FrontEndOptions options;
    options.assetDir = run.assetDir;
    options.fonts.assign(Constant::FONT_FILES.begin(), Constant::FONT_FILES.end());
    if (const std::string cache = engine::Application::TemporaryCachePath(); !cache.empty())
        options.rasterCacheDir = cache + "/rasters";
    if (!run.windowFile.empty()) options.placement = LoadWindowPlacement(run.windowFile);
    // A new player's first frame has no kept background: a record without a theme shows the
    // first one (StoredTheme).
    if (run.newPlayer) options.aheadArt = kThemeArt[0];
    // Started first, before the world and its services are made: the first frame waits for it.
    frontend::StartArtAhead(options);
    options.aheadArt.clear();  // started, or not to be made: opening the window reads it no more
    // The sound device opens after the first frame; its notice, when there is none, comes first.
    // The notices are made with the first scene, after the window has opened.
    auto startupNotices = std::make_shared<StartupNotices*>(nullptr);
    options.audioTried = [startupNotices](bool opened) {
        if (*startupNotices) (*startupNotices)->SoundTried(opened);
    };
#if defined(__EMSCRIPTEN__)
    TM_FRAMES_KEEP(ShareServices, sharing, host, run.assetDir, web::ShareText);
#else
    TM_FRAMES_KEEP(ShareServices, sharing, host, run.assetDir, frontend::SetClipboardText);
#endif

    TM_FRAMES_KEEP(engine::World, world);
    // A stop signal quits as closing the window does: the request reaches the loop as posted
    // work, which also wakes it from its event wait.
    os::SetStopWaker([&world] { world.Post([] { engine::Application::Quit(); }); });
    // After the world, so that it stops its thread before the world goes.
    TM_FRAMES_KEEP(
        ads::HouseVideo, houseVideo, world,
        ads::HouseVideo::Options{run.ads.demoLoadLatencySeconds, run.ads.demoVideoSeconds,
                                 run.ads.demoFill, run.ads.demoFailShare},
        seed);
    host.SetAds(&houseVideo);
    // Made after the world and so gone before it: its threads post to the world's queue.
    TM_FRAMES_KEEP(
        net::HttpRemoteConfig, remote,
        net::HttpRemoteConfig::Options{run.remoteConfig.url, run.remoteConfig.timeoutSeconds,
                                       engine::Application::TemporaryCachePath(),
                                       std::string("Tilemoor/") + TM_VERSION},
        [&world](std::function<void()> work) { world.Post(std::move(work)); });
    host.SetRemoteConfig(&remote);
#if defined(__EMSCRIPTEN__)
    // The page's calls reach this world; its automation runs the script language on it.
    web::AttachWorld(&world,
                     [&world, assetDir = run.assetDir](const std::string& script,
                                                       std::function<void(int, std::string)> done) {
                         PageScriptEnd end = RunPageScript(world, assetDir, script);
                         done(end.code, std::move(end.message));
                     });
#endif
    TM_FRAMES_KEEP(frontend::FrontEnd, frontEnd);
    // The window opens while the player's record is still being opened on another thread; the
    // scenes read it from the first on.
    const bool open = frontEnd.Open(options);
    const RecordState record = run.record ? run.record() : RecordState{};
    RegisterScenes(world);
    world.LoadScene(FirstScene());
    *startupNotices =
        AddStartupNotices(world, StartupMessages(record.saving, record.damaged), true);
    AddSavingNotices(world);
    int code = 1;
    if (open) {
        // On the host before the first frame, so scenes can start music; it plays once the
        // device opens.
        host.SetAudio(frontEnd.audio());
        code = frontEnd.Run(world);
        // Stopped by a signal: the conventional status of one, after the same orderly quit.
        if (int signal = os::StopSignal(); code == 0 && signal != 0) code = 128 + signal;
        host.SetAudio(nullptr);
        if (!run.windowFile.empty()) SaveWindowPlacement(run.windowFile, frontEnd.placement());
    }
    os::SetStopWaker({});
    host.SetRemoteConfig(nullptr);
    host.SetAds(nullptr);
    host.SetApp(nullptr);
    return code;
}

}  // namespace tilemoor

#undef TM_FRAMES_KEEP
