#include "app/window.h"

#include <random>

#include "app/game.h"
#include "platform/engine/app.h"
#include "platform/engine/random.h"
#include "platform/os/desktop_app_services.h"
#include "platform/sdl/front_end.h"

namespace tilemoor {

int RunWindow(std::optional<uint64_t> seed, const std::string& assetDir) {
    os::DesktopAppServices app;
    engine::Application::Install(&app);
    engine::Random::Seed(seed.value_or(std::random_device{}()));

    engine::World world;
    RegisterScenes(world);
    world.LoadScene(FirstScene());
    frontend::FrontEndOptions options;
    options.assetDir = assetDir;
    int code = frontend::RunWindow(world, options);

    engine::Application::Install(nullptr);
    return code;
}

}  // namespace tilemoor
