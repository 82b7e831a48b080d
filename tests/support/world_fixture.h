#pragma once
// A fresh world per test, stepped at exactly 60 frames a second.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/world.h"

class WorldTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    void SetUp() override { world = std::make_unique<engine::World>(); }
    void TearDown() override { world.reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kFrame);
    }
    // Loads a scene built by `builder` and runs the frame that builds it.
    void LoadScene(const std::string& name, engine::World::SceneBuilder builder) {
        world->RegisterScene(name, std::move(builder));
        world->LoadScene(name);
        Frames(1);
    }
    std::unique_ptr<engine::World> world;
};
