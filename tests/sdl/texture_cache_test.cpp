// The bounded texture cache: least recently used entries go past the budget, never one used in
// the frame being drawn, and the transient rasters of an animating size go as soon as a frame
// passes without them, or, with a budget of their own, once they pass it, least recently used
// first.

#include "platform/sdl/texture_cache.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/float_text.h"

namespace {

// A key told apart from others by its name alone.
frontend::TextureKey Named(const char* name) {
    return {frontend::TextureKey::Kind::Label, {}, name};
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A 16 x 16 texture: 1 KiB in the cache's count.
    SDL_Texture* Make() {
        return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16,
                                 16);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(TextureCacheTest, EvictsTheLeastRecentlyUsedPastItsBudgetButNothingOfThisFrame) {
    frontend::TextureCache cache(3 * 1024);
    for (const char* key : {"a", "b", "c", "d"}) cache.Insert(Named(key), Make());
    cache.EndFrame();  // all four were made this frame: none goes yet
    EXPECT_EQ(cache.size(), 4u);
    cache.Find(Named("a"));
    cache.EndFrame();  // "a" is fresh; "b", the oldest of the rest, goes
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.Find(Named("b")), nullptr);
    EXPECT_NE(cache.Find(Named("a")), nullptr);
    EXPECT_EQ(cache.bytes(), 3u * 1024);
}

TEST_F(TextureCacheTest, TransientEntriesGoWithTheFirstFrameThatDoesNotUseThem) {
    frontend::TextureCache cache(64 * 1024);
    cache.Insert(Named("kept"), Make());
    cache.SetTransientInserts(true);
    cache.Insert(Named("step1"), Make());
    cache.Insert(Named("step2"), Make());
    cache.SetTransientInserts(false);
    cache.EndFrame();
    EXPECT_EQ(cache.size(), 3u);  // used in the frame that made them
    cache.Find(Named("step2"));
    cache.EndFrame();  // step1 was not used this frame; step2 was
    EXPECT_EQ(cache.Find(Named("step1")), nullptr);
    EXPECT_NE(cache.Find(Named("step2")), nullptr);
    cache.EndFrame();  // step2 was used in this frame (by the Find above)
    cache.EndFrame();  // and not in this one
    EXPECT_EQ(cache.Find(Named("step2")), nullptr);
    EXPECT_NE(cache.Find(Named("kept")), nullptr);  // well within the budget, it stays
    EXPECT_EQ(cache.bytes(), 1024u);
}

// Transient entries are still told apart after others replace or evict some of them: a kept
// entry under a transient one's key stays, and a later transient one still goes.
TEST_F(TextureCacheTest, TransientEntriesGoAfterReplacementsAndEvictions) {
    frontend::TextureCache cache(2 * 1024);
    cache.SetTransientInserts(true);
    for (const char* key : {"a", "b", "c"}) cache.Insert(Named(key), Make());
    cache.SetTransientInserts(false);
    cache.Insert(Named("a"), Make());  // kept now, under the same key
    cache.EndFrame();                  // over budget, but everything was used in this frame
    cache.EndFrame();                  // b and c go (transient, unused); a stays within the budget
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.Find(Named("a")), nullptr);
    cache.SetTransientInserts(true);
    cache.Insert(Named("d"), Make());
    cache.SetTransientInserts(false);
    cache.EndFrame();
    cache.EndFrame();
    EXPECT_EQ(cache.Find(Named("d")), nullptr);
    EXPECT_EQ(cache.bytes(), 1024u);
}

// An animation that runs again finds the rasters it made the last time while they fit the
// transient budget; past it the least recently used transient ones go, never one used in the
// frame, and entries that are not transient are not counted in it.
TEST_F(TextureCacheTest, TransientEntriesStayWithinTheirOwnBudgetLeastRecentlyUsedGoingFirst) {
    frontend::TextureCache cache(64 * 1024);
    cache.SetTransientBudget(3 * 1024);
    cache.Insert(Named("kept1"), Make());
    cache.Insert(Named("kept2"), Make());
    auto pop = [&](std::initializer_list<const char*> steps) {
        for (const char* step : steps) {  // one frame a step, as a pop-in draws them
            cache.SetTransientInserts(true);
            if (!cache.Find(Named(step))) cache.Insert(Named(step), Make());
            cache.SetTransientInserts(false);
            cache.EndFrame();
        }
    };
    pop({"s1", "s2", "s3"});
    cache.EndFrame();
    cache.EndFrame();  // frames without them: all three stay within the transient budget
    EXPECT_EQ(cache.size(), 5u);
    EXPECT_EQ(cache.bytes(), 5u * 1024);
    pop({"s1", "s4"});  // s1 found again; s4 passes the budget: s2, the least recent, goes
    EXPECT_EQ(cache.size(), 5u);
    EXPECT_EQ(cache.Find(Named("s2")), nullptr);
    for (const char* key : {"kept1", "kept2", "s1", "s3", "s4"})
        EXPECT_NE(cache.Find(Named(key)), nullptr);
    cache.EndFrame();
    // Four transient ones in one frame: over the budget, but none goes while it is used.
    cache.SetTransientInserts(true);
    for (const char* key : {"t1", "t2", "t3", "t4"}) cache.Insert(Named(key), Make());
    cache.SetTransientInserts(false);
    cache.EndFrame();
    for (const char* key : {"t1", "t2", "t3", "t4"}) EXPECT_NE(cache.Find(Named(key)), nullptr);
    EXPECT_EQ(cache.Find(Named("s1")), nullptr);
    EXPECT_NE(cache.Find(Named("kept1")), nullptr);
}

// A key's number for a float in fixed steps is the same exactly when the float's fixed notation
// is: across ties (rounded to even, as printing does), signed zeros, and values too large for any
// integer.
TEST(TextureKeyTest, FixedStepsAreEqualExactlyWhenTheFixedNotationIs) {
    std::vector<float> values = {
        0.f,       -0.f,    0.03125f,      0.09375f,  0.0312f,
        0.0313f,   0.0937f, 0.0938f,       -0.03125f, 1e-5f,
        -1e-5f,    0.7311f, 0.73113f,      0.73117f,  1.f / 128,
        3.f / 128, 1e30f,   1.0000001e30f, 3e38f,     std::numeric_limits<float>::infinity()};
    // Neighbouring floats along a sweep, which mostly print alike.
    for (float v = -3.f; v < 3.f; v += 0.0137f)
        for (int step = 0; step < 4; ++step) values.push_back(v = std::nextafter(v, 4.f));
    for (int decimals : {0, 2, 4, 6}) {
        for (size_t i = 0; i < values.size(); ++i) {
            for (size_t j = i; j < std::min(values.size(), i + 6); ++j) {
                std::string a, b;
                engine::AppendFixedText(a, values[i], decimals);
                engine::AppendFixedText(b, values[j], decimals);
                EXPECT_EQ(frontend::FixedStep(values[i], decimals) ==
                              frontend::FixedStep(values[j], decimals),
                          a == b)
                    << a << " and " << b << " at " << decimals << " places";
            }
        }
    }
}

// Keys differ in every field, and equal keys hash alike.
TEST(TextureKeyTest, KeysAreTheSameOnlyWhenEveryFieldIs) {
    using Kind = frontend::TextureKey::Kind;
    const frontend::TextureKey base{Kind::Picture, {3, 40, 40, 0, 0, 0}, ""};
    frontend::TextureKeyHash hash;
    EXPECT_EQ(hash(base), hash(frontend::TextureKey(base)));
    std::vector<frontend::TextureKey> others;
    for (size_t field = 0; field < base.numbers.size(); ++field) {
        frontend::TextureKey k = base;
        ++k.numbers[field];
        others.push_back(k);
    }
    others.push_back({Kind::RoundedRect, base.numbers, ""});
    others.push_back({Kind::Picture, base.numbers, "a"});
    for (const auto& other : others) {
        EXPECT_FALSE(other == base);
        EXPECT_NE(hash(other), hash(base));
    }
}

}  // namespace
