#pragma once
// Text labels rendered through SDL_ttf with HarfBuzz shaping. A label is laid out from its
// rich-text runs (rich_text.h): lines stacked at the largest line skip of their runs, runs sharing
// the line's baseline, each line aligned left, centre or right within the block. The block is
// rendered into one texture at the device pixel size it is drawn at, and cached per (font, pixel
// scale, colour, style, alignment, wrap width, text). Each run is cut where its characters move
// between the label's font and its fallback font (the characters the first lacks), and every
// piece holding Devanagari is shaped with the Devanagari script so that conjuncts and vowel signs
// form. A wrapped label breaks its lines at spaces, greedily, so that no line is wider than the
// wrap width unless one word alone is. A bold run uses the font's "-Bold" sibling file when there
// is one, otherwise synthetic bold. Each font file is opened once, as one face (with its shaper),
// that serves every pixel size and style: the painter sets the size and style a piece needs just
// before measuring or drawing it. The painter is used from one thread.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <vector>

#include "platform/engine/widgets.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/rich_text.h"
#include "platform/sdl/texture_cache.h"

namespace frontend {

class TextPainter {
public:
    TextPainter(SDL_Renderer* renderer, const Assets& assets, TextureCache& cache);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // The label's text block rendered with `pixelsPerUnit` device pixels per canvas pixel of font
    // size, in the label's RGB (alpha is left to the draw), lines broken to `wrapPixels` when the
    // label wraps and that is above 0; null when there is nothing to draw or its font cannot be
    // loaded.
    const TextureCache::Entry* Render(const engine::Text& label, float pixelsPerUnit,
                                      int wrapPixels = 0);

private:
    // One open font file, and the pixel size and SDL_ttf style it was last set to.
    struct Face {
        TTF_Font* font = nullptr;
        int pixels = 0;
        int style = 0;
        uint64_t lastUse = 0;
    };
    // A stretch of one line drawn with one face at one size in one style.
    struct Piece {
        Face* face = nullptr;
        int pixels = 0;
        int ttfStyle = 0;  // TTF_STYLE_BOLD for synthetic bold, else TTF_STYLE_NORMAL
        std::string text;
        const TextStyle* style = nullptr;
        int width = 0;
        // Its glyphs drawn in its colour (ARGB8888), once its line is laid out; null before, for
        // an empty piece, or when they cannot be drawn.
        std::shared_ptr<SDL_Surface> glyphs;
        bool SameFont(const Piece& o) const {
            return face == o.face && pixels == o.pixels && ttfStyle == o.ttfStyle;
        }
    };
    // The pieces of one run: cut where the font that has the glyph changes; null on a font that
    // cannot be loaded.
    bool SplitByFont(const engine::Text& label, const TextRun& run, float pixelsPerUnit,
                     std::vector<Piece>& out);
    // The line's pieces broken at spaces into lines no wider than `width` pixels, shaped (Shape,
    // no piece's glyphs drawn wider than `widest`).
    static std::vector<std::vector<Piece>> Wrap(std::vector<Piece> line, int width, int widest);
    // One line as laid out: its pieces, and its width, ascent and line skip in pixels.
    struct Metrics {
        std::vector<Piece> pieces;
        int width = 0, ascent = 0, skip = 0;
    };
    // Appends the lines in pieces of one font each, shaped (Shape), broken at spaces into lines no
    // wider than `wrapPixels` when that is positive (widths, ascents and skips left to the caller);
    // false when a font cannot be loaded.
    bool LayOut(const engine::Text& label, const std::vector<TextLine>& lines, float pixelsPerUnit,
                int wrapPixels, std::vector<Metrics>& layout);
    // Draws the piece's glyphs, shaped for its script, and takes its width from them: shaping
    // it once serves both its measure and its drawing (the glyphs' box is as wide as the
    // measure); the measure alone when they cannot be drawn or it is wider than `widest`.
    static void Shape(Piece& piece, int widest);
    // Draws the piece's glyphs onto `block` with their box's top-left corner at (x, top).
    static void DrawPiece(SDL_Surface* block, const Piece& piece, int x, int top);
    // The piece's face set to its size and style, ready to measure or draw it.
    static TTF_Font* Ready(const Piece& piece);
    // The piece's width in pixels, shaped for its script.
    static int MeasureWidth(const Piece& piece);
    // The face of the font file that draws `path` in the weight asked (its "-Bold" sibling for
    // bold where there is one, else the file itself with synthetic bold in `ttfStyle`); null when
    // it cannot be opened.
    Face* FaceFor(const std::string& path, bool bold, int& ttfStyle);
    // Closes the least recently used faces past the bound (none is in use between labels).
    void CloseIdleFaces();
    // The font file opened for reading, or an installed stand-in when a bundled font is gone
    // (reported once); null when neither can be opened.
    SDL_RWops* OpenFontFile(const std::string& path);

    SDL_Renderer* renderer_;
    const Assets& assets_;
    TextureCache& cache_;
    int maxTexture_ = 8192;
    std::unordered_map<std::string, bool> missing_;
    std::unordered_map<std::string, std::string> boldFace_;  // path -> bold file or ""
    std::unordered_map<std::string, Face> faces_;            // font file -> its open face
    uint64_t useCounter_ = 0;
    // The number of a font file's name in the labels' keys; names are few (the game's fonts)
    // and never forgotten.
    int64_t FontId(const std::string& path);
    std::unordered_map<std::string, int64_t> fontIds_;
    // The cache key of the label being rendered, and the fonts of the last key with their ids.
    TextureKey key_;
    std::string keyFont_, keyFallback_;
    int64_t keyFonts_ = -1;
};

// True when the UTF-8 text holds a character of the Devanagari blocks.
bool HasDevanagari(std::string_view utf8);

// A stream reading `file` (taken over: closed with it) through a cache of its last used blocks
// (`blocks` of kStreamBlock bytes): FreeType reads a glyph's outline, metrics and place in the
// font's tables with a seek and a small read each, through SDL's file stream a system call or
// two apiece, and most fall in a few blocks of the file. Reads past half the cache go straight to
// the file. Read only; null (and `file` closed) when the file's size cannot be told.
inline constexpr int kStreamBlock = 4096;
SDL_RWops* BlockCachedStream(SDL_RWops* file, int blocks = 16);

}  // namespace frontend
