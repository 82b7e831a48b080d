// tm_render_svg SVG SIZE PNG [INSET BACKGROUND]: rasterises one SVG picture into a SIZE x SIZE
// PNG with the same SVG reader the game draws with, so the launcher and web icons at every size
// come from one drawing. With INSET (a percentage, 0 to 40) and BACKGROUND (RRGGBB) the picture
// is drawn smaller by INSET percent of SIZE on every side, over a square filled with that colour:
// the full-bleed form that phone launchers cut into their own shapes.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The number in text when all of it is a decimal integer in [low, high]; else -1.
int ParseInt(const char* text, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return -1;
    return static_cast<int>(value);
}

// Reads RRGGBB into colour; false when text is not six hex digits.
bool ParseColour(const char* text, SDL_Color& colour) {
    if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6) return false;
    const unsigned long value = std::strtoul(text, nullptr, 16);
    colour = {static_cast<Uint8>(value >> 16), static_cast<Uint8>(value >> 8),
              static_cast<Uint8>(value), 255};
    return true;
}

// The picture of the SVG at picture x picture pixels, or null with a message on stderr.
SDL_Surface* Draw(const char* svg, int picture) {
    SDL_RWops* in = SDL_RWFromFile(svg, "rb");
    if (!in) {
        std::fprintf(stderr, "tm_render_svg: cannot read %s: %s\n", svg, SDL_GetError());
        return nullptr;
    }
    SDL_Surface* drawn = IMG_LoadSizedSVG_RW(in, picture, picture);
    SDL_RWclose(in);
    if (!drawn || drawn->w != picture || drawn->h != picture) {
        std::fprintf(stderr, "tm_render_svg: cannot draw %s at %d px: %s\n", svg, picture,
                     IMG_GetError());
        if (drawn) SDL_FreeSurface(drawn);
        return nullptr;
    }
    return drawn;
}

// The picture drawn inset on a filled square, or null with a message on stderr.
SDL_Surface* OnBackground(SDL_Surface* picture, int size, SDL_Color background) {
    SDL_Surface* square = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!square) {
        std::fprintf(stderr, "tm_render_svg: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_FillRect(square, nullptr,
                 SDL_MapRGBA(square->format, background.r, background.g, background.b, 255));
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
    SDL_Rect at{(size - picture->w) / 2, (size - picture->h) / 2, picture->w, picture->h};
    if (SDL_BlitSurface(picture, nullptr, square, &at) != 0) {
        std::fprintf(stderr, "tm_render_svg: %s\n", SDL_GetError());
        SDL_FreeSurface(square);
        return nullptr;
    }
    return square;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: tm_render_svg SVG SIZE PNG [INSET BACKGROUND]\n");
        return 2;
    }
    const int size = ParseInt(argv[2], 1, 4096);
    if (size < 0) {
        std::fprintf(stderr, "tm_render_svg: bad size '%s'\n", argv[2]);
        return 2;
    }
    int inset = 0;
    SDL_Color background{};
    if (argc == 6) {
        inset = ParseInt(argv[4], 0, 40);
        if (inset < 0) {
            std::fprintf(stderr, "tm_render_svg: bad inset '%s' (0 to 40)\n", argv[4]);
            return 2;
        }
        if (!ParseColour(argv[5], background)) {
            std::fprintf(stderr, "tm_render_svg: bad colour '%s' (RRGGBB)\n", argv[5]);
            return 2;
        }
    }
    const int picture = argc == 6 ? size - 2 * (size * inset / 100) : size;
    SDL_Surface* drawn = Draw(argv[1], picture);
    if (!drawn) return 1;
    if (argc == 6) {
        SDL_Surface* square = OnBackground(drawn, size, background);
        SDL_FreeSurface(drawn);
        if (!square) return 1;
        drawn = square;
    }
    const bool ok = IMG_SavePNG(drawn, argv[3]) == 0;
    if (!ok) std::fprintf(stderr, "tm_render_svg: cannot write %s: %s\n", argv[3], IMG_GetError());
    SDL_FreeSurface(drawn);
    return ok ? 0 : 1;
}
