/* The SVG parser and rasteriser (third_party/nanosvg), compiled once for the whole program, and
 * the two calls platform/sdl/svg_document.cpp makes of them. As SDL_image builds the same files,
 * every allocation goes through SDL's allocator (so SDL counts it and a replaced allocator sees
 * it). The parser and the rasteriser go on after an allocation fails as if it had not (writing
 * through the null pointer), so a failure inside either call leaves it at once by a long jump
 * back to the call, which then frees what the call holds and reports the failure. */

#include <math.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <SDL2/SDL.h>

/* Where a failed allocation of this thread's current parse or raster jumps to; null outside. */
static _Thread_local jmp_buf* tm_svg_escape;

static void tm_svg_out_of_memory(void) {
    if (tm_svg_escape) longjmp(*tm_svg_escape, 1);
}

static void* tm_svg_malloc(size_t size) {
    void* p = SDL_malloc(size);
    if (!p) tm_svg_out_of_memory();
    return p;
}

static void* tm_svg_realloc(void* old, size_t size) {
    void* p = SDL_realloc(old, size);
    if (!p && size > 0) tm_svg_out_of_memory();
    return p;
}

/* The rasteriser turns these roundings into ints (edge positions and steps in fixed point,
 * numbers of segments) and the parser into colour channels; a hostile document's numbers could
 * lie outside what an int or a channel holds. Within the bounds the document class keeps
 * (coordinates of a raster within 2^20 pixels, so 2^30 in fixed point), the results are kept
 * within 2^28 and a channel within 0..255, not-a-number as 0; no document that draws is
 * changed. */
static float tm_svg_bounded(float v, float bound) {
    if (!(v == v)) return 0.0f;
    return v < -bound ? -bound : (v > bound ? bound : v);
}
static float tm_svg_floorf(float v) { return tm_svg_bounded(floorf(v), 268435456.0f); }
static float tm_svg_ceilf(float v) { return tm_svg_bounded(ceilf(v), 268435456.0f); }
static float tm_svg_channel(float v) {
    v = tm_svg_bounded(roundf(v), 255.0f);
    return v < 0 ? 0 : v;
}

/* An arc's number of segments is made from the absolute angle, which is not a number only when
 * the arc's own numbers were not finite (such a parse is refused afterwards): one segment then. */
static float tm_svg_fabsf(float v) { return v == v ? fabsf(v) : 0.0f; }

#define fabsf(v) tm_svg_fabsf(v)
#define floorf(v) tm_svg_floorf(v)
#define ceilf(v) tm_svg_ceilf(v)
#define roundf(v) tm_svg_channel(v)
#define malloc tm_svg_malloc
#define realloc tm_svg_realloc
#define free SDL_free

#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"

/* nsvgParse(input, "px", 96), as SDL_image calls it; null, with *out_of_memory set when memory
 * ran out (a few blocks of the part parsed may then stay allocated). */
NSVGimage* tm_svg_parse(char* input, int* out_of_memory) {
    jmp_buf escape;
    NSVGparser* volatile parser = NULL;
    NSVGimage* image;
    *out_of_memory = 0;
    parser = nsvg__createParser(); /* frees what it made when it fails */
    if (!parser) {
        *out_of_memory = 1;
        return NULL;
    }
    if (setjmp(escape)) {
        tm_svg_escape = NULL;
        nsvg__deleteParser(parser);
        *out_of_memory = 1;
        return NULL;
    }
    tm_svg_escape = &escape;
    parser->dpi = 96.0f;
    nsvg__parseXML(input, nsvg__startElement, nsvg__endElement, nsvg__content, parser);
    nsvg__scaleToViewbox(parser, "px");
    tm_svg_escape = NULL;
    image = parser->image;
    parser->image = NULL;
    nsvg__deleteParser(parser);
    return image;
}

/* nsvgRasterize with the rasteriser *r (made when null); 0 when drawn, -1 when memory ran out,
 * the rasteriser then deleted and *r null (its lists may no longer match their sizes). */
int tm_svg_rasterize(NSVGrasterizer** r, NSVGimage* image, float tx, float ty, float scale,
                     unsigned char* dst, int w, int h, int stride) {
    jmp_buf escape;
    if (!*r) *r = nsvgCreateRasterizer(); /* null when it cannot be made */
    if (!*r) return -1;
    if (setjmp(escape)) {
        tm_svg_escape = NULL;
        nsvgDeleteRasterizer(*r);
        *r = NULL;
        return -1;
    }
    tm_svg_escape = &escape;
    nsvgRasterize(*r, image, tx, ty, scale, dst, w, h, stride);
    tm_svg_escape = NULL;
    return 0;
}
