// One headless frame: a 200-object scene of labels, images and buttons, with a controller that
// updates every frame and a few tweens running; and one frame of the real game screen.

#include <benchmark/benchmark.h>

#include <string>

#include "app/game.h"
#include "data/constant.h"
#include "platform/engine/host.h"
#include "platform/engine/tween.h"
#include "platform/engine/widgets.h"
#include "platform/engine/world.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts its frames, as a controller polling input would.
class Ticker : public engine::Component {
public:
    void Update() override { ++frames; }
    int frames = 0;
};

void BuildBusyScene(engine::World& world) {
    engine::GameObject& canvas = world.Create("Canvas");
    canvas.AddComponent<Ticker>();
    for (int i = 0; i < 50; ++i) {
        engine::GameObject& row = canvas.AddChild("Row" + std::to_string(i));
        row.localPosition = {0, -900.f + 36 * i, 0};
        row.AddComponent<engine::Image>();
        engine::GameObject& button = row.AddChild("Button");
        button.AddComponent<engine::Image>();
        button.AddComponent<engine::Button>();
        button.AddChild("Label").AddComponent<engine::Text>().text = "Row";
        row.AddChild("Badge").AddComponent<engine::Image>();
        if (i % 10 == 0) world.tweens().RotateZ(row, 360, 1e6f);
    }
}

void BM_FrameOf200Objects(benchmark::State& state) {
    engine::World world;
    world.RegisterScene("Busy", BuildBusyScene);
    world.LoadScene("Busy");
    world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_FrameOf200Objects);

void BM_FrameOfTheGameScreen(benchmark::State& state) {
    engine::MemoryPrefStore store;
    {
        engine::HostScope host({.prefs = &store});
        engine::World world;
        tilemoor::RegisterScenes(world);
        world.LoadScene("Main");
        world.Step(kFrame);
        world.Step(kFrame);
        for (auto _ : state) world.Step(kFrame);
        state.counters["objects"] = static_cast<double>(world.ObjectCount());
    }
}
BENCHMARK(BM_FrameOfTheGameScreen);

}  // namespace

BENCHMARK_MAIN();
