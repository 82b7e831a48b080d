#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/engine/world.h"
#include "tests/support/world_fixture.h"

using engine::Routine;
using engine::World;

namespace {

// Runs routines that record the frame of each step.
class Stepper : public engine::Component {
public:
    std::vector<std::string> steps;

    Routine Waits(double seconds) {
        steps.push_back("begin@" + Frame());
        co_await engine::Wait(seconds);
        steps.push_back("waited@" + Frame());
        co_await engine::NextFrame();
        steps.push_back("next@" + Frame());
        co_await engine::EndOfFrame();
        steps.push_back("end@" + Frame());
    }
    Routine Forever() {
        for (int i = 0;; ++i) {
            steps.push_back("tick" + std::to_string(i));
            co_await engine::NextFrame();
        }
    }
    Stepper() {
        RegisterInvokable("Ping", [this] { steps.push_back("ping@" + Frame()); });
    }

private:
    std::string Frame() { return std::to_string(world().frameCount()); }
};

class RoutineTest : public WorldTest {
protected:
    Stepper& Make() {
        Stepper* s = nullptr;
        LoadScene("S", [&](World& w) { s = &w.Create("Owner").AddComponent<Stepper>(); });
        return *s;
    }
};

TEST_F(RoutineTest, WaitsResumeOnTheRightFrameAtSixtyFps) {
    Stepper& s = Make();  // frame 1 built the scene
    s.StartCoroutine(s.Waits(0.3));
    Frames(20);
    // 0.3 s = 18 frames after frame 1; then one frame more; the end-of-frame step in that frame.
    EXPECT_EQ(s.steps, (std::vector<std::string>{"begin@1", "waited@19", "next@20", "end@20"}));
}

TEST_F(RoutineTest, WaitOfZeroResumesOnTheNextFrame) {
    Stepper& s = Make();
    s.StartCoroutine(s.Waits(0));
    Frames(2);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"begin@1", "waited@2", "next@3", "end@3"}));
}

TEST_F(RoutineTest, RoutinesStopWithTheirOwnerAndLeaveNoFrames) {
    const auto baseline = Routine::LiveFrames();
    Stepper& s = Make();
    s.StartCoroutine(s.Forever());
    Frames(2);
    s.gameObject().SetActive(false);
    Frames(3);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"tick0", "tick1", "tick2"}));
    EXPECT_EQ(Routine::LiveFrames(), baseline);
    // Reactivation does not revive a stopped routine; a new one runs until its object goes.
    s.gameObject().SetActive(true);
    s.StartCoroutine(s.Forever());
    EXPECT_EQ(s.steps.size(), 4u);
    world->Destroy(s.gameObject());
    Frames(2);
    EXPECT_EQ(Routine::LiveFrames(), baseline);
}

// A held routine stops when its handle restarts, is moved over, or goes; finished or stopped with
// its owner, it leaves the handle harmless.
TEST_F(RoutineTest, AHandleStopsItsRoutineWhenRestartedOrGone) {
    const auto baseline = Routine::LiveFrames();
    Stepper& s = Make();
    {
        engine::RoutineHandle held;
        EXPECT_FALSE(held.running());
        held.Start(s, s.Forever());  // tick0 now
        Frames(1);                   // tick1
        EXPECT_TRUE(held.running());
        held.Start(s, s.Waits(0));  // the ticking one stops; begin@2
        Frames(3);
        EXPECT_FALSE(held.running());  // it finished
        engine::RoutineHandle other;
        other.Start(s, s.Forever());  // tick0
        held = std::move(other);
        EXPECT_TRUE(held.running());
        EXPECT_FALSE(other.running());
        Frames(1);  // tick1
    }
    Frames(2);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"tick0", "tick1", "begin@2", "waited@3", "next@4",
                                                 "end@4", "tick0", "tick1"}));
    EXPECT_EQ(Routine::LiveFrames(), baseline);
    // Stopped with its owner, the handle has nothing left to stop.
    engine::RoutineHandle late;
    late.Start(s, s.Forever());
    s.gameObject().SetActive(false);
    EXPECT_FALSE(late.running());
    late.Stop();
    EXPECT_EQ(Routine::LiveFrames(), baseline);
}

TEST_F(RoutineTest, StopCoroutineAndStartOnAnInactiveOwner) {
    const auto baseline = Routine::LiveFrames();
    Stepper& s = Make();
    auto id = s.StartCoroutine(s.Forever());
    Frames(1);
    s.StopCoroutine(id);
    Frames(2);
    EXPECT_EQ(s.steps.size(), 2u);
    s.gameObject().SetActive(false);
    EXPECT_EQ(s.StartCoroutine(s.Forever()), 0u);
    EXPECT_EQ(Routine::LiveFrames(), baseline);
}

TEST_F(RoutineTest, DelayedCallByNameRunsOnceAfterItsDelay) {
    Stepper& s = Make();
    s.Invoke("Ping", 0.125);  // 7.5 frames: due on the 8th
    s.Invoke("Missing", 0);
    Frames(10);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"ping@9"}));
    s.Invoke("Ping", 0.5);
    EXPECT_TRUE(s.IsInvoking("Ping"));
    s.CancelInvoke("Ping");
    Frames(40);
    EXPECT_EQ(s.steps.size(), 1u);
}

TEST_F(RoutineTest, GameTimeStandsStillWhilePaused) {
    Stepper& s = Make();
    s.StartCoroutine(s.Waits(0.5));
    world->SetPaused(true);
    Frames(120);
    EXPECT_EQ(s.steps.size(), 1u);
    world->SetPaused(false);
    Frames(30);
    EXPECT_EQ(s.steps.size(), 2u);
}

}  // namespace

namespace {

TEST_F(RoutineTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadAtTheNextFrame) {
    std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] { world->Post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    EXPECT_EQ(world->IdleSeconds(), 0);
    Frames(1);
    EXPECT_EQ(ranOn, mainThread);
}

}  // namespace

namespace {

// Shows in Update what a routine or a delayed call sets later in the frame, as a tile's look
// follows its button's state.
class Mirror : public engine::Component {
public:
    bool state = false;
    bool shown = false;
    Routine SetAfter(double seconds) {
        co_await engine::Wait(seconds);
        state = true;
    }
    Mirror() {
        RegisterInvokable("Set", [this] { state = true; });
    }
    void Update() override { shown = state; }
};

// A frame whose routine or delayed call changed state after the Updates asks for one more frame
// before the loop rests, so what the Updates show catches up; then the world is at rest again.
TEST_F(RoutineTest, WorkAfterTheUpdatesAsksForOneMoreFrameBeforeRest) {
    for (bool byRoutine : {true, false}) {
        SCOPED_TRACE(byRoutine ? "routine" : "delayed call");
        Mirror* m = nullptr;
        LoadScene("M", [&](World& w) { m = &w.Create("Tile").AddComponent<Mirror>(); });
        if (byRoutine)
            m->StartCoroutine(m->SetAfter(0.1));
        else
            m->Invoke("Set", 0.1);
        Frames(1);
        ASSERT_GT(world->IdleSeconds(), 0);
        while (!m->state) Frames(1);
        EXPECT_FALSE(m->shown);
        EXPECT_EQ(world->IdleSeconds(), 0);
        Frames(1);
        EXPECT_TRUE(m->shown);
        EXPECT_TRUE(std::isinf(world->IdleSeconds()));
    }
}

}  // namespace
