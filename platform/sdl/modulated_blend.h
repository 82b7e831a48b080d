#pragma once
// Blending pictures over a window's pixels without going through SDL's renderer, pixel for pixel
// as its software renderer blends them, only faster. SDL draws a texture whose colour or alpha is
// modulated with its generic per-pixel blitter, several times the cost of its plain blend, and a
// plain one of red-first pixels (the SVG rasters) with a loop of one pixel at a time; the frame
// difference draws such copies itself: BlendModulated and BlendPlain give exactly the colours
// those blitters give, four pixels at a time, skipping transparent ones. Each is used only once
// a probe has found it to give the very pixels of the SDL the program runs on (SDL is free to
// blend otherwise in another version); otherwise SDL draws.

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
// ABGR8888 or ARGB8888 onto RGB888 (the window surface of the X11 and offscreen drivers), once
// the probe found it gives SDL's pixels.
bool CanBlendModulated(Uint32 source, Uint32 target);
// The same for BlendPlain: ABGR8888 onto RGB888.
bool CanBlendPlain(Uint32 source, Uint32 target);

// Blends the rectangle `from` of `source`, its colour multiplied by `color`'s red, green and
// blue and its alpha by `color`'s alpha, over `target` with its top left at `at`, only inside
// `clip` (and the target's bounds), as SDL_BlitSurface does with that colour and alpha
// modulation and SDL_BLENDMODE_BLEND: the same clipping (of `from` against the source, then of
// the placed rectangle against `clip`) and the same colour in every pixel (the target's fourth
// byte, which holds no colour, is left as it is where the source is transparent). False,
// drawing nothing, when the formats are not ones it handles.
bool BlendModulated(const PixelRows& source, const SDL_Rect& from, SDL_Color color,
                    const PixelRows& target, SDL_Point at, const SDL_Rect& clip);
// The same without modulation, as SDL_BlitSurface does with SDL_BLENDMODE_BLEND alone (whose
// blend of red-first pixels onto RGB888 rounds differently from the modulated one).
bool BlendPlain(const PixelRows& source, const SDL_Rect& from, const PixelRows& target,
                SDL_Point at, const SDL_Rect& clip);

// BlendPlain's arithmetic for one run of `count` red-first pixels over as many RGB888 ones, for
// pixels made where they are drawn (turned art); only where CanBlendPlain says it is SDL's.
void BlendPlainRun(const uint32_t* source, uint32_t* target, int count);

}  // namespace frontend
