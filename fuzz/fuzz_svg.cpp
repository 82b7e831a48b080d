// Fuzzes the SVG parser and rasteriser as the game calls them on art files: any bytes parse or
// are refused, without a crash, a read past them or a leak; a parse rasterises at a small size
// whole and in bands into a raster of the size asked, or is refused (a raster past the bounds).

#include <SDL2/SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/sdl/svg_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = frontend::SvgDocument::Parse(text);
    if (!document) return 0;
    if (!(document->width() > 0) || !(document->height() > 0)) __builtin_trap();
    // A small raster, so that a run spends its time in the parser and the edges, not in pixels.
    SDL_Surface* whole = document->Rasterize(48, 48);
    SDL_Surface* banded = document->RasterizeInBands(40, 3);
    // The box's side, or one more where the scale's float rounding lands just past it (as
    // SDL_image sized its rasters).
    if (whole && (whole->w > 49 || whole->h > 49 || whole->w < 1 || whole->h < 1)) __builtin_trap();
    if (banded &&
        banded->w != static_cast<int>(std::ceil(document->width() * (40.0f / document->width()))))
        __builtin_trap();
    SDL_FreeSurface(whole);
    SDL_FreeSurface(banded);
    return 0;
}
