// Turning a kept raster: quarter turns move pixels exactly, any other turn matches what the
// vector rasteriser draws for the same turn within the softness of linear filtering, stretches of
// one flat colour turn to exactly that colour, and each turn clears exactly what the last one drew
// into the same pixels.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/device_rect.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/turn_raster.h"

namespace {

using frontend::TurnableRaster;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

uint32_t& PixelAt(SDL_Surface& s, int x, int y) {
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + y * s.pitch + x * 4);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The picture turned by `degrees`, whole, into a cleared buffer.
std::vector<uint32_t> TurnWhole(const TurnableRaster& raster, float degrees, int& width,
                                int& height) {
    frontend::TurnedBounds(raster.width(), raster.height(), degrees, width, height);
    std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0);
    std::vector<SDL_Rect> covered;
    raster.Turn(degrees, {0, 0, width, height}, out.data(), width * 4, covered);
    return out;
}

TEST(TurnableRaster, QuarterTurnsMovePixelsExactly) {
    constexpr int kW = 7, kH = 5;
    Surface upright(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(upright);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            PixelAt(*upright, x, y) = (x * 37 + y * 11) % 255 | ((y * 53) % 255) << 8 |
                                      ((x * 29 + 7) % 255) << 16 | ((x + y * kW) * 9 % 256) << 24;
    TurnableRaster raster(*upright);
    // Where the upright pixel (x, y) lands after each quarter turn clockwise on screen.
    struct Case {
        float degrees;
        int width, height;
        int (*x)(int, int);
        int (*y)(int, int);
    };
    const Case cases[] = {
        {0, kW, kH, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {90, kH, kW, [](int, int y) { return kH - 1 - y; }, [](int x, int) { return x; }},
        {180, kW, kH, [](int x, int) { return kW - 1 - x; }, [](int, int y) { return kH - 1 - y; }},
        {270, kH, kW, [](int, int y) { return y; }, [](int x, int) { return kW - 1 - x; }},
        {-90, kH, kW, [](int, int y) { return y; }, [](int x, int) { return kW - 1 - x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        int w = 0, h = 0;
        std::vector<uint32_t> out = TurnWhole(raster, c.degrees, w, h);
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // A transparent pixel is transparent whatever its colour bytes said.
                const uint32_t want = PixelAt(*upright, x, y) >> 24 ? PixelAt(*upright, x, y) : 0;
                ASSERT_EQ(out[static_cast<size_t>(c.y(x, y)) * w + c.x(x, y)], want)
                    << "pixel " << x << "," << y;
            }
        }
    }
}

// Channel differences in premultiplied alpha between two RGBA32 buffers of the same size.
struct Difference {
    double mean = 0;      // over every channel of every pixel
    double within8 = 0;   // the share of pixels whose channels all differ by at most 8
    double coverage = 0;  // relative difference of the summed alpha
};
Difference Compare(const uint32_t* a, const uint32_t* b, size_t pixels) {
    double total = 0, alphaA = 0, alphaB = 0;
    size_t close = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const int aa = static_cast<int>(a[i] >> 24), ab = static_cast<int>(b[i] >> 24);
        int worst = std::abs(aa - ab);
        total += worst;
        for (int ch = 0; ch < 24; ch += 8) {
            const int ca = static_cast<int>((a[i] >> ch) & 0xFF) * aa / 255;
            const int cb = static_cast<int>((b[i] >> ch) & 0xFF) * ab / 255;
            total += std::abs(ca - cb);
            worst = std::max(worst, std::abs(ca - cb));
        }
        close += worst <= 8;
        alphaA += aa;
        alphaB += ab;
    }
    return {total / (4.0 * static_cast<double>(pixels)), static_cast<double>(close) / pixels,
            std::abs(alphaA - alphaB) / std::max(1.0, alphaB)};
}

// The game's art turned from a kept raster against the same turn rasterised from the vectors:
// only the softness of linear filtering along the edges differs.
TEST(TurnableRaster, MatchesTheVectorRasteriserWithinLinearFiltering) {
    struct Case {
        const char* sprite;
        int width, height;
        float degrees;
    };
    const Case cases[] = {
        {"art/ray.svg", 521, 521, 17.35f},  {"art/ray.svg", 521, 521, 45.f},
        {"art/ray.svg", 300, 300, 131.05f}, {"art/loading_ring.svg", 97, 97, 200.4f},
        {"art/panel.svg", 363, 318, 33.3f},  // not square, and opaque inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite) + " at " + std::to_string(c.degrees));
        const std::string svg = ReadFile(std::string(TM_ASSET_DIR) + "/" + c.sprite);
        ASSERT_FALSE(svg.empty());
        int w = 0, h = 0;
        const std::string upright = frontend::TurnSvg(svg, c.width, c.height, 0, w, h);
        Surface flat(frontend::RasterizeSvg(upright, c.width, c.height));
        ASSERT_TRUE(flat);
        ASSERT_EQ(flat->format->format, SDL_PIXELFORMAT_RGBA32);
        TurnableRaster raster(*flat);
        std::vector<uint32_t> turned = TurnWhole(raster, c.degrees, w, h);

        int vw = 0, vh = 0;
        const std::string vectors = frontend::TurnSvg(svg, c.width, c.height, c.degrees, vw, vh);
        Surface reference(frontend::RasterizeSvg(vectors, vw, vh));
        ASSERT_TRUE(reference);
        ASSERT_EQ(vw, w);
        ASSERT_EQ(vh, h);
        ASSERT_EQ(reference->pitch, w * 4);
        const Difference d = Compare(turned.data(), static_cast<const uint32_t*>(reference->pixels),
                                     static_cast<size_t>(w) * h);
        // Measured: means of 0.3 to 0.8 levels, 95 to 99 % of pixels within 8 levels (a thin ring
        // at a small size has the most edge), summed alpha within 0.02 %.
        EXPECT_LT(d.mean, 1.0);
        EXPECT_GT(d.within8, 0.94);
        EXPECT_LT(d.coverage, 0.005);
    }
}

// The reward's ray rasterised upright at `side` x `side` pixels.
Surface RayPicture(int side) {
    const std::string svg = ReadFile(std::string(TM_ASSET_DIR) + "/art/ray.svg");
    int w = 0, h = 0;
    return Surface(frontend::RasterizeSvg(frontend::TurnSvg(svg, side, side, 0, w, h), side, side));
}
Surface RayPicture400() { return RayPicture(400); }

// The same kept for turning; null when it cannot be rasterised.
std::unique_ptr<TurnableRaster> Ray(int side) {
    Surface flat = RayPicture(side);
    return flat ? std::make_unique<TurnableRaster>(*flat) : nullptr;
}
std::unique_ptr<TurnableRaster> Ray400() { return Ray(400); }

// The pixels of a width x height buffer inside the rectangles a turn reported, which must not
// overlap.
std::vector<uint8_t> CoveredMask(const std::vector<SDL_Rect>& covered, int width, int height) {
    std::vector<uint8_t> inside(static_cast<size_t>(width) * height, 0);
    for (const SDL_Rect& r : covered)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                uint8_t& at = inside[static_cast<size_t>(y) * width + x];
                if (at) {
                    ADD_FAILURE() << "overlap at " << x << "," << y;
                    return inside;
                }
                at = 1;
            }
    return inside;
}

// A part of the turned canvas shows that part of the whole turn (to a level or two: the fixed-point
// steps restart along the part's rows), at angles whose samples fall within a rounding step of
// the picture's edge: the ray at its size in the window, cut as the window cuts it. At 128.8
// degrees a row's first sample once started a texel outside the picture, reading memory that
// was not its (which the sanitizer build reports).
TEST(TurnableRaster, APartShowsThatPartOfTheWholeTurn) {
    const std::unique_ptr<TurnableRaster> ray = Ray(521);
    ASSERT_TRUE(ray);
    for (float degrees : {128.8f, 17.3f, 233.1f, 301.6f}) {
        SCOPED_TRACE(degrees);
        int w = 0, h = 0;
        const std::vector<uint32_t> whole = TurnWhole(*ray, degrees, w, h);
        const SDL_Rect part{w / 3, 2, w - w / 3 - 1, h - 5};
        std::vector<uint32_t> out(static_cast<size_t>(part.w) * part.h, 0);
        std::vector<SDL_Rect> covered;
        ray->Turn(degrees, part, out.data(), part.w * 4, covered);
        for (int y = 0; y < part.h; ++y)
            for (int x = 0; x < part.w; ++x) {
                const uint32_t a = out[static_cast<size_t>(y) * part.w + x],
                               b = whole[static_cast<size_t>(y + part.y) * w + x + part.x];
                // Premultiplied: a faint pixel's colour bytes carry little.
                const int aa = static_cast<int>(a >> 24), ab = static_cast<int>(b >> 24);
                ASSERT_LE(std::abs(aa - ab), 1) << "pixel " << x << "," << y;
                for (int ch = 0; ch < 24; ch += 8)
                    ASSERT_LE(std::abs(static_cast<int>((a >> ch) & 0xFF) * aa -
                                       static_cast<int>((b >> ch) & 0xFF) * ab),
                              2 * 255)
                        << "pixel " << x << "," << y << ": " << std::hex << a << ", not " << b;
            }
    }
}

// A turn into pixels a last turn drew clears what that one drew, so the result is what a turn
// into cleared pixels gives; nothing is drawn outside the rectangles it reports.
TEST(TurnableRaster, EachTurnClearsTheLastAndReportsWhereItDrew) {
    const std::unique_ptr<TurnableRaster> ray = Ray400();
    ASSERT_TRUE(ray);
    const TurnableRaster& raster = *ray;
    // A window-sized buffer the turns are written into, cut by a canvas 300 pixels wide.
    constexpr int kBufferW = 320, kBufferH = 600;
    std::vector<uint32_t> buffer(static_cast<size_t>(kBufferW) * kBufferH, 0);
    std::vector<SDL_Rect> covered;
    for (float degrees : {10.f, 10.6f, 38.f, 91.f, 2.f}) {
        SCOPED_TRACE(degrees);
        int fw = 0, fh = 0;
        frontend::TurnedBounds(400, 400, degrees, fw, fh);
        const SDL_Rect part{(fw - 300) / 2, 0, 300, fh};
        raster.Turn(degrees, part, buffer.data(), kBufferW * 4, covered);

        std::vector<uint32_t> fresh(static_cast<size_t>(kBufferW) * kBufferH, 0);
        std::vector<SDL_Rect> none;
        raster.Turn(degrees, part, fresh.data(), kBufferW * 4, none);
        ASSERT_TRUE(buffer == fresh);
        const std::vector<uint8_t> inside = CoveredMask(covered, kBufferW, kBufferH);
        size_t drawn = 0;
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (buffer[i] >> 24) {
                ASSERT_TRUE(inside[i])
                    << "drawn outside at " << i % kBufferW << "," << i / kBufferW;
                ++drawn;
            }
        }
        EXPECT_GT(drawn, 1000u);
        // The reported parts hold much less than the whole turned picture: the ray is sparse.
        const auto area = static_cast<size_t>(std::count(inside.begin(), inside.end(), 1));
        EXPECT_LT(area, static_cast<size_t>(part.w) * part.h * 6 / 10);
    }
}

// The blocks a turn tests lie on the grid it is given, so that the rectangles it reports mark
// the fewest cells of a frame drawn in cells of that size: every edge of every rectangle is on
// the grid or on the part's edge, and the pixels are those of any other grid.
TEST(TurnableRaster, ReportsRectanglesOnTheGridItIsGiven) {
    const std::unique_ptr<TurnableRaster> ray = Ray400();
    ASSERT_TRUE(ray);
    constexpr int kBlock = TurnableRaster::kBlock;
    for (float degrees : {0.f, 21.f, 137.5f}) {
        int w = 0, h = 0;
        frontend::TurnedBounds(400, 400, degrees, w, h);
        const SDL_Rect part{0, 0, w, h};
        std::vector<uint32_t> plain(static_cast<size_t>(w) * h, 0);
        std::vector<SDL_Rect> covered;
        ray->Turn(degrees, part, plain.data(), w * 4, covered);
        for (SDL_Point grid : {SDL_Point{5, 11}, SDL_Point{-3, 7}, SDL_Point{15, kBlock},
                               SDL_Point{-kBlock - 1, -2}}) {
            SCOPED_TRACE(std::to_string(degrees) + " on the grid through " +
                         std::to_string(grid.x) + "," + std::to_string(grid.y));
            std::vector<uint32_t> out(plain.size(), 0);
            covered.clear();
            ray->Turn(degrees, part, out.data(), w * 4, covered, {}, grid);
            ASSERT_TRUE(out == plain);
            auto onGrid = [&](int v, int origin, int edge) {
                return v == 0 || v == edge || ((v - origin) % kBlock + kBlock) % kBlock == 0;
            };
            for (const SDL_Rect& r : covered) {
                EXPECT_TRUE(onGrid(r.x, grid.x, w) && onGrid(r.x + r.w, grid.x, w) &&
                            onGrid(r.y, grid.y, h) && onGrid(r.y + r.h, grid.y, h))
                    << r.x << "," << r.y << " " << r.w << "x" << r.h;
                EXPECT_LE(r.h, kBlock);
            }
            const std::vector<uint8_t> inside = CoveredMask(covered, w, h);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_TRUE(!(out[i] >> 24) || inside[i])
                    << "drawn outside at " << i % w << "," << i / w;
        }
    }
}

// What opaque pictures over turned art hide need not be turned: blocks wholly inside a hidden
// rectangle stay transparent, and every pixel outside the hidden rectangles is as without them.
TEST(TurnableRaster, LeavesWhatOpaquePicturesHideTransparent) {
    const std::unique_ptr<TurnableRaster> ray = Ray400();
    ASSERT_TRUE(ray);
    const TurnableRaster& raster = *ray;
    int w = 0, h = 0;
    const float degrees = 23.4f;
    frontend::TurnedBounds(400, 400, degrees, w, h);
    const SDL_Rect part{0, 0, w, h};
    std::vector<uint32_t> whole(static_cast<size_t>(w) * h, 0), hiding = whole;
    std::vector<SDL_Rect> covered, coveredHiding;
    raster.Turn(degrees, part, whole.data(), w * 4, covered);
    // A panel over the centre, off the block grid.
    const SDL_Rect panel{w / 2 - 101, h / 2 - 77, 203, 151};
    raster.Turn(degrees, part, hiding.data(), w * 4, coveredHiding, {panel});
    size_t inkHidden = 0, inkWhole = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const SDL_Point p{x, y};
            if (!SDL_PointInRect(&p, &panel)) {
                ASSERT_EQ(hiding[i], whole[i]) << "pixel " << x << "," << y;
                continue;
            }
            inkHidden += (hiding[i] >> 24) != 0;
            inkWhole += (whole[i] >> 24) != 0;
        }
    }
    EXPECT_GT(inkWhole, 1000u);
    EXPECT_LT(inkHidden, inkWhole / 4);  // all but the blocks along the panel's edges are left
}

// The opaque core is the largest rectangle of fully opaque pixels: a picture with a transparent
// frame and an opaque middle, with one pixel a level short of opaque cutting into it, or with
// nothing opaque at all.
TEST(TurnableRaster, FindsTheLargestFullyOpaqueRectangle) {
    constexpr int kW = 40, kH = 30;
    struct Case {
        const char* what;
        SDL_Rect opaque;     // filled with alpha 255; the rest transparent
        SDL_Point notQuite;  // a pixel of alpha 254 inside it (off the picture: none)
        SDL_Rect core;       // the largest opaque rectangle
    };
    const Case cases[] = {
        {"an opaque middle", {5, 4, 30, 20}, {-1, -1}, {5, 4, 30, 20}},
        {"the whole picture", {0, 0, kW, kH}, {-1, -1}, {0, 0, kW, kH}},
        // Above the pixel: 30 x 5; below it: 30 x 14; left of it: 7 x 20; right: 22 x 20.
        {"a pixel short of opaque", {5, 4, 30, 20}, {12, 9}, {13, 4, 22, 20}},
        {"nothing opaque", {0, 0, 0, 0}, {-1, -1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface upright(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32));
        ASSERT_TRUE(upright);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const SDL_Point p{x, y};
                PixelAt(*upright, x, y) =
                    SDL_PointInRect(&p, &c.opaque) ? 0xFF3080C0u : 0x7F3080C0u;
            }
        if (c.notQuite.x >= 0) PixelAt(*upright, c.notQuite.x, c.notQuite.y) = 0xFE3080C0u;
        const TurnableRaster raster(*upright);
        const SDL_Rect& core = raster.opaqueCore();
        EXPECT_TRUE(core.x == c.core.x && core.y == c.core.y && core.w == c.core.w &&
                    core.h == c.core.h)
            << core.x << "," << core.y << " " << core.w << "x" << core.h;
    }
}

// Where a turned picture is said to be opaque, every pixel of the turn is alpha 255, at any angle
// and for any part of the turned canvas, and likewise in the blocks a layout finds opaque; and the
// rectangle is most of what the turned core allows. The tile mask as the game draws it, and a
// picture whose core is a long band.
TEST(TurnableRaster, WhatItCallsOpaqueTurnsToAlpha255) {
    const std::string svg = ReadFile(std::string(TM_ASSET_DIR) + "/art/mask.svg");
    ASSERT_FALSE(svg.empty());
    int w = 0, h = 0;
    Surface mask(frontend::RasterizeSvg(frontend::TurnSvg(svg, 89, 89, 0, w, h), 89, 89));
    ASSERT_TRUE(mask);
    // An opaque band in nothing, sharp all round: any sample that mixes in a texel outside it
    // is less than opaque.
    Surface band(SDL_CreateRGBSurfaceWithFormat(0, 120, 31, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(band);
    for (int y = 0; y < band->h; ++y)
        for (int x = 0; x < band->w; ++x)
            PixelAt(*band, x, y) = y < 3 || y >= 28 || x < 2 || x >= 117
                                       ? 0x40FFFFFFu * (x % 2)
                                       : 0xFF000000u | (x * 2) << 8;
    std::vector<float> angles;
    for (int d = 0; d < 360; ++d) angles.push_back(static_cast<float>(d));
    for (float d : {0.5f, 7.3f, 133.7f, 251.9f}) angles.push_back(d);
    for (SDL_Surface* picture : {mask.get(), band.get()}) {
        const TurnableRaster raster(*picture);
        const SDL_Rect core = raster.opaqueCore();
        ASSERT_GT(core.w * core.h, picture->w * picture->h / 3);
        for (float degrees : angles) {
            int fw = 0, fh = 0;
            frontend::TurnedBounds(raster.width(), raster.height(), degrees, fw, fh);
            // The whole canvas, and a part cut through the middle of the picture.
            for (SDL_Rect part :
                 {SDL_Rect{0, 0, fw, fh}, SDL_Rect{fw / 2 - 3, 5, fw / 2, fh - 9}}) {
                SCOPED_TRACE(std::to_string(picture->w) + " wide at " + std::to_string(degrees) +
                             " in " + std::to_string(part.x) + "," + std::to_string(part.y));
                std::vector<uint32_t> out(static_cast<size_t>(part.w) * part.h, 0);
                std::vector<SDL_Rect> covered;
                raster.Turn(degrees, part, out.data(), part.w * 4, covered);
                const SDL_Rect opaque = raster.OpaqueWhenTurned(degrees, part);
                ASSERT_FALSE(frontend::Empty(opaque));
                ASSERT_TRUE(opaque.x >= 0 && opaque.y >= 0 && opaque.x + opaque.w <= part.w &&
                            opaque.y + opaque.h <= part.h);
                for (int y = opaque.y; y < opaque.y + opaque.h; ++y)
                    for (int x = opaque.x; x < opaque.x + opaque.w; ++x)
                        ASSERT_EQ(out[static_cast<size_t>(y) * part.w + x] >> 24, 0xFFu)
                            << "pixel " << x << "," << y;
                // The blocks a layout finds opaque, on a grid off the part's corner, are too.
                TurnableRaster::Layout layout;
                raster.Lay(degrees, part, {}, {5, 11}, layout);
                long blockArea = 0;
                for (const SDL_Rect& r : layout.opaque()) {
                    blockArea += static_cast<long>(r.w) * r.h;
                    for (int y = r.y; y < r.y + r.h; ++y)
                        for (int x = r.x; x < r.x + r.w; ++x)
                            ASSERT_EQ(out[static_cast<size_t>(y) * part.w + x] >> 24, 0xFFu)
                                << "pixel " << x << "," << y << " of a block";
                }
                if (picture == mask.get() && part.x == 0) {
                    EXPECT_GT(blockArea, 0) << "no block of the mask found opaque";
                }
                if (part.x != 0) continue;
                // A quarter turn keeps all but the core's edge pixels (each samples a neighbour,
                // if at no weight); other turns at least half of the mask's near-square core.
                const bool quarter = std::fmod(degrees, 90.f) == 0;
                const int least = quarter                 ? (core.w - 2) * (core.h - 2)
                                  : picture == mask.get() ? core.w * core.h * 45 / 100
                                                          : 1;
                EXPECT_GE(opaque.w * opaque.h, least) << opaque.w << "x" << opaque.h << " of a "
                                                      << core.w << "x" << core.h << " core";
            }
        }
    }
}

// A layout stands for the same turn with other hidden rectangles as long as every block it left
// out is still hidden: more hidden, or the same, keeps it; less, or elsewhere, does not.
TEST(TurnableRaster, ALayoutStandsWhileWhatItLeftOutStaysHidden) {
    const std::unique_ptr<TurnableRaster> ray = Ray400();
    ASSERT_TRUE(ray);
    const float degrees = 17;
    int w = 0, h = 0;
    frontend::TurnedBounds(400, 400, degrees, w, h);
    const SDL_Rect part{0, 0, w, h}, panel{w / 2 - 101, h / 2 - 77, 203, 151};
    TurnableRaster::Layout layout;
    ray->Lay(degrees, part, {panel}, {0, 0}, layout);
    struct Case {
        const char* what;
        std::vector<SDL_Rect> hidden;
        bool stands;
    };
    const Case cases[] = {
        {"the same", {panel}, true},
        {"more", {{panel.x - 40, panel.y - 30, panel.w + 80, panel.h + 60}}, true},
        {"the same and another", {{0, 0, 20, 20}, panel}, true},
        {"nothing", {}, false},
        {"less", {{panel.x, panel.y, panel.w / 2, panel.h}}, false},
        {"moved a block", {{panel.x + 16, panel.y, panel.w, panel.h}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layout.StillHidden(c.hidden), c.stands);
    }
    // Nothing left out: any hidden rectangles keep it.
    ray->Lay(degrees, part, {}, {0, 0}, layout);
    EXPECT_TRUE(layout.StillHidden({}));
}

// Where a picture is one flat colour, a turn gives exactly that colour (large blocks of it are
// filled at once), and a flat stretch beside another colour or beside nothing lends its colour to
// no pixel of the other: a picture of two flat halves, one opaque and one half transparent, with
// a transparent frame, turned at angles that put block edges across both borders.
TEST(TurnableRaster, FlatColoursTurnToExactlyThemselves) {
    constexpr int kW = 161, kH = 97, kFrame = 9;
    Surface upright(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(upright);
    const uint32_t left = 0xFF2040C0u, right = 0x80E0A010u;  // RGBA32: alpha in the top byte
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool framed = x < kFrame || y < kFrame || x >= kW - kFrame || y >= kH - kFrame;
            PixelAt(*upright, x, y) = framed ? 0 : x < kW / 2 ? left : right;
        }
    const uint32_t want[2] = {left, right};
    TurnableRaster raster(*upright);
    for (float degrees : {7.f, 33.f, 45.f, 118.5f, 200.f, 301.f}) {
        SCOPED_TRACE(degrees);
        int w = 0, h = 0;
        std::vector<uint32_t> out = TurnWhole(raster, degrees, w, h);
        const double radians = degrees * std::numbers::pi / 180;
        const double c = std::cos(radians), s = std::sin(radians);
        size_t exact[2] = {0, 0};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The upright point that turns onto this pixel's centre.
                const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
                const double ux = dx * c + dy * s + kW / 2.0, uy = -dx * s + dy * c + kH / 2.0;
                auto inside = [&](double x0, double x1) {
                    return ux > x0 + 1.5 && ux < x1 - 1.5 && uy > kFrame + 1.5 &&
                           uy < kH - kFrame - 1.5;
                };
                const uint32_t got = out[static_cast<size_t>(y) * w + x];
                if (inside(kFrame, kW / 2)) {
                    ASSERT_EQ(got, want[0]) << "pixel " << x << "," << y;
                    ++exact[0];
                } else if (inside(kW / 2, kW - kFrame)) {
                    ASSERT_EQ(got, want[1]) << "pixel " << x << "," << y;
                    ++exact[1];
                } else if (ux < kFrame - 1.5 || ux > kW - kFrame + 1.5 || uy < kFrame - 1.5 ||
                           uy > kH - kFrame + 1.5) {
                    ASSERT_EQ(got >> 24, 0u) << "pixel " << x << "," << y;
                }
            }
        }
        EXPECT_GT(exact[0], 4000u);
        EXPECT_GT(exact[1], 4000u);
    }
}

// A picture of few colours is kept as indices into its colours and one of many as its texels:
// both turn to the same pixels. The ray (a few hundred colours at most) against the same ray with
// a strip of 300 colours more in a corner it leaves empty, compared wherever the strip (turned
// alone) lends nothing.
TEST(TurnableRaster, FewColoursTurnAsManyDo) {
    int w = 0, h = 0;
    Surface few = RayPicture400();
    ASSERT_TRUE(few);
    Surface many(SDL_DuplicateSurface(few.get()));
    Surface strip(SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(many && strip);
    SDL_FillRect(strip.get(), nullptr, 0);
    constexpr int kStripW = 100, kStripH = 3;
    for (int y = 0; y < kStripH; ++y)
        for (int x = 0; x < kStripW; ++x) {
            ASSERT_EQ(PixelAt(*few, x, y) >> 24, 0u) << "the corner is not empty";
            const auto n = static_cast<uint32_t>(y * kStripW + x);
            PixelAt(*many, x, y) = 0x80000000u | (n * 2654435761u & 0xFFFFFFu);
            PixelAt(*strip, x, y) = 0xFF0000FFu;
        }
    const TurnableRaster fewRaster(*few), manyRaster(*many), stripRaster(*strip);
    for (float degrees : {0.f, 13.f, 45.f, 97.5f, 180.f, 271.3f}) {
        SCOPED_TRACE(degrees);
        const std::vector<uint32_t> a = TurnWhole(fewRaster, degrees, w, h);
        const std::vector<uint32_t> b = TurnWhole(manyRaster, degrees, w, h);
        const std::vector<uint32_t> lent = TurnWhole(stripRaster, degrees, w, h);
        size_t compared = 0, stripInk = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (lent[i] >> 24) {
                stripInk += (b[i] >> 24) != 0;
                continue;
            }
            ASSERT_EQ(a[i], b[i]) << "pixel " << i % w << "," << i / w;
            compared += (a[i] >> 24) != 0;
        }
        EXPECT_GT(compared, 10000u);
        EXPECT_GT(stripInk, 200u);  // the strip was turned too
    }
}

// A blend for the test: any colour over the target, leaving it where the colour is transparent.
void Stain(const uint32_t* source, uint32_t* target, int count) {
    for (int i = 0; i < count; ++i)
        if (source[i] >> 24) target[i] = ((target[i] * 31u + source[i]) ^ 0x5A5A5Au) & 0xFFFFFFu;
}

// Blending a laid-out turn straight over other pixels, inside any rectangle of its part, gives
// what blending the picture Turn writes over them there gives, and touches nothing outside:
// turns that cut blocks and rows anywhere, on another grid, with a hidden part, reaching past
// the part, in narrow columns (every run starting inside a block), for art kept as palette
// indices (the ray) and as texels (a strip of many colours).
TEST(TurnableRaster, BlendsOverOtherPixelsAsItsPictureWould) {
    int w = 0, h = 0;
    Surface few = RayPicture400();
    ASSERT_TRUE(few);
    Surface many(SDL_DuplicateSurface(few.get()));
    ASSERT_TRUE(many);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 100; ++x)
            PixelAt(*many, x + 150, y + 190) =
                0x90000000u | (static_cast<uint32_t>(y * 100 + x) * 2654435761u & 0xFFFFFFu);
    const TurnableRaster fewRaster(*few), manyRaster(*many);
    // Rectangles about the part's middle, where every spoke of the ray starts.
    struct Case {
        float degrees;
        SDL_Rect within;  // relative to the part's middle; w < 0: the whole part
        bool hidden;      // a panel over the middle is hidden
        SDL_Point grid;
        size_t ink;      // at least this many target pixels change
        int strips = 0;  // blended in columns this wide, one call each, instead of at once
    };
    const Case cases[] = {
        {0, {0, 0, -1, -1}, false, {0, 0}, 20000},
        {31, {0, 0, -1, -1}, false, {0, 0}, 20000, 3},
        {23.4f, {0, 0, -1, -1}, true, {0, 0}, 10000},
        {23.4f, {-37, -29, 75, 59}, false, {5, 11}, 800},
        {137.5f, {-400, -30, 405, 61}, false, {-3, 7}, 800},
        {45, {0, 0, 1, 1}, false, {0, 0}, 1},
        {271.3f, {10, 10, 0, 0}, false, {0, 0}, 0},
    };
    for (const TurnableRaster* raster : {&fewRaster, &manyRaster}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.degrees) + (raster == &fewRaster ? " few" : " many") +
                         " within " + std::to_string(c.within.x) + "," +
                         std::to_string(c.within.y));
            frontend::TurnedBounds(400, 400, c.degrees, w, h);
            const SDL_Rect part{0, 0, w, h};
            const SDL_Rect within =
                c.within.w < 0
                    ? part
                    : SDL_Rect{w / 2 + c.within.x, h / 2 + c.within.y, c.within.w, c.within.h};
            std::vector<SDL_Rect> hidden;
            if (c.hidden) hidden.push_back({w / 2 - 101, h / 2 - 77, 203, 151});
            // The part lies at (7, 5) of a larger target of other colours.
            const int tw = w + 20, th = h + 12;
            std::vector<uint32_t> target(static_cast<size_t>(tw) * th);
            for (size_t i = 0; i < target.size(); ++i)
                target[i] = static_cast<uint32_t>(i * 40503u) & 0xFFFFFFu;
            std::vector<uint32_t> expected = target;
            std::vector<uint32_t> picture(static_cast<size_t>(w) * h, 0);
            std::vector<SDL_Rect> covered;
            raster->Turn(c.degrees, part, picture.data(), w * 4, covered, hidden, c.grid);
            for (int y = std::max(within.y, 0); y < std::min(within.y + within.h, h); ++y)
                for (int x = std::max(within.x, 0); x < std::min(within.x + within.w, w); ++x)
                    Stain(&picture[static_cast<size_t>(y) * w + x],
                          &expected[static_cast<size_t>(y + 5) * tw + x + 7], 1);

            TurnableRaster::Layout layout;
            raster->Lay(c.degrees, part, hidden, c.grid, layout);
            EXPECT_TRUE(layout.covered().size() == covered.size() &&
                        std::equal(covered.begin(), covered.end(), layout.covered().begin(),
                                   [](const SDL_Rect& a, const SDL_Rect& b) {
                                       return SDL_RectEquals(&a, &b);
                                   }));
            uint32_t* at = &target[static_cast<size_t>(5) * tw + 7];
            if (c.strips == 0)
                raster->Blend(layout, within, at, tw * 4, Stain);
            else
                for (int x = within.x; x < within.x + within.w; x += c.strips)
                    raster->Blend(layout, {x, within.y, c.strips, within.h}, at, tw * 4, Stain);
            size_t changed = 0;
            for (size_t i = 0; i < target.size(); ++i) {
                ASSERT_EQ(target[i], expected[i]) << "pixel " << i % tw << "," << i / tw;
                changed += target[i] != (static_cast<uint32_t>(i * 40503u) & 0xFFFFFFu);
            }
            EXPECT_GE(changed, c.ink);
        }
    }
}

}  // namespace
