/*
 * Drives a world with taps, drags, wheel turns, back-key presses and typed text, and checks which
 * component hears of them. The fixtures build a small scene in SetUp and keep raw pointers into
 * it; tests inject input through the world, run a frame and read the counters that the callbacks
 * raise. Covered are overlays and transformed parents, clicks against drags in a scroll view and
 * the limits of its travel, a back key claimed by the topmost overlay, and the listener told when
 * typed text is wanted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/input.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/widgets.h"
#include "platform/engine/world.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::World;

namespace {

// A button under a full-screen mask, as a popup lays one over the game.
class HitTest : public WorldTest {
protected:
    // The mask is added after the button, as a later child of the same canvas, and covers it
    // whole; that order is what puts it on top. The button is centred on (0, -125) and 200 units
    // wide and high, so it spans x from -100 to 100 and y from -225 to -25.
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
    // Asks the button for its current centre instead of using a fixed point, so the tap still
    // lands on it after a test has scaled or turned the canvas. The frame run afterwards comes
    // before any test reads `clicks`.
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
    // With the mask inactive the same tap raises the count from 0 to 1, so the mask alone was
    // stopping it.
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
    // Released 10 units right of and 5 above the press, still inside the button: press and release
    // must share the target, not the exact point.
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
    // The tap goes to the turned centre, so the click shows that hit testing and CanvasRect agree
    // on where the button is.
    TapButton();
    EXPECT_EQ(clicks, 1);
}

// Input given between frames can be read after the next frame has run, and the frame after that
// clears it without any call from the reader.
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

// A button inside a scroll view that shows 200 units of a 600-unit row.
class ScrollTest : public WorldTest {
protected:
    // The view shows x from -100 to 100. "Near" sits at its middle, while "Far" spans 250 to 350
    // and starts outside it. The lowest content position is the view's width less the row's, 200 -
    // 600 = -400, and the highest is 0.
    void SetUp() override {
        WorldTest::SetUp();
        LoadScene("S", [this](World& w) {
            GameObject& canvas = w.Create("Canvas");
            canvas.size = {1080, 1920};
            GameObject& view = canvas.AddChild("View");
            view.size = {200, 200};
            scroll = &view.AddComponent<engine::ScrollView>();
            GameObject& row = view.AddChild("Row");
            content = &row.AddComponent<engine::ScrollContent>();
            scroll->content = content;
            scroll->minX = -400;
            GameObject& far = row.AddChild("Far");
            far.localPosition = {300, 0, 0};
            far.size = {100, 100};
            GameObject& near = row.AddChild("Near");
            near.size = {100, 100};
            button = &near.AddComponent<engine::Button>();
            button->onClick = [this] { ++clicks; };
            far.AddComponent<engine::Button>().onClick = [this] { ++farClicks; };
        });
    }
    // A whole gesture: down at `at`, one move by `by`, and up where the move ended. Whether it
    // counts as a click or a drag depends on the length of `by` against World::kDragSlop.
    void Press(engine::Vec2 at, engine::Vec2 by) {
        world->PointerDown(at);
        world->PointerMove(at + by);
        world->PointerUp(at + by);
        Frames(1);
    }
    engine::ScrollView* scroll = nullptr;
    engine::ScrollContent* content = nullptr;
    engine::Button* button = nullptr;
    int clicks = 0, farClicks = 0;
};

TEST_F(ScrollTest, APressThatMovesPastTheSlopScrollsWithinTheEndsAndClicksNothing) {
    Press({0, 0}, {World::kDragSlop / 2, 0});
    EXPECT_EQ(clicks, 1);  // a small wobble is still a press
    EXPECT_EQ(content->anchoredPosition.x, 0);
    // Once past the slop the content follows the full distance, 150 units, with nothing held back
    // for the slop. The press began on "Near", yet the click count stays at 1.
    Press({0, 0}, {-150, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -150);
    // From -150 this would reach -1150, so it stops at the end, -400.
    Press({0, 0}, {-1000, 0});
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -400);
    // The wheel moves the content by its own distance, with no slop to pass: -400 + 250 = -150.
    // The next turn would give 750 and stops at 0.
    world->Wheel({0, 0}, {250, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -150);
    world->Wheel({0, 0}, {900, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
}

// A drag of no number or of no end (from a wheel or a script) leaves the content where it was,
// and a later drag still scrolls.
TEST_F(ScrollTest, ADragOfNoNumberLeavesTheContentWhereItWas) {
    Press({0, 0}, {-150, 0});
    const float inf = std::numeric_limits<float>::infinity();
    // Calls OnDrag directly, since these values are meant for the view's own arithmetic. Both
    // range checks are needed beside isfinite: a finite value could still lie outside the travel.
    for (float dx : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f}) {
        SCOPED_TRACE(dx);
        scroll->OnDrag({dx, 0});
        scroll->OnDrag({dx, 0});  // 3e38 twice would reach infinity
        EXPECT_TRUE(std::isfinite(content->anchoredPosition.x));
        EXPECT_GE(content->anchoredPosition.x, -400);
        EXPECT_LE(content->anchoredPosition.x, 0);
    }
    // Works from any position the loop may leave: a drag of -400 from anywhere between -400 and 0
    // ends at -400.
    Press({0, 0}, {-400, 0});
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -400);
}

TEST_F(ScrollTest, ContentOutsideTheViewTakesNoPresses) {
    world->Tap({300, 0});  // where "Far" lies, outside the view
    Frames(1);
    EXPECT_EQ(farClicks, 0);
    // Moves "Far" from 300 to 0 and "Near" from 0 to -300, so a tap at the middle of the view now
    // finds "Far" and `clicks` stays 0.
    content->SetAnchoredPosition({-300, 0});
    world->Tap({0, 0});
    Frames(1);
    EXPECT_EQ(farClicks, 1);
    EXPECT_EQ(clicks, 0);
}

// A scene that polls the back key, under two overlays that may hold it (the upper one with the
// higher sort order, as a full-screen card above the popups).
class BackKeyHolder : public WorldTest {
protected:
    // Counts the frames in which the scene could see the back key, so a key taken by an overlay
    // leaves `seen` at 0.
    struct Poller : engine::Component {
        int seen = 0;
        void Update() override { seen += engine::Input::BackKeyDown() ? 1 : 0; }
    };
    // TakesBackKey is the question and OnBackKey the delivery; a test switches `holding` to change
    // the answer and reads `taken` for the outcome.
    struct Holder : engine::Component {
        bool holding = false;
        int taken = 0;
        bool TakesBackKey() const override { return holding; }
        void OnBackKey() override { ++taken; }
    };
    void SetUp() override {
        WorldTest::SetUp();
        LoadScene("S", [this](World& w) { poller = &w.Create("Game").AddComponent<Poller>(); });
        lower = &Overlay("Lower", 10);
        upper = &Overlay("Upper", 20);
        Frames(1);
    }
    // Makes a root of its own that outlives scene loads, placed by `order`: 20 lies above 10.
    Holder& Overlay(const std::string& name, int order) {
        GameObject& root = world->Create(name);
        world->DontDestroyOnLoad(root);
        world->SetSortOrder(root, order);
        return root.AddComponent<Holder>();
    }
    Poller* poller = nullptr;
    Holder* lower = nullptr;
    Holder* upper = nullptr;
};

// Each row sets who holds the key and whether the upper overlay is active, then names the expected
// count for the scene, the lower and the upper. In every row the three counts add up to 1, so the
// key is neither lost nor delivered twice.
TEST_F(BackKeyHolder, TheTopmostLiveHolderTakesTheKeyAndNothingBeneathSeesIt) {
    struct Case {
        const char* what;
        bool lowerHolds, upperHolds, upperActive;
        int scene, lowerTaken, upperTaken;
    };
    const Case cases[] = {
        {"no holder", false, false, true, 1, 0, 0},
        {"the lower holds", true, false, true, 0, 1, 0},
        {"both hold: the upper", true, true, true, 0, 0, 1},
        {"the upper holds but is hidden", true, true, false, 0, 1, 0},
        {"a hidden holder holds nothing", false, true, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lower->holding = c.lowerHolds;
        upper->holding = c.upperHolds;
        upper->gameObject().SetActive(c.upperActive);
        // The same three components serve every row, so counts from the row before must be
        // cleared.
        poller->seen = lower->taken = upper->taken = 0;
        world->BackKey();
        // The second frame would expose a key that lingered, as some count would then reach 2.
        Frames(2);
        EXPECT_EQ(poller->seen, c.scene);
        EXPECT_EQ(lower->taken, c.lowerTaken);
        EXPECT_EQ(upper->taken, c.upperTaken);
    }
}

// A component that plays typed text while it is live.
class TextReader : public engine::Component {
public:
    // The calls must stay paired, one true on becoming live and one false on leaving: with two
    // readers live, a single false does not end the want.
    void OnEnable() override { world().TextReaderLive(true); }
    void OnDisable() override { world().TextReaderLive(false); }
};

TEST_F(WorldTest, TypingIsWantedWhileAnyTextReaderIsLiveAndTheListenerHearsEachChange) {
    std::vector<bool> heard;
    // Set before the scene is built, so that it hears the first reader come live. Two readers then
    // give one true, because only a change of the overall state is reported.
    world->SetTextWantedListener([&heard](bool wanted) { heard.push_back(wanted); });
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    LoadScene("Typing", [&](World& w) {
        first = &w.Create("First");
        first->AddComponent<TextReader>();
        second = &w.Create("Second");
        second->AddComponent<TextReader>();
    });
    EXPECT_TRUE(world->textWanted());
    EXPECT_EQ(heard, std::vector<bool>{true});
    first->SetActive(false);
    Frames(1);
    EXPECT_TRUE(world->textWanted()) << "the second reader is still live";
    second->SetActive(false);
    Frames(1);
    EXPECT_FALSE(world->textWanted());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    second->SetActive(true);
    Frames(1);
    EXPECT_TRUE(world->textWanted());
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
    // A scene without readers replaces it: their OnDisable ends the want.
    LoadScene("Empty", [](World& w) { w.Create("Nothing"); });
    EXPECT_FALSE(world->textWanted());
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
}
