// Large rasters are made in horizontal bands on several threads: the joined raster is the one a
// single pass makes (every theme background at the window's size and smaller, transparent, odd
// and small art, heights the band count does not divide, a view box away from the origin), and
// a band that fails fails the whole raster, reported once like a single pass's failure.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/texture_cache.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kAssets = TM_ASSET_DIR;

std::string ReadArt(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(frontend::Assets(kAssets).Read("art/" + name, bytes)) << name;
    return bytes;
}

// A sprite painter drawing through SDL's software renderer into a square surface of its own
// (the painter and its cache go before the renderer, the renderer before the surface).
struct SoftwarePainter {
    explicit SoftwarePainter(int side)
        : target(SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32),
                 SDL_FreeSurface),
          renderer(target ? SDL_CreateSoftwareRenderer(target.get()) : nullptr,
                   SDL_DestroyRenderer),
          painter(renderer.get(), assets, cache) {}
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> target;
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer;
    frontend::Assets assets{kAssets};
    frontend::TextureCache cache{64 << 20};
    frontend::SpritePainter painter;
};

// How far a banded raster is from the single pass: pixels that differ in any way at all, pixels
// that differ as drawn, and the largest difference as drawn, of 255, in alpha or in colour
// weighted by its alpha.
struct Difference {
    long bytes = 0;
    long pixels = 0;
    int most = 0;
};

Difference Compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    for (int y = 0; y < a->h; ++y) {
        auto* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        auto* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; x += 4) {
            d.bytes += std::memcmp(p + x, q + x, 4) != 0;
            int most = std::abs(p[x + 3] - q[x + 3]);
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(p[x + c] * p[x + 3] - q[x + c] * q[x + 3]) / 255);
            d.pixels += most > 0;
            d.most = std::max(d.most, most);
        }
    }
    return d;
}

// The raster of one pass and the banded raster of the same art, freed at the end of the scope.
struct Rasters {
    Rasters(const std::string& svg, int width, int bands,
            frontend::BandSplit split = frontend::BandSplit::EqualWork)
        : one(frontend::RasterizeSvg(svg, width, 0)),
          banded(frontend::RasterizeSvgInBands(svg, width, bands, split)) {}
    ~Rasters() {
        SDL_FreeSurface(one);
        SDL_FreeSurface(banded);
    }
    // Both made, of the same size and format.
    testing::AssertionResult Made() const {
        if (!one || !banded) return testing::AssertionFailure() << SDL_GetError();
        if (one->w != banded->w || one->h != banded->h ||
            one->format->format != banded->format->format)
            return testing::AssertionFailure() << one->w << " x " << one->h << " in one pass, "
                                               << banded->w << " x " << banded->h << " banded";
        return testing::AssertionSuccess();
    }
    Difference Compared() const { return Compare(one, banded); }
    SDL_Surface* one;
    SDL_Surface* banded;
};

struct Case {
    std::string art;  // a file of assets/art, or SVG text
    int width;
    std::vector<int> bands;
};

TEST(BandedRaster, JoinsIntoTheRasterOfOnePass) {
    std::vector<Case> cases;
    for (const char* theme : {"dawn", "blossom", "desert", "forest", "night", "ocean"}) {
        std::string art = std::string("bg_") + theme + ".svg";
        cases.push_back({art, 489, {2, 3, 8, 15}});  // the window's size: 489 x 870
        cases.push_back({art, 203, {4, 7}});         // 203 x 361
    }
    cases.push_back({"panel_tall.svg", 301, {2, 7}});    // 301 x 377, mostly transparent corners
    cases.push_back({"promo_frame.svg", 400, {5}});      // a frame around a transparent middle
    cases.push_back({"loading_ring.svg", 200, {3, 8}});  // 200 rows in 3 bands
    cases.push_back({"tile.svg", 97, {4, 97, 500}});     // bands of one row; more bands than rows
    cases.push_back({"icon.svg", 256, {6}});             // a size equal to its view box
    cases.push_back(
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-30 15 90 61\">"
         "<circle cx=\"15\" cy=\"45\" r=\"28\" fill=\"#c04080\" opacity=\"0.7\"/>"
         "<path d=\"M-30 15 C0 80 30 -20 60 76\" stroke=\"#204060\" stroke-width=\"3\" "
         "fill=\"none\"/></svg>",
         333,
         {5}});  // a view box away from the origin
    for (const Case& c : cases) {
        const std::string svg = c.art.starts_with("<svg") ? c.art : ReadArt(c.art);
        for (int bands : c.bands)
            for (frontend::BandSplit split :
                 {frontend::BandSplit::EqualWork, frontend::BandSplit::EqualRows}) {
                SCOPED_TRACE(c.art.substr(0, 40) + " at " + std::to_string(c.width) + " in " +
                             std::to_string(bands) + " bands of equal " +
                             (split == frontend::BandSplit::EqualWork ? "work" : "height"));
                Rasters rasters(svg, c.width, bands, split);
                ASSERT_TRUE(rasters.Made());
                // nanosvg steps an edge down the raster in fixed point, so a long edge drifts by a
                // fraction of a pixel from where it began; a band starts it afresh at its top row.
                // What that moves is the anti-aliasing along such edges (the trees of bg_forest),
                // never a whole pixel's colour.
                Difference d = rasters.Compared();
                EXPECT_LE(d.pixels, rasters.one->w * rasters.one->h / 100);
                EXPECT_LE(d.most, 16);
            }
    }
}

// Edges on whole pixels leave nothing to drift: bands give the very pixels of one pass, the
// colour the rasteriser gives transparent pixels from their neighbours included (here across
// the band boundaries at rows 25, 50 and 75 of equal bands, and wherever bands of equal work
// meet).
TEST(BandedRaster, ArtOnWholePixelsComesOutIdentical) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
        "<rect x=\"10\" y=\"0\" width=\"80\" height=\"25\" fill=\"#d02020\"/>"
        "<rect x=\"0\" y=\"50\" width=\"60\" height=\"25\" fill=\"#2040d0\"/>"
        "<rect x=\"70\" y=\"26\" width=\"20\" height=\"23\" fill=\"#20a040\" "
        "opacity=\"0.5\"/></svg>";
    for (frontend::BandSplit split :
         {frontend::BandSplit::EqualRows, frontend::BandSplit::EqualWork}) {
        Rasters rasters(svg, 100, 4, split);
        ASSERT_TRUE(rasters.Made());
        EXPECT_EQ(rasters.Compared().bytes, 0);
    }
}

// A band draws only the shapes that can reach its rows; a stroke's miter reaches past the bounds
// of its path (here the tip below the path's lowest point, y 80, lies in rows 175 to 182 at
// twice the size, in the last of eight bands of 25 rows, which the path itself never enters).
TEST(BandedRaster, AStrokeIsDrawnInEveryBandItsMiterReaches) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
        "<path d=\"M10 10 L30 80 L50 10\" stroke=\"#204060\" stroke-width=\"6\" fill=\"none\"/>"
        "</svg>";
    SDL_Surface* banded =
        frontend::RasterizeSvgInBands(svg, 200, 8, frontend::BandSplit::EqualRows);
    ASSERT_NE(banded, nullptr);
    ASSERT_EQ(banded->h, 200);
    auto alpha = [&](int x, int y) {
        return static_cast<const Uint8*>(banded->pixels)[y * banded->pitch + x * 4 + 3];
    };
    EXPECT_EQ(alpha(59, 176), 255);
    EXPECT_EQ(alpha(60, 176), 255);
    EXPECT_GT(alpha(59, 178), 200);
    EXPECT_GT(alpha(60, 180), 64);
    EXPECT_EQ(alpha(60, 184), 0);
    SDL_FreeSurface(banded);
}

// Bands of equal work meet where the art's work is shared evenly: a theme's ground, busier than
// its sky, gets shorter bands than the sky; art as busy in every row gets bands of equal height
// (within a row); every band keeps a row, however many are asked for.
TEST(BandedRaster, BandsOfEqualWorkAreShorterWhereTheArtIsBusier) {
    const std::string even =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
        "<rect width=\"100\" height=\"100\" fill=\"#2040d0\"/></svg>";
    auto tops = [](const std::string& svg, int width, int bands, frontend::BandSplit split) {
        auto document = frontend::SvgDocument::Parse(svg);
        return document ? document->BandTops(width, bands, split) : std::vector<int>();
    };
    for (const char* theme : {"dawn", "blossom", "desert", "forest", "night", "ocean"}) {
        SCOPED_TRACE(theme);
        const std::string art = ReadArt(std::string("bg_") + theme + ".svg");
        const std::vector<int> work = tops(art, 489, 8, frontend::BandSplit::EqualWork);
        const std::vector<int> rows = tops(art, 489, 8, frontend::BandSplit::EqualRows);
        ASSERT_EQ(work.size(), 9u);
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(work.front(), 0);
        EXPECT_EQ(work.back(), 870);
        EXPECT_EQ(rows.back(), 870);
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i] - rows[i - 1], 870 * i / 8 - 870 * (i - 1) / 8);
        EXPECT_LT(work[8] - work[7], work[1] - work[0]) << "the ground's band is the shorter";
    }
    const std::vector<int> flat = tops(even, 100, 4, frontend::BandSplit::EqualWork);
    ASSERT_EQ(flat.size(), 5u);
    for (size_t i = 0; i < flat.size(); ++i) EXPECT_NEAR(flat[i], 25 * static_cast<int>(i), 1) << i;
    struct Case {
        int width, bands;
        size_t count;  // tops given: a band a row at most
    };
    for (const Case& c : {Case{10, 3, 4}, Case{10, 10, 11}, Case{10, 40, 11}, Case{1, 5, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + " rows in " + std::to_string(c.bands) + " bands");
        for (frontend::BandSplit split :
             {frontend::BandSplit::EqualWork, frontend::BandSplit::EqualRows}) {
            const std::vector<int> t = tops(even, c.width, c.bands, split);
            ASSERT_EQ(t.size(), c.count);
            EXPECT_EQ(t.front(), 0);
            EXPECT_EQ(t.back(), c.width);
            for (size_t i = 1; i < t.size(); ++i) EXPECT_GT(t[i], t[i - 1]) << i;
        }
    }
    EXPECT_TRUE(tops(even, 0, 4, frontend::BandSplit::EqualWork).empty());
}

// Bands rasterise the one parse, moved up by their top row, so a document's own size or aspect
// rule applies to every band as to one pass: the bands join into the same picture (within the
// anti-aliasing of edges crossing a band's top, as above), not one scaled or placed otherwise.
TEST(BandedRaster, ArtWithASizeRuleOfItsOwnJoinsLikeAnyOther) {
    for (const char* svg :
         {// A size in other units: the rasteriser scales the view box to it.
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"30mm\" "
          "viewBox=\"0 0 40 30\"><circle cx=\"20\" cy=\"15\" r=\"14\"/></svg>",
          // No view box: the rasteriser moves the drawing to the corner.
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
          "<circle cx=\"25\" cy=\"18\" r=\"9\"/></svg>",
          // An aspect rule of its own.
          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 30\" "
          "preserveAspectRatio=\"none\"><circle cx=\"20\" cy=\"15\" r=\"14\"/></svg>"}) {
        SCOPED_TRACE(svg);
        Rasters rasters(svg, 300, 4);
        ASSERT_TRUE(rasters.Made());
        Difference d = rasters.Compared();
        EXPECT_LE(d.pixels, rasters.one->w * rasters.one->h / 100);
        EXPECT_LE(d.most, 16);
    }
}

// A band no longer parses the document again, so two cores gain from two bands.
TEST(BandedRaster, SmallRastersAndMachinesOfOneCoreUseOnePass) {
    EXPECT_EQ(frontend::RasterBands(489, 870, 1), 1);
    EXPECT_EQ(frontend::RasterBands(489, 870, 2), 2);
    EXPECT_EQ(frontend::RasterBands(489, 870, 3), 3);
    EXPECT_EQ(frontend::RasterBands(489, 870, 15), 8);
    EXPECT_EQ(frontend::RasterBands(100, 100, 15), 1);  // a tile: a fraction of a millisecond
    EXPECT_EQ(frontend::RasterBands(2048, 64, 15), 2);  // bands of at least 32 rows
}

// A raster found opaque is drawn without blending, so one pixel short of full alpha anywhere,
// in any pixel format, must be found.
TEST(IsOpaque, FindsTheOnePixelThatIsNotFullyOpaque) {
    struct Surface {
        Uint32 format;
        int width, height;
        int x, y;  // the pixel given less than full alpha, or -1
        bool opaque;
    };
    for (const Surface& c :
         std::vector<Surface>{{SDL_PIXELFORMAT_RGBA32, 489, 870, -1, -1, true},
                              {SDL_PIXELFORMAT_RGBA32, 489, 870, 488, 869, false},
                              {SDL_PIXELFORMAT_ARGB8888, 7, 5, 0, 3, false},
                              {SDL_PIXELFORMAT_ARGB4444, 9, 4, 8, 0, false},
                              {SDL_PIXELFORMAT_ARGB4444, 9, 4, -1, -1, true},
                              {SDL_PIXELFORMAT_RGB24, 5, 3, -1, -1, true}}) {
        SCOPED_TRACE(std::string(SDL_GetPixelFormatName(c.format)) + " " + std::to_string(c.x) +
                     "," + std::to_string(c.y));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 0, c.format);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        if (c.x >= 0) {
            SDL_Rect one{c.x, c.y, 1, 1};
            SDL_FillRect(s, &one, SDL_MapRGBA(s->format, 200, 100, 50, 238));  // 14 of 15 in 4 bits
        }
        EXPECT_EQ(frontend::IsOpaque(s), c.opaque);
        SDL_FreeSurface(s);
    }
}

// SDL's allocator (which the SVG parser and rasteriser use), failing while armed every request
// of 2 KiB up to 1 MiB: the 1.7 MB surface of a 489 x 870 raster is made, the edge lists of its
// bands' rasterisers (2 KiB and more each) are not, and SDL's own small bookkeeping goes on.
std::atomic<bool> g_failing{false};
SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;
bool Fails(size_t size) { return g_failing && size >= (2 << 10) && size < (1 << 20); }
void* SDLCALL FailingMalloc(size_t size) { return Fails(size) ? nullptr : g_malloc(size); }
void* SDLCALL FailingCalloc(size_t n, size_t size) {
    return Fails(n * size) ? nullptr : g_calloc(n, size);
}
void* SDLCALL FailingRealloc(void* p, size_t size) {
    return Fails(size) ? nullptr : g_realloc(p, size);
}

class FailingBands : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
        SDL_SetMemoryFunctions(FailingMalloc, FailingCalloc, FailingRealloc, g_free);
        sink = engine::Log::AddSink([this](double, engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        g_failing = false;
        SDL_SetMemoryFunctions(g_malloc, g_calloc, g_realloc, g_free);
        engine::Log::RemoveSink(sink);
    }
    int sink = 0;
    std::vector<std::string> errors;
};

TEST_F(FailingBands, ABandThatFailsFailsTheWholeRasterWithItsError) {
    const auto document = frontend::SvgDocument::Parse(ReadArt("bg_dawn.svg"));
    ASSERT_NE(document, nullptr);  // parsed while memory lasts
    SDL_SetError("stale");
    g_failing = true;
    EXPECT_EQ(document->RasterizeInBands(489, 8), nullptr);
    g_failing = false;
    EXPECT_STREQ(SDL_GetError(), "Out of memory");
    // Nothing is left behind: the same raster of the same parse then succeeds.
    SDL_Surface* banded = document->RasterizeInBands(489, 8);
    ASSERT_NE(banded, nullptr);
    EXPECT_EQ(banded->h, 870);
    SDL_FreeSurface(banded);
}

TEST_F(FailingBands, APictureThatCannotBeRasterisedIsReportedOnceAndNotDrawn) {
    if (frontend::RasterBands(489, 870, frontend::UsableCores()) == 1)
        GTEST_SKIP() << "rasters are made in one pass on this machine";
    SoftwarePainter drawing(8);
    ASSERT_NE(drawing.renderer, nullptr);
    {
        frontend::SpritePainter& painter = drawing.painter;
        engine::Vec2 size;
        ASSERT_TRUE(painter.NaturalSize("art/bg_night.svg", size));  // read while memory lasts
        g_failing = true;
        EXPECT_EQ(painter.Picture("art/bg_night.svg", 489, 870), nullptr);
        g_failing = false;
        EXPECT_EQ(painter.Picture("art/bg_night.svg", 489, 870), nullptr);  // given up on
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("art/bg_night.svg: cannot rasterise SVG: Out of memory"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(painter.Picture("art/bg_dawn.svg", 489, 870), nullptr);  // other art is drawn
    }
}

// An SVG the rasteriser cannot size (not a document, none of a size or view box) is reported
// once and not drawn, and nothing of its parse is kept: SDL's count of live allocations (which
// the rasteriser's parser makes) is where it was. A document sized in other units still loads.
TEST(UndecodableSvg, IsReportedOnceAndKeepsNothing) {
    // A folder of this run's own: another run's test removing its folder cannot pull the files
    // away from under this one.
    const testsupport::TempDir folder;
    const std::filesystem::path& dir = folder.path();
    std::filesystem::create_directories(dir / "art");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"garbage.svg", "not a picture at all"},
        {"empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
        {"nothing.svg", "<svg viewBox=\"0 0 0 0\"><rect width=\"0\" height=\"0\"/></svg>"},
        {"percent.svg", "<svg width=\"100%\" height=\"100%\"></svg>"},
        {"inches.svg",
         "<svg width=\"1in\" height=\"0.5in\"><rect width=\"9\" height=\"9\"/></svg>"},
    };
    for (const auto& [name, text] : files) {
        std::ofstream out(dir / "art" / name);
        out << text;
    }
    std::vector<std::string> errors;
    int sink = engine::Log::AddSink([&](double, engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        frontend::Assets assets(dir.string());
        frontend::TextureCache cache(64 << 20);
        frontend::SpritePainter painter(renderer, assets, cache);
        engine::Vec2 size;
        SDL_SetError("none yet");  // SDL makes a thread's error buffer at its first error
        const int before = SDL_GetNumAllocations();
        for (const auto& [name, text] : files) {
            if (name == "inches.svg") continue;
            SCOPED_TRACE(name);
            EXPECT_FALSE(painter.NaturalSize("art/" + name, size));
            EXPECT_EQ(painter.Picture("art/" + name, 40, 40), nullptr);
        }
        EXPECT_EQ(SDL_GetNumAllocations(), before) << "the refused parses are not kept";
        EXPECT_EQ(errors.size(), files.size() - 1) << "one line each";
        ASSERT_TRUE(painter.NaturalSize("art/inches.svg", size));
        EXPECT_EQ(size.x, 96);
        EXPECT_NE(painter.Picture("art/inches.svg", 40, 20), nullptr);
    }
    engine::Log::RemoveSink(sink);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// The opaque core of a raster holds only opaque pixels and most of a rounded panel; a surface
// without alpha is opaque whole, one with a see-through middle has none.
TEST(OpaqueCore, HoldsOnlyOpaquePixels) {
    std::string svg;
    ASSERT_TRUE(frontend::Assets(TM_ASSET_DIR).Read("art/panel.svg", svg));
    SDL_Surface* panel = frontend::RasterizeSvg(svg, 363, 318);
    ASSERT_TRUE(panel);
    const SDL_Rect core = frontend::OpaqueCore(panel);
    EXPECT_GT(core.w * core.h, panel->w * panel->h / 2);
    for (int y = core.y; y < core.y + core.h; ++y)
        for (int x = core.x; x < core.x + core.w; ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, static_cast<Uint8*>(panel->pixels) + y * panel->pitch + x * 4, 4);
            ASSERT_EQ(pixel & panel->format->Amask, panel->format->Amask) << x << "," << y;
        }
    SDL_FreeSurface(panel);

    SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(plain);
    const SDL_Rect whole = frontend::OpaqueCore(plain);
    EXPECT_TRUE(whole.x == 0 && whole.y == 0 && whole.w == 8 && whole.h == 6);
    SDL_FreeSurface(plain);

    SDL_Surface* ring = SDL_CreateRGBSurfaceWithFormat(0, 9, 9, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(ring);
    SDL_FillRect(ring, nullptr, SDL_MapRGBA(ring->format, 255, 255, 255, 255));
    SDL_Rect hole{3, 3, 3, 3};
    SDL_FillRect(ring, &hole, SDL_MapRGBA(ring->format, 0, 0, 0, 0));
    EXPECT_EQ(frontend::OpaqueCore(ring).w, 0);
    SDL_FreeSurface(ring);
}

}  // namespace

namespace {

// A document of `side` x `side` pixels with `dots` circles (each adds to the size of its parse).
std::string Dots(int side, int dots) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      std::to_string(side) + " " + std::to_string(side) + "\">";
    for (int i = 0; i < dots; ++i)
        svg += "<circle cx=\"" + std::to_string(i % side) + "\" cy=\"5\" r=\"3\"/>";
    return svg + "</svg>";
}

// Each art file is parsed once however often it is asked for; a file whose bytes changed is
// parsed anew; past its bounds in count or in bytes the least recently used parse goes first,
// and a refused document keeps nothing.
TEST(SvgDocumentCache, ParsesEachFileOnceWithinItsBounds) {
    frontend::SvgDocumentCache cache(3, 1 << 20);
    const std::string a = Dots(10, 1), b = Dots(20, 1), c = Dots(30, 1), d = Dots(40, 1);
    auto first = cache.Get("a", a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.Get("a", a), first) << "the same parse";
    // Changed bytes, even of the same length, are parsed anew and replace the old parse.
    std::string changed = a;
    changed.replace(changed.find("0 0 10 10"), 9, "0 0 10 12");
    auto second = cache.Get("a", changed);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->height(), 12);
    EXPECT_EQ(cache.size(), 1u);
    // Three at most: "b", asked for least recently, goes when "d" comes.
    ASSERT_NE(cache.Get("b", b), nullptr);
    ASSERT_NE(cache.Get("c", c), nullptr);
    auto kept = cache.Get("a", changed);
    EXPECT_EQ(kept, second);
    auto oldB = cache.Get("b", b);
    ASSERT_NE(cache.Get("c", c), nullptr);
    ASSERT_NE(cache.Get("a", changed), nullptr);
    ASSERT_NE(cache.Get("d", d), nullptr);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.Get("a", changed), second) << "used more recently than b";
    EXPECT_NE(cache.Get("b", b), oldB) << "b was dropped and is parsed again";
    // Refused documents: nothing kept, the error said.
    const size_t before = cache.size();
    EXPECT_EQ(cache.Get("none", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"), nullptr);
    EXPECT_EQ(cache.Get("long", std::string(frontend::kMaxSvgBytes + 1, ' ')), nullptr);
    EXPECT_EQ(cache.size(), before);

    // In bytes: parses of about 40 KB each under a bound of 100 KB: two fit, a third drops
    // the oldest; one larger than the whole bound is still kept (it is the one in use).
    frontend::SvgDocumentCache small(64, 100 << 10);
    const std::string big = Dots(50, 100);
    auto one = small.Get("1", big);
    ASSERT_NE(one, nullptr);
    ASSERT_GT(one->bytes(), 30u << 10);
    ASSERT_LT(one->bytes(), 50u << 10);
    ASSERT_NE(small.Get("2", big), nullptr);
    ASSERT_NE(small.Get("3", big), nullptr);
    EXPECT_EQ(small.size(), 2u);
    EXPECT_LE(small.bytes(), 100u << 10);
    EXPECT_NE(small.Get("1", big), one) << "the oldest was dropped";
    auto huge = small.Get("huge", Dots(50, 1200));
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(small.size(), 1u);
    EXPECT_EQ(small.bytes(), huge->bytes());
}

// Documents the rasteriser must not be given, or rasters it must not make, are refused with a
// reason, and nothing of their parse is kept.
TEST(SvgDocument, RefusesHostileDocumentsAndRasters) {
    struct Case {
        const char* what;
        std::string svg;
        int width, height;
        bool parses;
    };
    const std::vector<Case> cases = {
        {"no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>", 10, 10, false},
        {"not a document", "garbage <svg", 10, 10, false},
        {"too long", "<svg viewBox=\"0 0 9 9\">" + std::string(frontend::kMaxSvgBytes, ' '), 9, 9,
         false},
        {"an endless size", "<svg width=\"1e39\" height=\"4\"><rect width=\"1\"/></svg>", 0, 0,
         false},
        {"a raster past any texture", "<svg viewBox=\"0 0 1 1000\"><rect/></svg>", 100, 0, true},
        {"a raster of a huge declared size", "<svg width=\"30000\" height=\"2\"></svg>", 0, 0,
         true},
        {"a shape a billion pixels away",
         "<svg viewBox=\"0 0 10 10\"><rect x=\"3e9\" width=\"5\" height=\"5\"/></svg>", 10, 10,
         true},
        {"a stroke whose miters reach far",
         "<svg viewBox=\"0 0 10 10\"><path d=\"M1 1 L9 1 L1 1.001\" stroke=\"red\" "
         "stroke-width=\"9\" stroke-miterlimit=\"1e30\"/></svg>",
         10, 10, true},
        {"a gradient of a boundless transform",
         "<svg viewBox=\"0 0 10 10\"><linearGradient id=\"g\" "
         "gradientTransform=\"matrix(1e20 0 0 1e-20 0 0)\"><stop offset=\"0\"/>"
         "<stop offset=\"1\" stop-color=\"red\"/></linearGradient>"
         "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/></svg>",
         10, 10, false},
        {"a declared size past a million pixels", "<svg width=\"2e6\" height=\"2\"></svg>", 1, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_SetError("none yet");
        const int before = SDL_GetNumAllocations();
        {
            auto document = frontend::SvgDocument::Parse(c.svg);
            EXPECT_EQ(document != nullptr, c.parses) << SDL_GetError();
            if (document) {
                EXPECT_EQ(document->Rasterize(c.width, c.height), nullptr);
                EXPECT_EQ(document->RasterizeInBands(c.width, 4), nullptr);
            }
            EXPECT_STRNE(SDL_GetError(), "none yet");
        }
        EXPECT_EQ(SDL_GetNumAllocations(), before);
    }
    // A paint reference left open at the very end of the document (the parser reads on past
    // it for its ")"; the address sanitizer's build sees any read past the copy it is given).
    auto open = frontend::SvgDocument::Parse(
        "<svg viewBox=\"0 0 9 9\"><rect width=\"9\" height=\"9\" fill=\"url(#g");
    ASSERT_NE(open, nullptr);
    SDL_Surface* drawn = open->Rasterize(9, 9);
    EXPECT_NE(drawn, nullptr);
    SDL_FreeSurface(drawn);
}

}  // namespace

namespace {

// A gradient of one stop is that stop's colour everywhere, in fill and in stroke, linear and
// radial (the rasteriser left to itself reads its colours from past the one stop there is).
TEST(SvgDocument, AGradientOfOneStopIsItsColour) {
    for (const char* kind : {"linearGradient", "radialGradient"}) {
        SCOPED_TRACE(kind);
        const std::string svg =
            std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 20\"><defs><") +
            kind + " id=\"g\"><stop offset=\"0.3\" stop-color=\"#3080c0\"/></" + kind +
            "></defs><rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"url(#g)\"/>"
            "<rect x=\"24\" y=\"4\" width=\"12\" height=\"12\" fill=\"none\" stroke=\"url(#g)\" "
            "stroke-width=\"8\"/></svg>";
        SDL_Surface* s = frontend::RasterizeSvg(svg, 40, 20);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        for (auto [x, y] : {std::pair{10, 10}, std::pair{1, 18}, std::pair{30, 2}}) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0x30, 0x80, 0xc0, 255}))
                << x << "," << y;
        }
        SDL_FreeSurface(s);
    }
}

// Turned art is rasterised upright once for every drawer that turns it at one size, and kept
// after the last lets go of it (the letter buttons' flight on every word finds it again), until
// the upright rasters no drawer holds pass their budget, the least recently held going first.
TEST(TurnedArt, OneUprightRasterServesEveryDrawerAndIsKeptWithinItsBudget) {
    SoftwarePainter drawing(400);
    ASSERT_NE(drawing.renderer, nullptr);
    {
        frontend::SpritePainter& painter = drawing.painter;
        const SDL_Rect visible{0, 0, 400, 400};
        int drawers[3];
        // One frame in which `who` turns the tile at `side` pixels, by `degrees`.
        auto turn = [&](const void* who, int side, float degrees) {
            SDL_Rect dst;
            const auto* turned = painter.Turned(who, "art/tile.svg", side, side, degrees,
                                                {200, 200}, visible, {}, dst);
            EXPECT_NE(turned, nullptr);
            EXPECT_GT(dst.w, side);  // turned, its bounds are wider
        };
        turn(&drawers[0], 89, 30);
        turn(&drawers[1], 89, -40);  // another drawer, the same picture and size
        painter.EndFrame();
        EXPECT_EQ(painter.uprightsMade(), 1);
        painter.EndFrame();  // no drawer holds it now
        turn(&drawers[2], 89, 12);
        turn(&drawers[0], 93, 12);  // another size is another raster
        painter.EndFrame();
        EXPECT_EQ(painter.uprightsMade(), 2);
        painter.EndFrame();
        // Rasters no drawer holds pass the budget (about 1 MiB): the least recent go first.
        for (int side = 100; side <= 250; side += 10) {
            turn(&drawers[0], side, 20);
            painter.EndFrame();
        }
        painter.EndFrame();
        const long made = painter.uprightsMade();
        EXPECT_EQ(made, 18);
        turn(&drawers[1], 250, 5);  // the most recent is still kept
        painter.EndFrame();
        EXPECT_EQ(painter.uprightsMade(), made);
        turn(&drawers[1], 89, 5);  // the oldest went
        painter.EndFrame();
        EXPECT_EQ(painter.uprightsMade(), made + 1);
    }
}

// A turned texture's copy (a label's) serves every drawer turning it at once, but goes with the
// last of them: it is remade cheaply, and new letters would fill the art's budget.
TEST(TurnedArt, ATextureCopyIsSharedButNotKept) {
    SoftwarePainter drawing(200);
    ASSERT_NE(drawing.renderer, nullptr);
    frontend::SpritePainter& painter = drawing.painter;
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(pixels, nullptr);
    SDL_FillRect(pixels, nullptr, 0xFF336699u);
    SDL_Texture* label = frontend::UploadSurface(drawing.renderer.get(), pixels, true);
    ASSERT_TRUE(frontend::SpritePainter::CanTurnTexture(label));
    const SDL_Rect visible{0, 0, 200, 200};
    int drawers[2];
    auto turn = [&](const void* who, float degrees) {
        SDL_Rect dst;
        EXPECT_NE(painter.TurnedTexture(who, label, degrees, {100, 100}, visible, {}, dst),
                  nullptr);
    };
    turn(&drawers[0], 20);
    turn(&drawers[1], 35);
    painter.EndFrame();
    EXPECT_EQ(painter.uprightsMade(), 1);
    painter.EndFrame();  // no drawer holds it now
    turn(&drawers[0], 20);
    painter.EndFrame();
    EXPECT_EQ(painter.uprightsMade(), 2);
    SDL_DestroyTexture(label);
}

}  // namespace
