#include <gtest/gtest.h>

#include "platform/engine/input.h"
#include "platform/engine/widgets.h"
#include "platform/engine/world.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::World;

namespace {

// A button under a full-screen mask, as a popup lays one over the game.
class HitTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LoadScene("S", [this](World& w) {
            GameObject& canvas = w.Create("Canvas");
            canvas.size = {1080, 1920};
            GameObject& b = canvas.AddChild("Button");
            b.localPosition = {0, -125, 0};
            b.size = {200, 200};
            b.AddComponent<engine::Image>();
            button = &b.AddComponent<engine::Button>();
            button->onClick = [this] { ++clicks; };
            b.AddChild("Label").AddComponent<engine::Text>().text = "A";
            mask = &canvas.AddChild("Mask");
            mask->size = {1080, 1920};
            mask->AddComponent<engine::Image>().color = {0, 0, 0, 0.5f};
        });
    }
    void TapButton() {
        world->Tap(button->gameObject().CanvasRect().Center());
        Frames(1);
    }
    engine::Button* button = nullptr;
    GameObject* mask = nullptr;
    int clicks = 0;
};

TEST_F(HitTest, AnActiveOverlayBlocksTheButtonAndAnInactiveOneDoesNot) {
    TapButton();
    EXPECT_EQ(clicks, 0);
    mask->SetActive(false);
    TapButton();
    EXPECT_EQ(clicks, 1);
    // A press on the label reaches the button that holds it.
    EXPECT_EQ(world->HitTest({0, -125})->name, "Button");
    // An image that takes no presses lets them through.
    mask->SetActive(true);
    mask->GetComponent<engine::Image>()->raycastTarget = false;
    TapButton();
    EXPECT_EQ(clicks, 2);
}

TEST_F(HitTest, ANonPressableButtonSwallowsThePressAndDownUpMustMatch) {
    mask->SetActive(false);
    button->interactable = false;
    TapButton();
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    // Pressed on the button, released elsewhere: no click.
    world->PointerDown({0, -125});
    world->PointerUp({400, 800});
    Frames(1);
    EXPECT_EQ(clicks, 0);
    world->PointerDown({0, -125});
    world->PointerUp({10, -120});
    Frames(1);
    EXPECT_EQ(clicks, 1);
    // Outside every rectangle nothing is hit.
    EXPECT_EQ(world->HitTest({0, 5000}), nullptr);
}

TEST_F(HitTest, ScaledAndRotatedParentsMoveTheRectangle) {
    mask->SetActive(false);
    GameObject& canvas = *button->gameObject().parent();
    canvas.localScale = {0.5f, 0.5f, 1};
    canvas.localRotationZ = 90;
    // (0, -125) scaled by 0.5 and turned 90 degrees counter-clockwise lands at (62.5, 0).
    engine::Vec2 c = button->gameObject().CanvasRect().Center();
    EXPECT_NEAR(c.x, 62.5f, 1e-3);
    EXPECT_NEAR(c.y, 0, 1e-3);
    TapButton();
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, BackKeyAndTypedTextLastOneFrame) {
    world->BackKey();
    world->TypeText("w");
    Frames(1);
    EXPECT_TRUE(engine::Input::BackKeyDown());
    EXPECT_EQ(engine::Input::TypedText(), "w");
    Frames(1);
    EXPECT_FALSE(engine::Input::BackKeyDown());
    EXPECT_EQ(engine::Input::TypedText(), "");
}

}  // namespace
