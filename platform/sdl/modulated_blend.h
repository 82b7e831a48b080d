#pragma once
// Blending a tinted or fading picture over a window's pixels without going through SDL's
// renderer. SDL's software renderer draws a texture whose colour or alpha is modulated with its
// generic per-pixel blitter, several times the cost of its plain blend; the frame difference
// draws such copies itself with BlendModulated, which gives exactly the pixels that blitter
// gives (every pixel, every colour, alpha and modulation), only faster: transparent pixels are
// skipped and opaque ones copied, and each division by 255 is exact integer arithmetic without
// a division.

#include <SDL2/SDL.h>

#include <cstdint>

namespace frontend {

// 32-bit pixels in memory: `pixels` holds `h` rows of `w` pixels, `pitch` bytes apart.
struct PixelRows {
    void* pixels = nullptr;
    int pitch = 0;
    int w = 0;
    int h = 0;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
};

// Whether BlendModulated draws from pictures of `source` format onto ones of `target` format:
// ABGR8888 or ARGB8888 onto RGB888 (the window surface of the X11 and offscreen drivers).
bool CanBlendModulated(Uint32 source, Uint32 target);

// Blends the rectangle `from` of `source`, its colour multiplied by `color`'s red, green and
// blue and its alpha by `color`'s alpha, over `target` with its top left at `at`, only inside
// `clip` (and the target's bounds), as SDL_BlitSurface does with that colour and alpha
// modulation and SDL_BLENDMODE_BLEND: the same clipping (of `from` against the source, then of
// the placed rectangle against `clip`) and the same colour in every pixel (the target's fourth
// byte, which holds no colour, is left as it is where the source is transparent). False,
// drawing nothing, when the formats are not ones it handles.
bool BlendModulated(const PixelRows& source, const SDL_Rect& from, SDL_Color color,
                    const PixelRows& target, SDL_Point at, const SDL_Rect& clip);

}  // namespace frontend
