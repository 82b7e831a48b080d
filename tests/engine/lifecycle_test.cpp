/*
 * Checks the order of component hooks and what a scene load keeps, replaces or refuses. Recorder
 * components write their hooks to one shared list, and Take hands that list over and empties it,
 * so each comparison covers just the calls since the last one. The tests build a scene, run frames
 * and compare the exact sequence; others look at the world's objects, tweens and roots instead. A
 * requested load takes effect at the end of a frame, so tests run one before they look at the new
 * scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::World;

namespace {

std::vector<std::string> g_calls;

// Writes each lifecycle call as "<object>:<hook>".
class Recorder : public engine::Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { g_calls.push_back(gameObject().name + ":" + hook); }
};

// A single instance that survives loads; a later one destroys itself when it is created.
class Single : public Recorder {
public:
    static inline Single* instance = nullptr;
    // The early return matters: the duplicate asks for its own destruction but leaves `instance`
    // on the survivor and never marks itself to outlive loads. Destroy does not act at once, as
    // OnDestroy is logged only after the rest of the new scene has woken.
    void Awake() override {
        Recorder::Awake();
        if (instance) {
            world().Destroy(gameObject());
            return;
        }
        instance = this;
        world().DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        // The duplicate passes through here too; without the comparison its end would clear the
        // pointer to the survivor.
        if (instance == this) instance = nullptr;
    }
};

class LifecycleTest : public WorldTest {
protected:
    // Both statics outlive a test. Left as they were, the log could begin with an earlier test's
    // calls, and a stale `instance` would make the first Single destroy itself.
    void SetUp() override {
        WorldTest::SetUp();
        g_calls.clear();
        Single::instance = nullptr;
    }
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

TEST_F(LifecycleTest, SceneBuildWakesEveryObjectBeforeAnyStart) {
    LoadScene("S", [](World& w) {
        GameObject& a = w.Create("A");
        a.AddComponent<Recorder>();
        a.AddChild("B").AddComponent<Recorder>();
        GameObject& hidden = w.Create("Hidden");
        hidden.AddComponent<Recorder>();
        // The Recorder was added while the object was still active, yet it logs nothing: hooks run
        // only once the builder has returned, so what counts is the state the builder leaves
        // behind.
        hidden.SetActive(false);
        w.Create("C").AddComponent<Recorder>();
    });
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable",
                                                "C:Awake", "C:OnEnable"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:Start", "B:Start", "C:Start", "A:Update",
                                                "B:Update", "C:Update"}));
    // An object built inactive wakes when first activated, and starts in the next frame.
    world->FindAll("Hidden").front()->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Hidden:Awake", "Hidden:OnEnable"}));
    Frames(1);
    // Start comes before every Update of the frame. "Hidden" then updates between B and C, its
    // place in creation order, although it woke last.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Hidden:Start", "A:Update", "B:Update",
                                                "Hidden:Update", "C:Update"}));
}

TEST_F(LifecycleTest, SubtreeDeactivationDisablesParentThenChildrenAndStartsOnlyOnce) {
    LoadScene("S", [](World& w) {
        GameObject& a = w.Create("A");
        a.AddComponent<Recorder>();
        a.AddChild("B").AddComponent<Recorder>();
    });
    Frames(1);
    Take();
    GameObject& a = *world->FindAll("A").front();
    a.SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:OnDisable", "B:OnDisable"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());
    // Going live again repeats OnEnable alone; Awake and Start do not come a second time.
    a.SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"A:OnEnable", "B:OnEnable", "A:Update", "B:Update"}));
    // A disabled component on an active object is not live and gets no Update.
    a.GetComponent<Recorder>()->SetEnabled(false);
    // Only A's component is switched off. Its object stays active, so the child B keeps its
    // updates.
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:OnDisable", "B:Update"}));
}

TEST_F(LifecycleTest, SceneLoadReplacesSceneKeepsSurvivorsAndDropsDuplicateSingleton) {
    // Returns a scene builder that creates a Single each time, so loading a second such scene
    // always produces a duplicate. The builder keeps only the name's pointer, which is fine for
    // string literals.
    auto build = [](const char* object) {
        return [object](World& w) {
            w.Create("Sound").AddComponent<Single>();
            w.Create(object).AddComponent<Recorder>();
        };
    };
    LoadScene("First", build("Old"));
    Frames(1);
    Single* first = Single::instance;
    Take();

    world->RegisterScene("Second", build("New"));
    world->LoadScene("Second");
    // The old scene still gets its Update in this frame; the swap follows. The duplicate logs
    // Awake but no OnEnable, and its OnDestroy comes last.
    Frames(1);
    EXPECT_EQ(world->sceneName(), "Second");
    // The old scene object is disabled and destroyed; the survivor sees nothing; the duplicate
    // is destroyed as it is created and never starts.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Sound:Update", "Old:Update", "Old:OnDisable",
                                                "Old:OnDestroy", "Sound:Awake", "New:Awake",
                                                "New:OnEnable", "Sound:OnDestroy"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"New:Start", "Sound:Update", "New:Update"}));
    EXPECT_EQ(Single::instance, first);
    EXPECT_EQ(world->FindAll("Sound").size(), 1u);
    EXPECT_TRUE(world->FindAll("Old").empty());
}

TEST_F(LifecycleTest, UnregisteredSceneIsAnErrorAndTheOpenSceneStays) {
    std::vector<std::string> errors;
    int sink = engine::Log::AddSink([&](double, engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    LoadScene("Open", [](World& w) { w.Create("Keep"); });
    world->LoadScene("Nowhere");
    Frames(2);
    // The sink writes into a local vector, so it has to be removed before the test returns.
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(world->sceneName(), "Open");
    EXPECT_EQ(world->FindAll("Keep").size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nowhere"), std::string::npos);
}

// The caller learns before it tears anything down: an unknown name is refused at the call, and
// the open scene's objects, tweens and routines go on as if nothing was asked.
TEST_F(LifecycleTest, LoadingAnUnknownSceneIsRefusedAtTheCallAndHarmsNothing) {
    // An endless routine whose count keeps growing only while its component lives, which makes it
    // a probe for a scene torn down too early.
    struct Ticker : engine::Component {
        int ticks = 0;
        engine::Routine Tick() {
            for (;;) {
                ++ticks;
                co_await engine::Wait(0.1);
            }
        }
        void Start() override { StartCoroutine(Tick()); }
    };
    Ticker* ticker = nullptr;
    LoadScene("Open", [&](World& w) {
        GameObject& o = w.Create("Keep");
        ticker = &o.AddComponent<Ticker>();
        // The tween lasts one second and must still be running after the 31 frames below, or Count
        // would no longer be 1.
        w.tweens().Move(o, {100, 0, 0}, 1.0f);
    });
    Frames(1);
    int ticksBefore = ticker->ticks;
    EXPECT_FALSE(world->LoadScene("Nowhere"));
    EXPECT_TRUE(world->HasScene("Open"));
    Frames(30);
    EXPECT_EQ(world->sceneName(), "Open");
    ASSERT_EQ(world->FindAll("Keep").size(), 1u);
    EXPECT_EQ(world->tweens().Count(), 1u);
    EXPECT_GT(world->FindAll("Keep").front()->localPosition.x, 0.f);
    EXPECT_GT(ticker->ticks, ticksBefore);
    // A registered name is accepted and replaces the scene at the end of the frame.
    EXPECT_TRUE(world->LoadScene("Open"));
    // Loading the open scene again builds a fresh "Keep" and drops the old one, so one object
    // remains. `ticker` belonged to the old scene and must not be read from here on.
    Frames(1);
    EXPECT_EQ(world->ObjectCount(), 1u);
}

// A path names ancestors in order but may skip levels: "GameOver/BtnReplay" matches although
// "Panel" lies between. An alias serves as well as the name, as "Finish/Replay" shows. The last
// path finds nothing because no button lies under both GameOver and Finish.
TEST_F(LifecycleTest, NamePathsPickAmongEqualNames) {
    LoadScene("S", [](World& w) {
        GameObject& over = w.Create("Canvas").AddChild("GameOver");
        over.AddChild("Panel").AddChild("BtnReplay");
        w.Create("Finish").AddChild("BtnReplay").aliases.push_back("Replay");
    });
    EXPECT_EQ(world->FindAll("BtnReplay").size(), 2u);
    ASSERT_EQ(world->FindAll("GameOver/BtnReplay").size(), 1u);
    EXPECT_EQ(world->FindAll("Canvas/GameOver/BtnReplay").front()->parent()->name, "Panel");
    EXPECT_EQ(world->FindAll("Finish/Replay").size(), 1u);
    EXPECT_TRUE(world->FindAll("GameOver/Finish/BtnReplay").empty());
}

}  // namespace

namespace {

// "Toast" is the older root, yet its order of 100 places it after "Canvas2" in the list. "Canvas"
// went with its scene, which leaves two roots.
TEST_F(LifecycleTest, SortOrderPutsAnOverlayRootAboveLaterScenes) {
    LoadScene("S", [](World& w) {
        GameObject& overlay = w.Create("Toast");
        w.SetSortOrder(overlay, 100);
        w.DontDestroyOnLoad(overlay);
        w.Create("Canvas");
    });
    world->RegisterScene("T", [](World& w) { w.Create("Canvas2"); });
    world->LoadScene("T");
    Frames(1);
    ASSERT_EQ(world->roots().size(), 2u);
    EXPECT_EQ(world->roots()[0]->name, "Canvas2");
    EXPECT_EQ(world->roots()[1]->name, "Toast");
}

}  // namespace
