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
inline uint32_t BlendPixel(uint32_t p, uint32_t q, SDL_Color m) {
    const uint32_t a = Div255((p >> 24) * m.a), rest = 255 - a;
    const uint32_t r =
        Div255(Div255(((p >> RedShift) & 0xFF) * m.r) * a) + Div255(rest * ((q >> 16) & 0xFF));
    const uint32_t g =
        Div255(Div255(((p >> 8) & 0xFF) * m.g) * a) + Div255(rest * ((q >> 8) & 0xFF));
    const uint32_t b =
        Div255(Div255(((p >> BlueShift) & 0xFF) * m.b) * a) + Div255(rest * (q & 0xFF));
    return (r << 16) | (g << 8) | b;
}

#if defined(__SSE2__)
// Each 16-bit lane divided by 255, rounded down (every lane up to 255 * 255).
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two pixels in 16-bit lanes (blue, green, red, alpha each) blended over two target pixels in
// the same lanes, with the modulation `m` in those lanes: BlendPixel, lane by lane.
inline __m128i BlendLanes(__m128i s, __m128i d, __m128i m) {
    const __m128i modulated = Div255(_mm_mullo_epi16(s, m));
    const __m128i alpha =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(modulated, 0xFF), 0xFF);  // each pixel's alpha
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(Div255(_mm_mullo_epi16(modulated, alpha)),
                         Div255(_mm_mullo_epi16(d, rest)));
}
#endif

// Rows of source pixels blended over RGB888 rows (BlendPixel), four at a time where the
// processor has 128-bit integer lanes; groups of four transparent source pixels are skipped.
template <int RedShift, int BlueShift>
void BlendRows(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch, int w,
               int h, SDL_Color m) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    // The modulation in each pixel's lanes, in the target's order (blue, green, red, alpha).
    const __m128i mod = _mm_setr_epi16(m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a);
#endif
    for (int y = 0; y < h; ++y) {
        const auto* s =
            reinterpret_cast<const uint32_t*>(source + static_cast<ptrdiff_t>(y) * sourcePitch);
        auto* d = reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * targetPitch);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alphaMask), zero)) == 0xFFFF)
                continue;  // four transparent pixels leave the target as it is
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
            if (RedShift == 0) {  // red first in memory: into the target's order
                lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xC6), 0xC6);
                hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xC6), 0xC6);
            }
            lo = BlendLanes(lo, _mm_unpacklo_epi8(q, zero), mod);
            hi = BlendLanes(hi, _mm_unpackhi_epi8(q, zero), mod);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), colourMask));
        }
#endif
        for (; x < w; ++x)
            if (s[x] >> 24) d[x] = BlendPixel<RedShift, BlueShift>(s[x], d[x], m);
    }
}

}  // namespace

bool CanBlendModulated(Uint32 source, Uint32 target) {
    return (source == SDL_PIXELFORMAT_ABGR8888 || source == SDL_PIXELFORMAT_ARGB8888) &&
           target == SDL_PIXELFORMAT_RGB888;
}

bool BlendModulated(const PixelRows& source, const SDL_Rect& from, SDL_Color color,
                    const PixelRows& target, SDL_Point at, const SDL_Rect& clip) {
    if (!CanBlendModulated(source.format, target.format)) return false;
    // The source rectangle within the source, the target moving with its clipped edges.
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
    // Then the placed rectangle within the clip and the target.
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
    if (w <= 0 || h <= 0) return true;
    const auto* s = static_cast<const uint8_t*>(source.pixels) +
                    static_cast<ptrdiff_t>(sy) * source.pitch + static_cast<ptrdiff_t>(sx) * 4;
    auto* d = static_cast<uint8_t*>(target.pixels) + static_cast<ptrdiff_t>(dy) * target.pitch +
              static_cast<ptrdiff_t>(dx) * 4;
    if (source.format == SDL_PIXELFORMAT_ABGR8888)
        BlendRows<0, 16>(s, source.pitch, d, target.pitch, w, h, color);
    else
        BlendRows<16, 0>(s, source.pitch, d, target.pitch, w, h, color);
    return true;
}

}  // namespace frontend
