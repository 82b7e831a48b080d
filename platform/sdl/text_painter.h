#pragma once
// Text labels rendered through SDL_ttf with HarfBuzz shaping. A label is laid out from its
// rich-text runs (rich_text.h): lines stacked at the largest line skip of their runs, runs sharing
// the line's baseline, each line aligned left, centre or right within the block. The block is
// rendered into one texture at the device pixel size it is drawn at, and cached per (font, pixel
// scale, colour, style, alignment, text). Runs holding Devanagari are shaped with the Devanagari
// script so that conjuncts and vowel signs form. A bold run uses the font's "-Bold" sibling file
// when there is one, otherwise synthetic bold.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/widgets.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/texture_cache.h"

namespace frontend {

class TextPainter {
public:
    TextPainter(SDL_Renderer* renderer, const Assets& assets, TextureCache& cache);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // The label's text block rendered with `pixelsPerUnit` device pixels per canvas pixel of font
    // size, in the label's RGB (alpha is left to the draw); null when there is nothing to draw or
    // its font cannot be loaded.
    const TextureCache::Entry* Render(const engine::Text& label, float pixelsPerUnit);

private:
    struct FontSlot {
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };
    TTF_Font* Font(const std::string& path, int pixels, bool bold);
    const std::string* FontBytes(const std::string& path);

    SDL_Renderer* renderer_;
    const Assets& assets_;
    TextureCache& cache_;
    int maxTexture_ = 8192;
    std::unordered_map<std::string, std::string> fontBytes_;  // path -> file contents
    std::unordered_map<std::string, bool> missing_;
    std::unordered_map<std::string, std::string> boldFace_;  // path -> bold file or ""
    std::unordered_map<std::string, FontSlot> fonts_;        // "path|pixels|b" -> open font
    uint64_t useCounter_ = 0;
};

// True when the UTF-8 text holds a character of the Devanagari blocks.
bool HasDevanagari(std::string_view utf8);

}  // namespace frontend
