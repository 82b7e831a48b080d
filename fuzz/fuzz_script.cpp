// Fuzzes the automation script runner over the game's own scenes: any bytes as a script end in
// an exit code (0, 1 or 2), never a crash. The runner keeps going after a bad line, so the lines
// behind one still run and reach the states they lead to. The harness keeps each input short: no
// line may run more than ten seconds of game time, nor all of them together more than a minute,
// and screenshots are not written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "app/game.h"
#include "app/game_commands.h"
#include "app/script_runner.h"
#include "data/constant.h"
#include "fuzz/fuzz_support.h"
#include "platform/engine/host.h"
#include "platform/engine/prefs.h"
#include "platform/engine/random.h"
#include "platform/engine/widgets.h"
#include "platform/headless/headless_host.h"

namespace {

using tilemoor::ScriptError;
using tilemoor::ScriptRunner;

constexpr int kMostFrames = 600;        // one wait or frames line
constexpr int kMostInputFrames = 3600;  // every wait and frames line of one input

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietLog();
    tilemoor::Constant::ResetDefaults();
    engine::Random::Seed(1);
    engine::MemoryPrefStore store;
    headless::HeadlessAppServices app("fuzz", fuzzsupport::RunFolder().string());
    headless::RecordingAudio audio;
    std::optional<engine::HostScope> host;
    host.emplace(engine::Host{.app = &app, .prefs = &store, .audio = &audio});
    int code = 0;
    {
        engine::World world;
        tilemoor::RegisterScenes(world);
        world.LoadScene(tilemoor::FirstScene());
        ScriptRunner runner(world, app);
        host->SetRemoteConfig(&runner.remoteConfig());
        tilemoor::AddGameCommands(runner, TM_ASSET_DIR);
        runner.AddCommand("screenshot", [](const ScriptRunner::Args&) {});
        int framesLeft = kMostInputFrames;
        // Runs n frames of a wait or frames line within the fuzz bounds.
        auto runFrames = [&runner, &framesLeft](int n) {
            if (n > framesLeft) throw ScriptError("frames out of the fuzz range");
            framesLeft -= n;
            runner.RunFrames(n);
        };
        runner.AddCommand("wait", [runFrames](const ScriptRunner::Args& a) {
            ScriptRunner::Arity(a, 1, "wait SECONDS");
            double s = ScriptRunner::ToNumber(a[0]);
            if (s < 0 || s * 60 > kMostFrames) throw ScriptError("wait out of the fuzz range");
            runFrames(static_cast<int>(s * 60 + 0.5));
        });
        runner.AddCommand("frames", [runFrames](const ScriptRunner::Args& a) {
            ScriptRunner::Arity(a, 1, "frames N");
            int n = ScriptRunner::ToInt(a[0]);
            if (n < 0 || n > kMostFrames) throw ScriptError("frames out of the fuzz range");
            runFrames(n);
        });
        runner.KeepGoingAfterBadLines();
        std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
        std::ostringstream out, err;
        code = runner.Run(script, out, err);
        host->SetRemoteConfig(nullptr);
    }
    host.reset();
    if (code < 0 || code > 2) __builtin_trap();
    return 0;
}
