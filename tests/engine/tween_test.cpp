/*
 * Runs the engine world frame by frame and checks when tweens move their objects, report progress
 * and complete. Each test loads a small scene for its object, starts tweens on the world's tween
 * set and advances a fixed number of frames, so durations are checked as frame counts at sixty a
 * second: 0.2 s is 12 frames. Callbacks write to locals captured by reference, which must outlive
 * the frames that are run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::Vec3;
using engine::World;

namespace {

class TweenTest : public WorldTest {
protected:
    // The scene builder fills a local through a reference, so the frame that builds the scene has
    // to run here, before the pointer is read.
    GameObject& Object(const char* name) {
        GameObject* o = nullptr;
        world->RegisterScene(name, [&](World& w) { o = &w.Create(name); });
        world->LoadScene(name);
        Frames(1);
        return *o;
    }
};

TEST_F(TweenTest, ScaleReachesItsTargetAfterItsDurationAndCompletesOnce) {
    GameObject& p = Object("Popup");
    p.localScale = {0, 0, 0};
    int completions = 0;
    std::vector<float> progress;
    world->tweens()
        .Scale(p, {1.1f, 1.1f, 1.1f}, 0.2f)
        .OnUpdate([&](float v) { progress.push_back(v); })
        .OnComplete([&] { ++completions; });
    Frames(6);
    EXPECT_NEAR(p.localScale.x, 0.55f, 1e-4);  // 6 of its 12 frames
    Frames(6);
    EXPECT_FLOAT_EQ(p.localScale.y, 1.1f);
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(progress.size(), 12u);
    EXPECT_FLOAT_EQ(progress.back(), 1.f);
    Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world->tweens().Count(), 0u);
}

TEST_F(TweenTest, ValueTweenReportsItsValueAndMoveTweensSetLocalPosition) {
    GameObject& o = Object("Star");
    o.localPosition = {186, 220, 0};
    float last = -1;
    world->tweens().Value(o, 1, 0, 1.f).OnUpdate([&](float v) { last = v; });
    world->tweens().MoveLocalY(o, 386, 0.5f);
    world->tweens().RotateZ(o, 180, 0.5f);
    Frames(30);
    EXPECT_NEAR(last, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(o.localPosition.y, 386);
    EXPECT_FLOAT_EQ(o.localPosition.x, 186);
    EXPECT_FLOAT_EQ(o.localRotationZ, 180);
}

TEST_F(TweenTest, CancelPauseResumeAndCancelAll) {
    GameObject& a = Object("A");
    GameObject& b = world->Create("B");
    int completions = 0;
    auto done = [&] { ++completions; };
    world->tweens().Move(a, {100, 0, 0}, 0.5f).OnComplete(done);
    world->tweens().Move(b, {100, 0, 0}, 0.5f).OnComplete(done);
    Frames(10);
    // The moves last 30 frames. Paused after 10, a stays at 33.3 while b goes on to 66.7 at frame
    // 20.
    world->tweens().Pause(a);
    Frames(10);
    float held = a.localPosition.x;
    EXPECT_NEAR(held, 100 * 10 / 30.f, 1e-3);
    EXPECT_NEAR(b.localPosition.x, 100 * 20 / 30.f, 1e-3);
    world->tweens().Resume(a);
    // a still needs 20 frames and b only 10, so one frame is to spare.
    Frames(21);
    EXPECT_FLOAT_EQ(a.localPosition.x, 100);
    EXPECT_EQ(completions, 2);

    world->tweens().Scale(a, {2, 2, 2}, 1).OnComplete(done);
    world->tweens().Scale(b, {2, 2, 2}, 1).OnComplete(done);
    Frames(2);
    world->tweens().Cancel(a);
    Frames(2);
    world->tweens().CancelAll();
    // Longer than the 60 frames of either tween, so one that survived its cancel would raise
    // completions. a had 2 frames, reaching about 1.033.
    Frames(70);
    EXPECT_EQ(completions, 2);
    EXPECT_LT(a.localScale.x, 1.1f);
    EXPECT_EQ(world->tweens().Count(), 0u);
}

TEST_F(TweenTest, TweenOnADestroyedObjectIsDroppedWithoutCallbacks) {
    GameObject& o = Object("Gone");
    int calls = 0;
    world->tweens().Scale(o, {2, 2, 2}, 0.2f).OnUpdate([&](float) { ++calls; }).OnComplete([&] {
        ++calls;
    });
    Frames(2);
    int before = calls;
    world->Destroy(o);
    Frames(20);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(world->tweens().Count(), 0u);
}

TEST_F(TweenTest, ACompletionCallbackMayChainTheNextTween) {
    GameObject& ray = Object("Ray");
    int turns = 0;
    std::function<void()> turn = [&] {
        ++turns;
        // The target grows with turns: the first completion aims at 360, the second, at frame 60,
        // at 540. That third tween has not moved yet, so the angle still reads 360.
        world->tweens().RotateZ(ray, 180.f * (turns + 1), 0.5f).OnComplete(turn);
    };
    world->tweens().RotateZ(ray, 180, 0.5f).OnComplete(turn);
    Frames(60);
    EXPECT_EQ(turns, 2);
    EXPECT_NEAR(ray.localRotationZ, 360, 1e-3);
}

}  // namespace
