// The rasters a start keeps between runs: given back pixel for pixel; a file that is stale (other
// art, size or rasteriser) or damaged (cut short, grown, changed pixels, a foreign or garbage
// header) reads as none and is removed; through the sprite painter, a returning start draws
// the kept raster, while a damaged one is rasterised again and kept anew; and a new player's
// background made ahead is the raster the first frame draws and keeps.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/stat.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/widgets.h"
#include "platform/engine/world.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/raster_store.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/texture_cache.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMaker = 7;
const std::string kSprite = "art/disc.svg";
const std::string kContents = "<svg>the art's file</svg>";

struct Surface {
    explicit Surface(SDL_Surface* s) : s(s) {}
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    SDL_Surface* s;
};

// A raster with a different value in every byte of a row, and a row length that is not a
// power of two.
SDL_Surface* Pattern(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(x * 7 + y * 13);
    return s;
}

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format)
        return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class RasterStoreTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(TM_SDL_OUTPUT_DIR) /
                  ("rasters-" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(RasterStoreTest, GivesBackTheKeptRasterPixelForPixelAndWritesNoTemporaryFileBeside) {
    frontend::RasterStore store(folder_.string(), kMaker);
    EXPECT_EQ(store.Load(kSprite, kContents, 37), nullptr) << "nothing kept yet";
    Surface raster(Pattern(37, 23));
    ASSERT_TRUE(store.Save(kSprite, kContents, raster.s));
    Surface back(store.Load(kSprite, kContents, 37));
    EXPECT_TRUE(SamePixels(raster.s, back.s));
    // A second save replaces the first whole.
    Surface other(Pattern(41, 9));
    SDL_FillRect(other.s, nullptr, 0x11223344u);
    ASSERT_TRUE(store.Save(kSprite, kContents, other.s));
    Surface second(store.Load(kSprite, kContents, 41));
    EXPECT_TRUE(SamePixels(other.s, second.s));
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{fs::path(store.PathOf(kSprite)).filename().string()});
    // Nothing is kept without a folder.
    frontend::RasterStore none("", kMaker);
    EXPECT_FALSE(none.Save(kSprite, kContents, raster.s));
    EXPECT_EQ(none.Load(kSprite, kContents, 37), nullptr);
}

TEST_F(RasterStoreTest, AStaleOrDamagedFileReadsAsNoneAndIsRemoved) {
    constexpr int kWidth = 37, kHeight = 23;
    const size_t kHeader = 48, kPixels = kHeader + kSprite.size();
    struct Case {
        const char* what;
        // Changes the file's bytes, or what is asked for.
        std::function<void(std::string& file)> damage;
        std::string contents = kContents;
        int width = kWidth;
        uint32_t maker = kMaker;
        std::string sprite = kSprite;
    };
    std::string changedArt = kContents;
    changedArt[5] ^= 1;
    const Case cases[] = {
        {"the art changed, same size", {}, changedArt},
        {"the art changed size", {}, kContents + " "},
        {"asked at another width", {}, kContents, kWidth + 1},
        {"made by another rasteriser", {}, kContents, kWidth, kMaker + 1},
        {"a pixel changed", [&](std::string& f) { f[kPixels + 300] ^= 0x40; }},
        {"the last pixel byte changed", [&](std::string& f) { f.back() ^= 1; }},
        {"cut short by a byte", [](std::string& f) { f.pop_back(); }},
        {"cut within the header", [](std::string& f) { f.resize(20); }},
        {"empty", [](std::string& f) { f.clear(); }},
        {"a byte more", [](std::string& f) { f.push_back('x'); }},
        {"not a raster file", [](std::string& f) { f.replace(0, 8, "GIF89a.."); }},
        {"claims a huge height",
         [](std::string& f) {
             const uint32_t height = 16384;
             std::memcpy(f.data() + 12, &height, 4);
         }},
        {"claims a long name",
         [](std::string& f) {
             const uint32_t length = 0x7FFFFFFF;
             std::memcpy(f.data() + 16, &length, 4);
         }},
        {"another sprite's name inside", [&](std::string& f) { f[kHeader + 4] ^= 0x20; }},
    };
    Surface raster(Pattern(kWidth, kHeight));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frontend::RasterStore good(folder_.string(), kMaker);
        ASSERT_TRUE(good.Save(kSprite, kContents, raster.s));
        const std::string path = good.PathOf(kSprite);
        if (c.damage) {
            std::string bytes = ReadFile(path);
            ASSERT_EQ(bytes.size(), kPixels + kWidth * kHeight * 4);
            c.damage(bytes);
            WriteFile(path, bytes);
        }
        frontend::RasterStore store(folder_.string(), c.maker);
        EXPECT_EQ(store.Load(c.sprite, c.contents, c.width), nullptr);
        EXPECT_FALSE(fs::exists(path)) << "removed, to be made again";
    }
}

#if defined(__linux__)
// What stands where the file should be and is no plain file (a pipe would block the start, a
// device never end) reads as none and is taken away, so that a raster can be kept there again.
TEST_F(RasterStoreTest, SomethingOtherThanAPlainFileReadsAsNoneAndIsReplaced) {
    frontend::RasterStore store(folder_.string(), kMaker);
    Surface raster(Pattern(37, 23));
    ASSERT_TRUE(store.Save(kSprite, kContents, raster.s));
    const std::string path = store.PathOf(kSprite);
    for (const char* what : {"pipe", "folder", "link to a device"}) {
        SCOPED_TRACE(what);
        fs::remove_all(path);
        if (std::string(what) == "pipe")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (std::string(what) == "folder")
            fs::create_directories(fs::path(path) / "inside");
        else
            fs::create_symlink("/dev/zero", path);
        EXPECT_EQ(store.Load(kSprite, kContents, 37), nullptr);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        ASSERT_TRUE(store.Save(kSprite, kContents, raster.s));
        Surface back(store.Load(kSprite, kContents, 37));
        EXPECT_TRUE(SamePixels(raster.s, back.s));
    }
}
#endif

// A software renderer drawing into a surface, with a painter whose start keeps its large art
// in the folder.
struct Painter {
    Painter(const std::string& folder)
        : target(SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_RGBA32)),
          renderer(SDL_CreateSoftwareRenderer(target)),
          assets(TM_SDL_FIXTURES),
          cache(64 << 20),
          painter(renderer, assets, cache) {
        if (!folder.empty()) painter.KeepStartRasters(folder);
    }
    ~Painter() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    // The disc drawn over a cleared target, as one frame; a copy of the target's pixels.
    SDL_Surface* Frame() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        const auto* e = painter.Picture(kSprite, 300, 300);
        if (e) SDL_RenderCopy(renderer, e->texture, nullptr, nullptr);
        SDL_RenderFlush(renderer);
        cache.EndFrame();
        painter.EndFrame();
        return SDL_DuplicateSurface(target);
    }
    SDL_Surface* target;
    SDL_Renderer* renderer;
    frontend::Assets assets;
    frontend::TextureCache cache;
    frontend::SpritePainter painter;
};

uint32_t Maker() { return frontend::kSvgRasterMaker; }

TEST_F(RasterStoreTest, AReturningStartDrawsTheKeptRasterAndADamagedOneIsMadeAgain) {
    std::string art;
    ASSERT_TRUE(frontend::Assets(TM_SDL_FIXTURES).Read(kSprite, art));
    Painter plain("");
    Surface expected(plain.Frame());

    frontend::RasterStore store(folder_.string(), Maker());
    const std::string path = store.PathOf(kSprite);
    {
        Painter fresh(folder_.string());
        Surface first(fresh.Frame());
        EXPECT_TRUE(SamePixels(first.s, expected.s));
        EXPECT_FALSE(fs::exists(path)) << "written once the first frame is on screen";
        Surface second(fresh.Frame());
        ASSERT_TRUE(fs::exists(path));
    }
    {
        Painter returning(folder_.string());
        Surface first(returning.Frame());
        EXPECT_TRUE(SamePixels(first.s, expected.s)) << "the kept raster is the art's own";
    }
    // What a returning start draws is what is kept: a kept raster of other pixels shows.
    Surface kept(store.Load(kSprite, art, 300));
    ASSERT_NE(kept.s, nullptr);
    SDL_FillRect(kept.s, nullptr, SDL_MapRGBA(kept.s->format, 200, 0, 0, 255));
    ASSERT_TRUE(store.Save(kSprite, art, kept.s));
    {
        Painter returning(folder_.string());
        Surface first(returning.Frame());
        EXPECT_TRUE(SamePixels(first.s, kept.s));
    }
    // Damaged: the art is rasterised again, and its raster kept in place of the damaged one.
    std::string bytes = ReadFile(path);
    bytes[bytes.size() / 2] ^= 0x01;
    WriteFile(path, bytes);
    {
        Painter returning(folder_.string());
        Surface first(returning.Frame());
        EXPECT_TRUE(SamePixels(first.s, expected.s));
        Surface second(returning.Frame());
    }
    Surface rebuilt(store.Load(kSprite, art, 300));
    ASSERT_NE(rebuilt.s, nullptr);
    Painter returning(folder_.string());
    Surface first(returning.Frame());
    EXPECT_TRUE(SamePixels(first.s, expected.s));
}

}  // namespace

namespace {

// A raster kept by a build that drew its art through SDL_image named that library's version
// (2.6.3 as 0x020603) as its maker. Such a file, even of the very pixels, is stale to a build
// that rasterises by its own code: the first start rasterises the art, draws it and keeps it
// anew under its own maker.
TEST_F(RasterStoreTest, ARasterKeptByTheBuildThatDrewThroughSdlImageIsMadeAgain) {
    std::string art;
    ASSERT_TRUE(frontend::Assets(TM_SDL_FIXTURES).Read(kSprite, art));
    Painter plain("");
    Surface expected(plain.Frame());
    const std::string path = frontend::RasterStore(folder_.string(), Maker()).PathOf(kSprite);
    for (uint32_t oldMaker : {0x020603u, 0x020600u, 0x020804u}) {
        SCOPED_TRACE(oldMaker);
        ASSERT_NE(oldMaker, Maker());
        Surface raster(frontend::RasterizeSvg(art, 300, 0));
        ASSERT_NE(raster.s, nullptr);
        SDL_FillRect(raster.s, nullptr, SDL_MapRGBA(raster.s->format, 0, 200, 0, 255));
        ASSERT_TRUE(frontend::RasterStore(folder_.string(), oldMaker).Save(kSprite, art, raster.s));
        {
            Painter returning(folder_.string());
            Surface first(returning.Frame());
            EXPECT_TRUE(SamePixels(first.s, expected.s)) << "drawn from the art, not the old file";
            Surface second(returning.Frame());
        }
        Surface kept(frontend::RasterStore(folder_.string(), Maker()).Load(kSprite, art, 300));
        EXPECT_NE(kept.s, nullptr) << "kept anew under this build's maker";
        EXPECT_EQ(frontend::RasterStore(folder_.string(), oldMaker).Load(kSprite, art, 300),
                  nullptr);
        EXPECT_FALSE(fs::exists(path)) << "and the old build's reading removed it";
    }
}

}  // namespace

namespace {

const std::string kAssets = TM_ASSET_DIR;
const std::string kBackground = "art/bg_dawn.svg";

// One frame of a scene whose background fills the canvas, drawn by a software renderer into a
// width x height picture, with (a folder given) the start's rasters kept in `folder`.
struct BackgroundFrames {
    BackgroundFrames(int width, int height, const std::string& folder)
        : target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)),
          renderer(SDL_CreateSoftwareRenderer(target)),
          scene(std::make_unique<frontend::SceneRenderer>(renderer, kAssets)) {
        world.RegisterScene("Start", [](engine::World& w) {
            engine::GameObject& canvas = w.Create("Canvas");
            canvas.size = {engine::kCanvasWidth, engine::kCanvasHeight};
            engine::GameObject& background = canvas.AddChild("Background");
            background.size = canvas.size;
            background.AddComponent<engine::SpriteRenderer>().sprite = kBackground;
        });
        world.LoadScene("Start");
        world.Step(1.0 / 60);
        if (!folder.empty()) scene->KeepStartRasters(folder);
    }
    ~BackgroundFrames() {
        scene.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    // Draws the next frame; a copy of what it shows.
    SDL_Surface* Frame() {
        scene->Render(world);
        SDL_RenderFlush(renderer);
        return SDL_DuplicateSurface(target);
    }
    engine::World world;
    SDL_Surface* target;
    SDL_Renderer* renderer;
    std::unique_ptr<frontend::SceneRenderer> scene;
};

// A new player's start: the background made ahead for the window's size while the window opens
// is the raster the first frame asks for, at the sizes windows open with (portrait, a wider or
// a narrower letterbox, a high-density one); the frame takes it and shows what it shows without
// it, and the file kept for the next start is the one a start without it keeps.
TEST_F(RasterStoreTest, ABackgroundMadeAheadIsTheOneTheFirstFrameDrawsAndKeeps) {
    const struct {
        int width, height;
    } windows[] = {{489, 870}, {600, 1000}, {1080, 1920}, {700, 900}, {300, 900}, {1215, 2160}};
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        const fs::path plainFolder = folder_ / "plain", aheadFolder = folder_ / "ahead";
        fs::remove_all(folder_);
        std::string keptPlainly;
        {
            BackgroundFrames plain(window.width, window.height, plainFolder.string());
            Surface first(plain.Frame());
            Surface second(plain.Frame());  // the start's rasters are written after it
            frontend::RasterStore store(plainFolder.string(), frontend::kSvgRasterMaker);
            keptPlainly = ReadFile(store.PathOf(kBackground));
            ASSERT_FALSE(keptPlainly.empty());
            ASSERT_TRUE(frontend::MakeCanvasArtAhead(aheadFolder.string(), kAssets, kBackground,
                                                     window.width, window.height));
            BackgroundFrames ahead(window.width, window.height, aheadFolder.string());
            Surface aheadFirst(ahead.Frame());
            EXPECT_FALSE(frontend::RasterStore::AheadPending()) << "the first frame took it";
            EXPECT_TRUE(SamePixels(aheadFirst.s, first.s));
            frontend::RasterStore::WaitForAhead();
            EXPECT_EQ(
                ReadFile(frontend::RasterStore(aheadFolder.string(), Maker()).PathOf(kBackground)),
                keptPlainly);
        }
    }
}

// Art started ahead of the window (StartArtAhead, before FrontEnd::Open) is made at the size Open
// gives the window: a first frame of that window's size takes it. A window remembered maximised
// or fullscreen opens at a size the start cannot know, and none is started for it.
TEST_F(RasterStoreTest, ArtStartedBeforeTheWindowOpensIsTheSizeItsFirstFrameTakes) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    frontend::FrontEndOptions options{.assetDir = kAssets, .icon = "", .audio = false};
    options.rasterCacheDir = folder_.string();
    options.aheadArt = kBackground;
    ASSERT_TRUE(frontend::StartArtAhead(options));
    EXPECT_TRUE(frontend::RasterStore::AheadPending());
    {
        frontend::FrontEnd frontEnd;
        ASSERT_TRUE(frontEnd.Open(options));
        const frontend::WindowPlacement window = frontEnd.placement();
        BackgroundFrames frames(window.width, window.height, folder_.string());
        Surface first(frames.Frame());
        EXPECT_FALSE(frontend::RasterStore::AheadPending()) << "the first frame took it";
        frontend::RasterStore::WaitForAhead();
    }
    for (bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximised" : "fullscreen");
        frontend::WindowPlacement placement;
        placement.maximized = maximized;
        placement.fullscreen = !maximized;
        options.placement = placement;
        EXPECT_FALSE(frontend::StartArtAhead(options));
        EXPECT_FALSE(frontend::RasterStore::AheadPending());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Art made ahead that the first frame does not ask for (another size, other contents) is not
// drawn: the frame makes its own, keeps it, and the one made ahead is dropped.
TEST_F(RasterStoreTest, ArtMadeAheadForAnotherFrameIsNotDrawnAndIsDropped) {
    std::string art;
    ASSERT_TRUE(frontend::Assets(TM_SDL_FIXTURES).Read(kSprite, art));
    Painter plain("");
    Surface expected(plain.Frame());
    const struct {
        const char* name;
        std::string contents;
        int width;
    } cases[] = {{"another width", art, 299}, {"other contents", art + "\n", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        frontend::RasterStore store(folder_.string(), Maker());
        ASSERT_TRUE(store.MakeAhead(kSprite, c.contents, c.width, 2));
        Painter fresh(folder_.string());
        Surface first(fresh.Frame());
        EXPECT_TRUE(SamePixels(first.s, expected.s));
        EXPECT_TRUE(frontend::RasterStore::AheadPending());
        Surface second(fresh.Frame());
        EXPECT_FALSE(frontend::RasterStore::AheadPending()) << "dropped by the frame's own";
        frontend::RasterStore::WaitForAhead();
        Surface kept(store.Load(kSprite, art, 300));
        EXPECT_TRUE(kept.s != nullptr) << "the frame's own raster is kept";
    }
}

}  // namespace
