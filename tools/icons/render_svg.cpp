// tm_render_svg SVG SIZE PNG: rasterises one SVG picture into a SIZE x SIZE PNG with the same
// SVG reader the game draws with, so the launcher icons at every size come from one drawing.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tm_render_svg SVG SIZE PNG\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "tm_render_svg: bad size '%s'\n", argv[2]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "tm_render_svg: cannot read %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_Surface* picture = IMG_LoadSizedSVG_RW(in, size, size);
    SDL_RWclose(in);
    if (!picture || picture->w != size || picture->h != size) {
        std::fprintf(stderr, "tm_render_svg: cannot draw %s at %d px: %s\n", argv[1], size,
                     IMG_GetError());
        if (picture) SDL_FreeSurface(picture);
        return 1;
    }
    const bool ok = IMG_SavePNG(picture, argv[3]) == 0;
    if (!ok) std::fprintf(stderr, "tm_render_svg: cannot write %s: %s\n", argv[3], IMG_GetError());
    SDL_FreeSurface(picture);
    return ok ? 0 : 1;
}
