#include "app/window.h"

#include <random>

#include "app/game.h"
#include "platform/engine/random.h"
#include "platform/os/desktop_app_services.h"
#include "platform/sdl/front_end.h"

namespace tilemoor {

int RunWindow(std::optional<uint64_t> seed, const std::string& assetDir, engine::HostScope& host) {
    os::DesktopAppServices app;
    host.SetApp(&app);
    engine::Random::Seed(seed.value_or(std::random_device{}()));

    engine::World world;
    RegisterScenes(world);
    world.LoadScene(FirstScene());
    frontend::FrontEndOptions options;
    options.assetDir = assetDir;
    int code = frontend::RunWindow(world, options, host);

    host.SetApp(nullptr);
    return code;
}

}  // namespace tilemoor
