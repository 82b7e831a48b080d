/*
 * Builds a scene of sample widgets on one canvas and keeps parts of it moving with three small
 * components. The builder makes the objects and attaches the components; each component's Start
 * then begins a loop with no end condition. Two of them start the next tween from the last one's
 * completion callback, and the third is a coroutine that waits between steps. The caption and
 * slider components look up their widget on their own object, so they must be attached to one that
 * carries it.
 */
#include "app/demo_scene.h"

#include <array>
#include <string>

#include "data/constant.h"
#include "platform/engine/routine.h"
#include "platform/engine/tween.h"
#include "platform/engine/widgets.h"
#include "screens/scenes.h"
#include "screens/ui.h"

namespace tilemoor {

using engine::Color;
using engine::GameObject;

namespace {

// Turns its object about Z for ever, half a turn at a time, each turn chained from the last.
class Spinner : public engine::Component {
public:
    void Start() override { Turn(); }

private:
    void Turn() {
        // Holds the target of the turn under way and is not wrapped, so successive turns aim at
        // 180, 360, 540 and so on.
        angle_ += 180;
        engine::Tweens::Current().RotateZ(gameObject(), angle_, 1.5f).OnComplete([this] {
            Turn();
        });
    }
    float angle_ = 0;
};

// Cycles its label through the dots of a loading caption, a step every quarter second.
class DotCycler : public engine::Component {
public:
    void Start() override { StartCoroutine(Cycle()); }

private:
    engine::Routine Cycle() {
        auto* text = gameObject().GetComponent<engine::Text>();
        static constexpr std::array<const char*, 4> kSteps = {"Loading", "Loading.", "Loading..",
                                                              "Loading..."};
        // The index wraps at the array's size: 0, 1, 2, 3, then 0 again, about a second for the
        // whole cycle. The co_await gives control back at each step; without it this endless loop
        // would never return to the engine.
        for (size_t i = 0;; i = (i + 1) % kSteps.size()) {
            text->text = kSteps[i];
            co_await engine::Wait(0.25);
        }
    }
};

// Sweeps its slider from full to empty and back, as the challenge timer will.
class SliderSweep : public engine::Component {
public:
    // Begins at 1, the value BuildDemoScene gives the slider, so the first sweep starts without a
    // jump.
    void Start() override { Sweep(1, 0); }

private:
    void Sweep(float from, float to) {
        auto* slider = gameObject().GetComponent<engine::Slider>();
        // The ends swap on completion, so Sweep(1, 0) is followed by Sweep(0, 1). Both are
        // captured by value because the callback runs after this call has returned.
        engine::Tweens::Current()
            .Value(gameObject(), from, to, 3)
            .OnUpdate([slider](float v) { slider->SetValue(v); })
            .OnComplete([this, from, to] { Sweep(to, from); });
    }
};

}  // namespace

void BuildDemoScene(engine::World& world) {
    AddSceneEssentials(world);
    GameObject& canvas = world.Create("Canvas");
    canvas.size = {engine::kCanvasWidth, engine::kCanvasHeight};
    canvas.AddComponent<engine::Image>().color = {0.99f, 0.93f, 0.85f, 1};

    ui::Label(canvas, "Title", "Tilemoor", {0, 760}, {1000, 180}, 120);
    ui::Label(canvas, "Subtitle",
              "<b>Bold</b>, <color=#2A9D8F>colour</color> and <size=64>size</size>", {0, 620},
              {1000, 100}, 48);

    // The spinner sits on the ray alone. The star has the same centre but is a child of the
    // canvas, not of the ray, so it does not inherit the turning.
    ui::Picture(canvas, "Ray", "art/ray.svg", {0, 280}, {520, 520})
        .gameObject()
        .AddComponent<Spinner>();
    ui::Picture(canvas, "Star", "art/star.svg", {0, 280}, {260, 260});

    ui::Label(canvas, "Cycling", "Loading", {0, -20}, {600, 100}, 64)
        .gameObject()
        .AddComponent<DotCycler>();
    ui::Label(canvas, "Hindi", "नमस्ते दुनिया", {0, -160}, {900, 130}, 72, ui::kInk,
              Constant::FONT_FILES[0]);

    auto& face = ui::Picture(canvas, "BtnTap", "art/tile.svg", {0, -380}, {420, 180}, ui::kTile);
    GameObject& button = face.gameObject();
    auto& sound = button.AddComponent<engine::AudioSource>();
    engine::Text& caption =
        ui::Label(button, "Label", "Tap me", {0, 0}, {400, 160}, 64, Color::White());
    // The count lives inside the callback, which is why the lambda is mutable. It starts at 0 each
    // time the scene is built and rises before it is shown, so the first tap reads "Tapped 1".
    ui::MakeButton(button, [&sound, &caption, count = 0]() mutable {
        sound.PlayOneShot("audio/tap.ogg");
        caption.text = "Tapped " + std::to_string(++count);
    });

    GameObject& locked =
        ui::Block(canvas, "BtnLocked", {0, -600}, {420, 140}, ui::kTeal, 40).gameObject();
    ui::MakeButton(locked, {}).interactable = false;
    ui::Label(locked, "Label", "Locked", {0, 0}, {400, 120}, 56, Color::White());

    GameObject& bar =
        ui::Block(canvas, "Slider", {0, -780}, {800, 44}, {0.2f, 0.16f, 0.3f, 0.25f}, 22)
            .gameObject();
    auto& fill = ui::Block(bar, "Fill", {0, 0}, {800, 44}, ui::kCoral, 22);
    auto& slider = bar.AddComponent<engine::Slider>();
    slider.fillRect = &fill.gameObject();
    slider.SetValue(1);
    bar.AddComponent<SliderSweep>();
}

}  // namespace tilemoor
