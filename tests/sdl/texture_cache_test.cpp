// The bounded texture cache: least recently used entries go past the budget, never one used in
// the frame being drawn, and the transient rasters of an animating size go as soon as a frame
// passes without them, or, with a budget of their own, once they pass it, least recently used
// first.

#include "platform/sdl/texture_cache.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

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
    for (const char* key : {"a", "b", "c", "d"}) cache.Insert(key, Make());
    cache.EndFrame();  // all four were made this frame: none goes yet
    EXPECT_EQ(cache.size(), 4u);
    cache.Find("a");
    cache.EndFrame();  // "a" is fresh; "b", the oldest of the rest, goes
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.Find("b"), nullptr);
    EXPECT_NE(cache.Find("a"), nullptr);
    EXPECT_EQ(cache.bytes(), 3u * 1024);
}

TEST_F(TextureCacheTest, TransientEntriesGoWithTheFirstFrameThatDoesNotUseThem) {
    frontend::TextureCache cache(64 * 1024);
    cache.Insert("kept", Make());
    cache.SetTransientInserts(true);
    cache.Insert("step1", Make());
    cache.Insert("step2", Make());
    cache.SetTransientInserts(false);
    cache.EndFrame();
    EXPECT_EQ(cache.size(), 3u);  // used in the frame that made them
    cache.Find("step2");
    cache.EndFrame();  // step1 was not used this frame; step2 was
    EXPECT_EQ(cache.Find("step1"), nullptr);
    EXPECT_NE(cache.Find("step2"), nullptr);
    cache.EndFrame();  // step2 was used in this frame (by the Find above)
    cache.EndFrame();  // and not in this one
    EXPECT_EQ(cache.Find("step2"), nullptr);
    EXPECT_NE(cache.Find("kept"), nullptr);  // well within the budget, it stays
    EXPECT_EQ(cache.bytes(), 1024u);
}

// Transient entries are still told apart after others replace or evict some of them: a kept
// entry under a transient one's key stays, and a later transient one still goes.
TEST_F(TextureCacheTest, TransientEntriesGoAfterReplacementsAndEvictions) {
    frontend::TextureCache cache(2 * 1024);
    cache.SetTransientInserts(true);
    for (const char* key : {"a", "b", "c"}) cache.Insert(key, Make());
    cache.SetTransientInserts(false);
    cache.Insert("a", Make());  // kept now, under the same key
    cache.EndFrame();           // over budget, but everything was used in this frame
    cache.EndFrame();           // b and c go (transient, unused); a stays within the budget
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.Find("a"), nullptr);
    cache.SetTransientInserts(true);
    cache.Insert("d", Make());
    cache.SetTransientInserts(false);
    cache.EndFrame();
    cache.EndFrame();
    EXPECT_EQ(cache.Find("d"), nullptr);
    EXPECT_EQ(cache.bytes(), 1024u);
}

// An animation that runs again finds the rasters it made the last time while they fit the
// transient budget; past it the least recently used transient ones go, never one used in the
// frame, and entries that are not transient are not counted in it.
TEST_F(TextureCacheTest, TransientEntriesStayWithinTheirOwnBudgetLeastRecentlyUsedGoingFirst) {
    frontend::TextureCache cache(64 * 1024);
    cache.SetTransientBudget(3 * 1024);
    cache.Insert("kept1", Make());
    cache.Insert("kept2", Make());
    auto pop = [&](std::initializer_list<const char*> steps) {
        for (const char* step : steps) {  // one frame a step, as a pop-in draws them
            cache.SetTransientInserts(true);
            if (!cache.Find(step)) cache.Insert(step, Make());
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
    EXPECT_EQ(cache.Find("s2"), nullptr);
    for (const char* key : {"kept1", "kept2", "s1", "s3", "s4"})
        EXPECT_NE(cache.Find(key), nullptr);
    cache.EndFrame();
    // Four transient ones in one frame: over the budget, but none goes while it is used.
    cache.SetTransientInserts(true);
    for (const char* key : {"t1", "t2", "t3", "t4"}) cache.Insert(key, Make());
    cache.SetTransientInserts(false);
    cache.EndFrame();
    for (const char* key : {"t1", "t2", "t3", "t4"}) EXPECT_NE(cache.Find(key), nullptr);
    EXPECT_EQ(cache.Find("s1"), nullptr);
    EXPECT_NE(cache.Find("kept1"), nullptr);
}

}  // namespace
