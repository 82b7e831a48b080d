// A copy blended by the frame difference itself gives, pixel for pixel, what SDL's own blit of the
// same picture with the same colour and alpha modulation (or none) gives: every source colour at
// every alpha over many target colours, for each modulation, both source orders, and clipped on
// every side.

#include "platform/sdl/modulated_blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using frontend::BlendModulated;
using frontend::BlendPlain;
using frontend::PixelRows;

// Surfaces freed at the end of the test.
struct Surface {
    explicit Surface(int w, int h, Uint32 format)
        : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t& At(int x, int y) const {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
    }
    PixelRows Rows() const { return {s->pixels, s->pitch, s->w, s->h, s->format->format}; }
    SDL_Surface* s;
};

// A source whose rows hold every alpha (one a row) and whose columns sweep each channel
// differently; an odd width, so rows end past a group of four.
constexpr int kSourceW = 255, kSourceH = 256;
void FillSource(const Surface& source) {
    for (int y = 0; y < kSourceH; ++y)
        for (int x = 0; x < kSourceW; ++x)
            source.At(x, y) =
                SDL_MapRGBA(source.s->format, static_cast<Uint8>(x), static_cast<Uint8>(255 - x),
                            static_cast<Uint8>((x * 7 + y) & 0xFF), static_cast<Uint8>(y));
}
void FillTarget(const Surface& target) {
    for (int y = 0; y < target.s->h; ++y)
        for (int x = 0; x < target.s->w; ++x)
            target.At(x, y) =
                SDL_MapRGB(target.s->format, static_cast<Uint8>((x * 3 + y) & 0xFF),
                           static_cast<Uint8>((y * 5) & 0xFF), static_cast<Uint8>((x ^ y) & 0xFF));
}

// The first pixel whose colour differs between the two targets, or "".
std::string FirstDifference(const Surface& a, const Surface& b) {
    for (int y = 0; y < a.s->h; ++y)
        for (int x = 0; x < a.s->w; ++x)
            if ((a.At(x, y) ^ b.At(x, y)) & 0x00FFFFFFu)
                return std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.At(x, y) & 0xFFFFFF) + " not " +
                       std::to_string(b.At(x, y) & 0xFFFFFF);
    return "";
}

TEST(ModulatedBlend, GivesWhatSdlsBlitGivesForEveryPixelModulationAndClip) {
    ASSERT_EQ(SDL_Init(0), 0);
    // The first is none: the plain blend, for red-first pixels.
    const SDL_Color modulations[] = {
        {255, 255, 255, 255}, {255, 255, 255, 128}, {200, 120, 40, 255},
        {17, 250, 99, 3},     {0, 0, 0, 255},       {255, 255, 255, 254},
        {128, 128, 128, 128}, {255, 0, 255, 1},     {1, 2, 3, 200},
    };
    struct Placing {
        SDL_Rect from;
        SDL_Point at;
        SDL_Rect clip;
    };
    const Placing placings[] = {
        {{0, 0, kSourceW, kSourceH}, {20, 10}, {0, 0, 300, 280}},     // all of it
        {{0, 0, kSourceW, kSourceH}, {-37, -5}, {0, 0, 300, 280}},    // off the top left
        {{0, 0, kSourceW, kSourceH}, {100, 60}, {0, 0, 300, 280}},    // off the bottom right
        {{30, 40, 101, 77}, {13, 9}, {0, 0, 300, 280}},               // a part
        {{-10, -20, 90, 60}, {50, 50}, {0, 0, 300, 280}},             // a part past the source
        {{200, 200, 100, 100}, {5, 5}, {0, 0, 300, 280}},             // past its far edges
        {{0, 0, kSourceW, kSourceH}, {20, 10}, {61, 33, 103, 150}},   // inside a clip
        {{0, 0, kSourceW, kSourceH}, {20, 10}, {-40, -40, 70, 500}},  // a clip off the target
        {{0, 0, kSourceW, kSourceH}, {20, 10}, {400, 0, 10, 10}},     // nothing left
    };
    for (Uint32 format : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888}) {
        Surface source(kSourceW, kSourceH, format);
        ASSERT_TRUE(source.s);
        FillSource(source);
        Surface ours(300, 280, SDL_PIXELFORMAT_RGB888), sdls(300, 280, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(ours.s && sdls.s);
        for (const SDL_Color& m : modulations) {
            const bool plain = m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255;
            if (plain && format != SDL_PIXELFORMAT_ABGR8888) continue;
            for (const Placing& p : placings) {
                SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " modulation " +
                             std::to_string(m.r) + "," + std::to_string(m.g) + "," +
                             std::to_string(m.b) + "," + std::to_string(m.a) + " from " +
                             std::to_string(p.from.x) + "," + std::to_string(p.from.y) + " at " +
                             std::to_string(p.at.x) + "," + std::to_string(p.at.y) + " clip " +
                             std::to_string(p.clip.x) + "," + std::to_string(p.clip.y));
                FillTarget(ours);
                FillTarget(sdls);
                SDL_SetSurfaceColorMod(source.s, m.r, m.g, m.b);
                SDL_SetSurfaceAlphaMod(source.s, m.a);
                SDL_SetSurfaceBlendMode(source.s, SDL_BLENDMODE_BLEND);
                SDL_SetClipRect(sdls.s, &p.clip);
                SDL_Rect from = p.from, to{p.at.x, p.at.y, 0, 0};
                ASSERT_EQ(SDL_BlitSurface(source.s, &from, sdls.s, &to), 0) << SDL_GetError();
                ASSERT_TRUE(
                    plain ? BlendPlain(source.Rows(), p.from, ours.Rows(), p.at, p.clip)
                          : BlendModulated(source.Rows(), p.from, m, ours.Rows(), p.at, p.clip));
                EXPECT_EQ(FirstDifference(ours, sdls), "");
            }
        }
    }
    // Formats it does not handle are left to SDL, untouched.
    Surface bgr(4, 4, SDL_PIXELFORMAT_BGR888), source(4, 4, SDL_PIXELFORMAT_RGBA8888);
    FillTarget(bgr);
    const uint32_t before = bgr.At(1, 1);
    EXPECT_FALSE(BlendModulated(source.Rows(), {0, 0, 4, 4}, {9, 9, 9, 9}, bgr.Rows(), {0, 0},
                                {0, 0, 4, 4}));
    EXPECT_FALSE(BlendPlain(source.Rows(), {0, 0, 4, 4}, bgr.Rows(), {0, 0}, {0, 0, 4, 4}));
    EXPECT_EQ(bgr.At(1, 1), before);
    SDL_Quit();
}

}  // namespace
