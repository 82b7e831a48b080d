#include "platform/sdl/modulated_blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frontend {

namespace {

// x / 255, rounded down, for every x up to 255 * 255.
inline uint32_t Div255(uint32_t x) { return (x * 0x8081u) >> 23; }

// One source pixel with red at `RedShift` and blue at `BlueShift` (green at 8, alpha at 24)
// over an RGB888 one: the colour and alpha multiplied by the modulation, the colour then by that
// alpha, and the target keeping (255 - alpha) / 255 of itself. At alpha 255 this is the
// modulated colour and at 0 the target, as the blitter has it.
template <int RedShift, int BlueShift>
inline uint32_t ModulatedPixel(uint32_t p, uint32_t q, SDL_Color m) {
    const uint32_t a = Div255((p >> 24) * m.a), rest = 255 - a;
    const uint32_t r =
        Div255(Div255(((p >> RedShift) & 0xFF) * m.r) * a) + Div255(rest * ((q >> 16) & 0xFF));
    const uint32_t g =
        Div255(Div255(((p >> 8) & 0xFF) * m.g) * a) + Div255(rest * ((q >> 8) & 0xFF));
    const uint32_t b =
        Div255(Div255(((p >> BlueShift) & 0xFF) * m.b) * a) + Div255(rest * (q & 0xFF));
    return (r << 16) | (g << 8) | b;
}

// One red-first (ABGR8888) pixel over an RGB888 one without modulation: an opaque one is copied;
// otherwise red and blue move towards the source together in one 32-bit word, and green in
// another, each by (difference x alpha) / 256 in wrapping unsigned arithmetic, keeping only
// their own bytes (as the blitter has it, rounding included).
inline uint32_t PlainPixel(uint32_t p, uint32_t q) {
    const uint32_t a = p >> 24;
    const uint32_t redBlue = ((p & 0xFF) << 16) | ((p >> 16) & 0xFF), green = p & 0xFF00;
    if (a == 255) return redBlue | green;
    const uint32_t qRedBlue = q & 0xFF00FF, qGreen = q & 0xFF00;
    return ((qRedBlue + ((redBlue - qRedBlue) * a >> 8)) & 0xFF00FF) |
           ((qGreen + ((green - qGreen) * a >> 8)) & 0xFF00);
}

#if defined(__SSE2__)
// Each 16-bit lane divided by 255, rounded down (every lane up to 255 * 255).
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two pixels in 16-bit lanes (blue, green, red, alpha each) blended over two target pixels in
// the same lanes, with the modulation `m` in those lanes: ModulatedPixel, lane by lane.
inline __m128i ModulatedLanes(__m128i s, __m128i d, __m128i m) {
    const __m128i modulated = Div255(_mm_mullo_epi16(s, m));
    const __m128i alpha =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(modulated, 0xFF), 0xFF);  // each pixel's alpha
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(Div255(_mm_mullo_epi16(modulated, alpha)),
                         Div255(_mm_mullo_epi16(d, rest)));
}

// Four 32-bit lanes times `a` (below 2^16, in both halves of each lane), wrapping: the low
// half's whole product and the high half's low 16 bits of its own.
inline __m128i Times(__m128i v, __m128i a) {
    return _mm_add_epi32(_mm_mullo_epi16(v, a), _mm_slli_epi32(_mm_mulhi_epu16(v, a), 16));
}

// PlainPixel for four pixels.
inline __m128i PlainLanes(__m128i p, __m128i q) {
    const __m128i byte = _mm_set1_epi32(0xFF), greenMask = _mm_set1_epi32(0xFF00);
    const __m128i redBlueMask = _mm_set1_epi32(0xFF00FF);
    const __m128i a = _mm_srli_epi32(p, 24);
    const __m128i halves = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i redBlue = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, byte), 16),
                                         _mm_and_si128(_mm_srli_epi32(p, 16), byte));
    const __m128i green = _mm_and_si128(p, greenMask);
    const __m128i qRedBlue = _mm_and_si128(q, redBlueMask), qGreen = _mm_and_si128(q, greenMask);
    const __m128i mixedRedBlue = _mm_and_si128(
        _mm_add_epi32(qRedBlue, _mm_srli_epi32(Times(_mm_sub_epi32(redBlue, qRedBlue), halves), 8)),
        redBlueMask);
    const __m128i mixedGreen = _mm_and_si128(
        _mm_add_epi32(qGreen, _mm_srli_epi32(Times(_mm_sub_epi32(green, qGreen), halves), 8)),
        greenMask);
    const __m128i opaque = _mm_cmpeq_epi32(a, byte),
                  clear = _mm_cmpeq_epi32(a, _mm_setzero_si128());
    const __m128i mixed =
        _mm_or_si128(_mm_and_si128(opaque, _mm_or_si128(redBlue, green)),
                     _mm_andnot_si128(opaque, _mm_or_si128(mixedRedBlue, mixedGreen)));
    return _mm_or_si128(_mm_and_si128(clear, q), _mm_andnot_si128(clear, mixed));
}
#endif

// Walks the rows of `source` and `target` (the same size), four pixels at a time where the
// processor has 128-bit integer lanes (`four(p, q)`, skipping groups of four transparent source
// pixels) and one at a time otherwise (`one(p, q)`, skipping transparent ones).
template <class Four, class One>
void EachPixel(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch, int w,
               int h, Four&& four, One&& one) {
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
#endif
    for (int y = 0; y < h; ++y) {
        const auto* s =
            reinterpret_cast<const uint32_t*>(source + static_cast<ptrdiff_t>(y) * sourcePitch);
        auto* d = reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * targetPitch);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            if (_mm_movemask_epi8(
                    _mm_cmpeq_epi32(_mm_and_si128(p, alphaMask), _mm_setzero_si128())) == 0xFFFF)
                continue;  // four transparent pixels leave the target as it is
            auto* at = reinterpret_cast<__m128i*>(d + x);
            _mm_storeu_si128(at, four(p, _mm_loadu_si128(at)));
        }
#else
        (void)four;
#endif
        for (; x < w; ++x)
            if (s[x] >> 24) d[x] = one(s[x], d[x]);
    }
}

// Clips `from` to the source, then the placed rectangle to `clip` and the target, as
// SDL_BlitSurface does; then blends what is left with `blend(source, target, w, h)` given the
// first source and target pixels.
template <class Blend>
void Clipped(const PixelRows& source, const SDL_Rect& from, const PixelRows& target, SDL_Point at,
             const SDL_Rect& clip, Blend&& blend) {
    int sx = from.x, sy = from.y, w = from.w, h = from.h, dx = at.x, dy = at.y;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    w = std::min(w, source.w - sx);
    h = std::min(h, source.h - sy);
    const int left = std::max(clip.x, 0), top = std::max(clip.y, 0);
    const int right = std::min(clip.x + clip.w, target.w),
              bottom = std::min(clip.y + clip.h, target.h);
    if (dx < left) {
        w -= left - dx;
        sx += left - dx;
        dx = left;
    }
    if (dy < top) {
        h -= top - dy;
        sy += top - dy;
        dy = top;
    }
    w = std::min(w, right - dx);
    h = std::min(h, bottom - dy);
    if (w <= 0 || h <= 0) return;
    blend(static_cast<const uint8_t*>(source.pixels) + static_cast<ptrdiff_t>(sy) * source.pitch +
              static_cast<ptrdiff_t>(sx) * 4,
          static_cast<uint8_t*>(target.pixels) + static_cast<ptrdiff_t>(dy) * target.pitch +
              static_cast<ptrdiff_t>(dx) * 4,
          w, h);
}

// The blends themselves, without the probe.
void Modulated(const PixelRows& source, const SDL_Rect& from, SDL_Color m, const PixelRows& target,
               SDL_Point at, const SDL_Rect& clip) {
    const bool redFirst = source.format == SDL_PIXELFORMAT_ABGR8888;
    Clipped(source, from, target, at, clip, [&](const uint8_t* s, uint8_t* d, int w, int h) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        // The modulation in each pixel's lanes, in the target's order (blue, green, red, alpha).
        const __m128i mod = _mm_setr_epi16(m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a);
        auto four = [&](__m128i p, __m128i q) {
            __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
            if (redFirst) {  // into the target's order
                lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xC6), 0xC6);
                hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xC6), 0xC6);
            }
            lo = ModulatedLanes(lo, _mm_unpacklo_epi8(q, zero), mod);
            hi = ModulatedLanes(hi, _mm_unpackhi_epi8(q, zero), mod);
            return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
        };
#else
        auto four = [] {};
#endif
        if (redFirst)
            EachPixel(s, source.pitch, d, target.pitch, w, h, four,
                      [&](uint32_t p, uint32_t q) { return ModulatedPixel<0, 16>(p, q, m); });
        else
            EachPixel(s, source.pitch, d, target.pitch, w, h, four,
                      [&](uint32_t p, uint32_t q) { return ModulatedPixel<16, 0>(p, q, m); });
    });
}

// The plain blend of `h` rows of `w` pixels, `sourcePitch` and `targetPitch` bytes apart.
void PlainRows(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch, int w,
               int h) {
#if defined(__SSE2__)
    auto four = [](__m128i p, __m128i q) { return PlainLanes(p, q); };
#else
    auto four = [] {};
#endif
    EachPixel(source, sourcePitch, target, targetPitch, w, h, four, PlainPixel);
}

void Plain(const PixelRows& source, const SDL_Rect& from, const PixelRows& target, SDL_Point at,
           const SDL_Rect& clip) {
    Clipped(source, from, target, at, clip, [&](const uint8_t* s, uint8_t* d, int w, int h) {
        PlainRows(s, source.pitch, d, target.pitch, w, h);
    });
}

// Whether both blends give the colours SDL_BlitSurface gives here: every alpha over a few
// colours, under a few modulations, for both source orders (and the plain blend for red first).
bool BlendsAsSdlDoes() {
    constexpr int kW = 256, kH = 3;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    bool same = target && ours;
    auto fill = [](SDL_Surface* s, Uint32 salt) {
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    (static_cast<Uint32>(x) << 24) | ((static_cast<Uint32>(x) * 2654435761u + salt +
                                                       static_cast<Uint32>(y) * 40503u) >>
                                                      8);
    };
    const SDL_Color modulations[] = {
        {255, 255, 255, 255}, {255, 255, 255, 97}, {201, 13, 240, 255}, {37, 180, 90, 200}};
    for (Uint32 format : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888}) {
        SDL_Surface* source =
            same ? SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format) : nullptr;
        same = same && source;
        for (const SDL_Color& m : modulations) {
            const bool plain = m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255;
            if (!same || (plain && format != SDL_PIXELFORMAT_ABGR8888)) continue;
            fill(source, 0x9E3779B9u);
            fill(target, 0x85EBCA6Bu);
            fill(ours, 0x85EBCA6Bu);
            SDL_SetSurfaceColorMod(source, m.r, m.g, m.b);
            SDL_SetSurfaceAlphaMod(source, m.a);
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
            SDL_Rect to{0, 0, kW, kH};
            same = SDL_BlitSurface(source, nullptr, target, &to) == 0;
            const PixelRows from{source->pixels, source->pitch, kW, kH, format},
                onto{ours->pixels, ours->pitch, kW, kH, SDL_PIXELFORMAT_RGB888};
            if (plain)
                Plain(from, {0, 0, kW, kH}, onto, {0, 0}, {0, 0, kW, kH});
            else
                Modulated(from, {0, 0, kW, kH}, m, onto, {0, 0}, {0, 0, kW, kH});
            for (int y = 0; same && y < kH; ++y)
                for (int x = 0; same && x < kW; ++x)
                    same = ((reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                                       y * target->pitch)[x] ^
                             reinterpret_cast<Uint32*>(static_cast<Uint8*>(ours->pixels) +
                                                       y * ours->pitch)[x]) &
                            0x00FFFFFFu) == 0;
        }
        SDL_FreeSurface(source);
    }
    SDL_FreeSurface(target);
    SDL_FreeSurface(ours);
    return same;
}

bool Probed() {
    static const bool same = BlendsAsSdlDoes();
    return same;
}

}  // namespace

bool CanBlendModulated(Uint32 source, Uint32 target) {
    return (source == SDL_PIXELFORMAT_ABGR8888 || source == SDL_PIXELFORMAT_ARGB8888) &&
           target == SDL_PIXELFORMAT_RGB888 && Probed();
}

bool CanBlendPlain(Uint32 source, Uint32 target) {
    return source == SDL_PIXELFORMAT_ABGR8888 && target == SDL_PIXELFORMAT_RGB888 && Probed();
}

void BlendPlainRun(const uint32_t* source, uint32_t* target, int count) {
    PlainRows(reinterpret_cast<const uint8_t*>(source), 0, reinterpret_cast<uint8_t*>(target), 0,
              count, 1);
}

bool BlendModulated(const PixelRows& source, const SDL_Rect& from, SDL_Color color,
                    const PixelRows& target, SDL_Point at, const SDL_Rect& clip) {
    if (!CanBlendModulated(source.format, target.format)) return false;
    Modulated(source, from, color, target, at, clip);
    return true;
}

bool BlendPlain(const PixelRows& source, const SDL_Rect& from, const PixelRows& target,
                SDL_Point at, const SDL_Rect& clip) {
    if (!CanBlendPlain(source.format, target.format)) return false;
    Plain(source, from, target, at, clip);
    return true;
}

}  // namespace frontend
