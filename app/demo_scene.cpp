#include "app/demo_scene.h"

#include <array>
#include <string>

#include "data/constant.h"
#include "screens/scenes.h"
#include "platform/engine/routine.h"
#include "platform/engine/tween.h"
#include "platform/engine/widgets.h"

namespace tilemoor {

using engine::Color;
using engine::GameObject;

namespace {

engine::Text& Label(GameObject& parent, const char* name, const std::string& text, float size,
                    engine::Vec2 rect, const std::string& font = Constant::FONT_FILES[1]) {
    GameObject& o = parent.AddChild(name);
    o.size = rect;
    auto& t = o.AddComponent<engine::Text>();
    t.text = text;
    t.font = font;
    t.fontSize = size;
    t.color = {0.20f, 0.16f, 0.30f, 1};
    return t;
}

// Turns its object about Z for ever, half a turn at a time, each turn chained from the last.
class Spinner : public engine::Component {
public:
    void Start() override { Turn(); }

private:
    void Turn() {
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
        for (size_t i = 0;; i = (i + 1) % kSteps.size()) {
            text->text = kSteps[i];
            co_await engine::Wait(0.25);
        }
    }
};

// Sweeps its slider from full to empty and back, as the challenge timer will.
class SliderSweep : public engine::Component {
public:
    void Start() override { Sweep(1, 0); }

private:
    void Sweep(float from, float to) {
        auto* slider = gameObject().GetComponent<engine::Slider>();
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

    Label(canvas, "Title", "Tilemoor", 120, {1000, 180}).gameObject().localPosition = {0, 760, 0};
    Label(canvas, "Subtitle", "<b>Bold</b>, <color=#2A9D8F>colour</color> and <size=64>size</size>",
          48, {1000, 100})
        .gameObject()
        .localPosition = {0, 620, 0};

    GameObject& ray = canvas.AddChild("Ray");
    ray.localPosition = {0, 280, 0};
    ray.size = {520, 520};
    ray.AddComponent<engine::Image>().sprite = "art/ray.svg";
    ray.AddComponent<Spinner>();
    GameObject& star = canvas.AddChild("Star");
    star.localPosition = {0, 280, 0};
    star.size = {260, 260};
    star.AddComponent<engine::Image>().sprite = "art/star.svg";

    Label(canvas, "Cycling", "Loading", 64, {600, 100}).gameObject().AddComponent<DotCycler>();
    canvas.children().back()->localPosition = {0, -20, 0};

    Label(canvas, "Hindi", "नमस्ते दुनिया", 72, {900, 130}, Constant::FONT_FILES[0])
        .gameObject()
        .localPosition = {0, -160, 0};

    GameObject& button = canvas.AddChild("BtnTap");
    button.localPosition = {0, -380, 0};
    button.size = {420, 180};
    auto& face = button.AddComponent<engine::Image>();
    face.sprite = "art/tile.svg";
    face.color = {0.96f, 0.64f, 0.38f, 1};
    auto& sound = button.AddComponent<engine::AudioSource>();
    auto& tap = button.AddComponent<engine::Button>();
    engine::Text& caption = Label(button, "Label", "Tap me", 64, {400, 160});
    caption.color = Color::White();
    tap.onClick = [&sound, &caption, count = 0]() mutable {
        sound.PlayOneShot("audio/tap.ogg");
        caption.text = "Tapped " + std::to_string(++count);
    };

    GameObject& locked = canvas.AddChild("BtnLocked");
    locked.localPosition = {0, -600, 0};
    locked.size = {420, 140};
    auto& lockedFace = locked.AddComponent<engine::Image>();
    lockedFace.color = {0.16f, 0.62f, 0.56f, 1};
    lockedFace.cornerRadius = 40;
    locked.AddComponent<engine::Button>().interactable = false;
    Label(locked, "Label", "Locked", 56, {400, 120}).color = Color::White();

    GameObject& bar = canvas.AddChild("Slider");
    bar.localPosition = {0, -780, 0};
    bar.size = {800, 44};
    auto& track = bar.AddComponent<engine::Image>();
    track.color = {0.2f, 0.16f, 0.3f, 0.25f};
    track.cornerRadius = 22;
    GameObject& fill = bar.AddChild("Fill");
    fill.size = {800, 44};
    auto& fillImage = fill.AddComponent<engine::Image>();
    fillImage.color = {0.91f, 0.30f, 0.24f, 1};
    fillImage.cornerRadius = 22;
    auto& slider = bar.AddComponent<engine::Slider>();
    slider.fillRect = &fill;
    slider.SetValue(1);
    bar.AddComponent<SliderSweep>();
}

}  // namespace tilemoor
