#include "platform/sdl/text_painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sdl/rich_text.h"
#include "platform/sdl/system_fonts.h"

namespace frontend {

namespace {

// Font files kept open between labels (a label uses at most four: its font and fallback, each
// maybe in its bold sibling).
constexpr size_t kMaxOpenFaces = 8;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

// Draws `src` over `dst` (both ARGB8888, straight alpha) at (x, y) with the "over" operator, so
// that glyphs landing on transparent pixels keep their own colour and overlaps blend.
void BlendOver(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    for (int sy = 0; sy < src->h; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= dst->h) continue;
        auto* srow = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                     sy * src->pitch);
        auto* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int sx = 0; sx < src->w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            Uint32 s = srow[sx];
            Uint32 sa = s >> 24;
            if (sa == 0) continue;
            Uint32 d = drow[dx];
            Uint32 da = d >> 24;
            if (sa == 255 || da == 0) {
                drow[dx] = s;
                continue;
            }
            float fs = sa / 255.f, fd = da / 255.f * (1 - fs), fa = fs + fd;
            auto mix = [&](int shift) {
                float c = (((s >> shift) & 0xFF) * fs + ((d >> shift) & 0xFF) * fd) / fa;
                return static_cast<Uint32>(std::lround(c)) << shift;
            };
            drow[dx] =
                (static_cast<Uint32>(std::lround(fa * 255)) << 24) | mix(16) | mix(8) | mix(0);
        }
    }
}

}  // namespace

namespace {

// The code point that starts at byte `i`, leniently (a cut sequence reads as its lead byte), and
// its length in bytes.
uint32_t CodePointAt(std::string_view s, size_t i, size_t& len) {
    auto b = static_cast<unsigned char>(s[i]);
    len = 1;
    if (b >= 0xF0 && i + 3 < s.size()) {
        len = 4;
        return ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
               (s[i + 3] & 0x3Fu);
    }
    if (b >= 0xE0 && i + 2 < s.size()) {
        len = 3;
        return ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
    }
    if (b >= 0xC0 && i + 1 < s.size()) {
        len = 2;
        return ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
    }
    return b;
}

}  // namespace

namespace {

// What a block-cached stream holds: the file, its size, the read position and the blocks.
struct BlockCache {
    struct Block {
        Sint64 index = -1;  // which block of the file; -1 for none yet
        size_t length = 0;  // bytes of it in the file (the last block may be short)
        uint64_t lastUse = 0;
        std::vector<unsigned char> bytes;
    };
    SDL_RWops* file;
    Sint64 size;
    Sint64 at = 0;
    uint64_t uses = 0;
    std::vector<Block> blocks;

    // The block holding byte `index * kStreamBlock`, read from the file into the least recently
    // used one when it is not held; null when the file cannot be read there.
    const Block* Get(Sint64 index) {
        Block* oldest = &blocks.front();
        for (Block& b : blocks) {
            if (b.index == index) {
                b.lastUse = ++uses;
                return &b;
            }
            if (b.lastUse < oldest->lastUse) oldest = &b;
        }
        oldest->index = -1;
        oldest->bytes.resize(kStreamBlock);
        if (SDL_RWseek(file, index * kStreamBlock, RW_SEEK_SET) < 0) return nullptr;
        oldest->length = SDL_RWread(file, oldest->bytes.data(), 1, kStreamBlock);
        oldest->index = index;
        oldest->lastUse = ++uses;
        return oldest;
    }
};

BlockCache& CacheOf(SDL_RWops* rw) { return *static_cast<BlockCache*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL CachedSize(SDL_RWops* rw) { return CacheOf(rw).size; }

Sint64 SDLCALL CachedSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    BlockCache& c = CacheOf(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? c.at : c.size;
    if (whence != RW_SEEK_SET && whence != RW_SEEK_CUR && whence != RW_SEEK_END)
        return SDL_SetError("unknown seek origin");
    if (offset < -base || offset > c.size - base) return SDL_SetError("seek outside the file");
    return c.at = base + offset;
}

size_t SDLCALL CachedRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    BlockCache& c = CacheOf(rw);
    if (size == 0 || count == 0) return 0;
    const Sint64 left = c.size - c.at;
    size_t wanted = count > static_cast<size_t>(left) / size
                        ? static_cast<size_t>(left) / size * size
                        : size * count;
    auto* to = static_cast<unsigned char*>(out);
    size_t done = 0;
    if (wanted > c.blocks.size() * kStreamBlock / 2) {  // a whole table: straight from the file
        if (SDL_RWseek(c.file, c.at, RW_SEEK_SET) >= 0) done = SDL_RWread(c.file, to, 1, wanted);
    } else {
        while (done < wanted) {
            const Sint64 index = (c.at + static_cast<Sint64>(done)) / kStreamBlock;
            const BlockCache::Block* b = c.Get(index);
            const size_t from =
                static_cast<size_t>(c.at + static_cast<Sint64>(done) - index * kStreamBlock);
            if (!b || b->length <= from) break;
            const size_t n = std::min(wanted - done, b->length - from);
            std::memcpy(to + done, b->bytes.data() + from, n);
            done += n;
        }
    }
    c.at += static_cast<Sint64>(done);
    return done / size;
}

size_t SDLCALL CachedWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("the stream is read only");
    return 0;
}

int SDLCALL CachedClose(SDL_RWops* rw) {
    BlockCache* c = &CacheOf(rw);
    const int closed = SDL_RWclose(c->file);
    delete c;
    SDL_FreeRW(rw);
    return closed;
}

}  // namespace

SDL_RWops* BlockCachedStream(SDL_RWops* file, int blocks) {
    if (!file) return nullptr;
    const Sint64 size = SDL_RWsize(file);
    SDL_RWops* rw = size >= 0 ? SDL_AllocRW() : nullptr;
    if (!rw) {
        SDL_RWclose(file);
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = CachedSize;
    rw->seek = CachedSeek;
    rw->read = CachedRead;
    rw->write = CachedWrite;
    rw->close = CachedClose;
    auto* cache = new BlockCache{file, size, 0, 0, {}};
    cache->blocks.resize(static_cast<size_t>(std::max(1, blocks)));
    rw->hidden.unknown.data1 = cache;
    return rw;
}

bool HasDevanagari(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        uint32_t cp = CodePointAt(s, i, len);
        if ((cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF) ||
            (cp >= 0x1CD0 && cp <= 0x1CFF))
            return true;
        i += len;
    }
    return false;
}

TextPainter::TextPainter(SDL_Renderer* renderer, const Assets& assets, TextureCache& cache)
    : renderer_(renderer), assets_(assets), cache_(cache) {
    maxTexture_ = MaxTextureSide(renderer_);
}

int64_t TextPainter::FontId(const std::string& path) {
    return fontIds_.try_emplace(path, static_cast<int64_t>(fontIds_.size())).first->second;
}

TextPainter::~TextPainter() {
    for (auto& [file, face] : faces_) TTF_CloseFont(face.font);
}

SDL_RWops* TextPainter::OpenFontFile(const std::string& path) {
    if (missing_.count(path)) return nullptr;
    if (SDL_RWops* rw = assets_.Open(path)) return rw;
    // A bundled font that is gone is drawn with an installed one rather than left blank.
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string system = SystemFontFile(lower.find("devanagari") != std::string::npos);
    SDL_RWops* rw = system.empty() ? nullptr : assets_.Open(system);
    if (!rw) {
        missing_[path] = true;
        Assets::ReportOnce(path, "missing font file " + assets_.Resolve(path) +
                                     ", and the system offers no stand-in");
        return nullptr;
    }
    Assets::ReportOnce(path, "missing font file " + assets_.Resolve(path) +
                                 "; drawing with the system font " + system);
    return rw;
}

TextPainter::Face* TextPainter::FaceFor(const std::string& path, bool bold, int& ttfStyle) {
    std::string file = path;
    ttfStyle = TTF_STYLE_NORMAL;
    if (bold) {
        auto it = boldFace_.find(path);
        if (it == boldFace_.end()) {
            std::string sibling;
            if (size_t at = path.rfind("-Regular."); at != std::string::npos) {
                sibling = path;
                sibling.replace(at, 9, "-Bold.");
                if (!assets_.Exists(sibling)) sibling.clear();
            }
            it = boldFace_.emplace(path, sibling).first;
        }
        if (!it->second.empty())
            file = it->second;
        else
            ttfStyle = TTF_STYLE_BOLD;
    }
    if (auto it = faces_.find(file); it != faces_.end()) {
        it->second.lastUse = ++useCounter_;
        return &it->second;
    }
    // The face reads the file as it needs its tables and glyphs (the file stays open with it),
    // rather than holding a copy of the whole file: through a cache of the blocks it read last,
    // 64 KiB, as a glyph's reads fall in a few of them.
    SDL_RWops* rw = BlockCachedStream(OpenFontFile(file));
    if (!rw) return nullptr;
    // Opened at the size of its first use; Ready sets every later one.
    constexpr int kFirstPixels = 16;
    TTF_Font* font = TTF_OpenFontRW(rw, 1, kFirstPixels);
    if (!font) {
        Assets::ReportOnce(file, std::string("cannot open font: ") + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    return &(faces_[file] = {font, kFirstPixels, TTF_STYLE_NORMAL, ++useCounter_});
}

void TextPainter::CloseIdleFaces() {
    while (faces_.size() > kMaxOpenFaces) {
        auto oldest = std::min_element(faces_.begin(), faces_.end(), [](auto& a, auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        TTF_CloseFont(oldest->second.font);
        faces_.erase(oldest);
    }
}

TTF_Font* TextPainter::Ready(const Piece& piece) {
    Face& face = *piece.face;
    // Each change empties SDL_ttf's glyph cache of the face, so only a real change is made.
    if (face.pixels != piece.pixels && TTF_SetFontSize(face.font, piece.pixels) == 0)
        face.pixels = piece.pixels;
    if (face.style != piece.ttfStyle) {
        TTF_SetFontStyle(face.font, piece.ttfStyle);
        face.style = piece.ttfStyle;
    }
    return face.font;
}

int TextPainter::MeasureWidth(const Piece& piece) {
    if (piece.text.empty()) return 0;
    TTF_Font* font = Ready(piece);
    TTF_SetFontScriptName(font, HasDevanagari(piece.text) ? "Deva" : "Latn");
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, piece.text.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool TextPainter::SplitByFont(const engine::Text& label, const TextRun& run, float pixelsPerUnit,
                              std::vector<Piece>& out) {
    int pixels = std::max(1, static_cast<int>(std::lround(run.style.size * pixelsPerUnit)));
    int mainStyle = 0, fallbackStyle = 0;
    Face* main = FaceFor(label.font, run.style.bold, mainStyle);
    if (!main) return false;
    Face* fallback = label.fallbackFont.empty()
                         ? nullptr
                         : FaceFor(label.fallbackFont, run.style.bold, fallbackStyle);
    Piece piece{main, pixels, mainStyle, "", &run.style, 0};
    for (size_t i = 0; i < run.text.size();) {
        size_t len = 1;
        uint32_t cp = CodePointAt(run.text, i, len);
        bool useFallback = fallback && !TTF_GlyphIsProvided32(main->font, cp) &&
                           TTF_GlyphIsProvided32(fallback->font, cp);
        Face* face = useFallback ? fallback : main;
        if (face != piece.face && !piece.text.empty()) {
            out.push_back(piece);
            piece.text.clear();
        }
        piece.face = face;
        piece.ttfStyle = useFallback ? fallbackStyle : mainStyle;
        piece.text.append(run.text, i, len);
        i += len;
    }
    out.push_back(piece);  // an empty run too: it carries the line's height
    return true;
}

std::vector<std::vector<TextPainter::Piece>> TextPainter::Wrap(std::vector<Piece> line, int width,
                                                               int widest) {
    // Cut the pieces at spaces: words are the stretches between, a space belongs to no word.
    struct Atom {
        Piece piece;
        bool space;
    };
    std::vector<Atom> atoms;
    for (const Piece& p : line) {
        for (size_t start = 0; start < p.text.size();) {
            bool space = p.text[start] == ' ';
            size_t end = start;
            while (end < p.text.size() && (p.text[end] == ' ') == space) ++end;
            Piece part = p;
            part.text = p.text.substr(start, end - start);
            part.width = MeasureWidth(part);
            atoms.push_back({std::move(part), space});
            start = end;
        }
    }
    if (atoms.empty()) return {std::move(line)};

    std::vector<std::vector<Piece>> lines(1);
    std::vector<Piece> spaces;  // the spaces before the next word
    int lineWidth = 0, spacesWidth = 0;
    for (size_t i = 0; i < atoms.size();) {
        if (atoms[i].space) {
            spaces.push_back(atoms[i].piece);
            spacesWidth += atoms[i++].piece.width;
            continue;
        }
        size_t end = i;
        int wordWidth = 0;
        while (end < atoms.size() && !atoms[end].space) wordWidth += atoms[end++].piece.width;
        if (!lines.back().empty() && lineWidth + spacesWidth + wordWidth > width) {
            lines.emplace_back();  // the spaces at the break are dropped
            lineWidth = 0;
        } else {
            lines.back().insert(lines.back().end(), spaces.begin(), spaces.end());
            lineWidth += spacesWidth;
        }
        spaces.clear();
        spacesWidth = 0;
        for (; i < end; ++i) lines.back().push_back(atoms[i].piece);
        lineWidth += wordWidth;
    }
    // A line of spaces only keeps its height, as it has unwrapped.
    if (lines.back().empty()) {
        Piece empty = line.front();
        empty.text.clear();
        empty.width = 0;
        lines.back().push_back(std::move(empty));
    }
    // Pieces of one font and style that ended up side by side are shaped together again.
    for (auto& pieces : lines) {
        std::vector<Piece> merged;
        for (Piece& p : pieces) {
            if (!merged.empty() && merged.back().SameFont(p) && merged.back().style == p.style)
                merged.back().text += p.text;
            else
                merged.push_back(std::move(p));
        }
        for (Piece& p : merged) Shape(p, widest);
        pieces = std::move(merged);
    }
    return lines;
}

bool TextPainter::LayOut(const engine::Text& label, const std::vector<TextLine>& lines,
                         float pixelsPerUnit, int wrapPixels, std::vector<Metrics>& layout) {
    for (const TextLine& line : lines) {
        std::vector<Piece> pieces;
        for (const TextRun& run : line.runs) {
            if (!SplitByFont(label, run, pixelsPerUnit, pieces)) return false;
        }
        if (wrapPixels > 0) {
            for (auto& wrapped : Wrap(std::move(pieces), wrapPixels, maxTexture_))
                layout.push_back({std::move(wrapped)});
        } else {
            for (Piece& p : pieces) Shape(p, maxTexture_);
            layout.push_back({std::move(pieces)});
        }
    }
    return true;
}

void TextPainter::Shape(Piece& p, int widest) {
    p.glyphs.reset();
    p.width = 0;
    if (p.text.empty()) return;
    // A text that could pass the widest block (a glyph is rarely over two of its pixel size
    // wide) is measured first, so that no surface wider than the block may be is made.
    const double mostPixels = 4.0 * static_cast<double>(p.text.size()) * p.pixels;
    if (mostPixels > widest && (p.width = MeasureWidth(p)) > widest) return;
    const engine::Color& c = p.style->color;
    SDL_Color color{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    TTF_Font* font = Ready(p);
    TTF_SetFontScriptName(font, HasDevanagari(p.text) ? "Deva" : "Latn");
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, p.text.c_str(), color);
    if (glyphs && glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyphs);
        glyphs = converted;
    }
    if (!glyphs) {
        p.width = MeasureWidth(p);
        return;
    }
    p.width = glyphs->w;
    p.glyphs.reset(glyphs, SDL_FreeSurface);
}

void TextPainter::DrawPiece(SDL_Surface* block, const Piece& p, int x, int top) {
    SDL_Surface* glyphs = p.glyphs.get();
    if (!glyphs) return;
    SDL_LockSurface(glyphs);
    BlendOver(block, glyphs, x, top);
    SDL_UnlockSurface(glyphs);
}

const TextureCache::Entry* TextPainter::Render(const engine::Text& label, float pixelsPerUnit,
                                               int wrapPixels) {
    if (label.text.empty() || label.font.empty() || !(pixelsPerUnit > 0)) return nullptr;
    const bool wrap = label.wrap && wrapPixels > 0;
    // The key is filled in a key kept from call to call: a label drawn every frame costs no
    // allocation and no formatting to be found. The scale and size are in the steps their
    // fixed notation with 4 and 6 places has.
    if (label.font != keyFont_ || label.fallbackFont != keyFallback_) {
        keyFont_ = label.font;
        keyFallback_ = label.fallbackFont;
        keyFonts_ = (FontId(label.font) << 32) | FontId(label.fallbackFont);
    }
    TextureKey& key = key_;
    key.kind = TextureKey::Kind::Label;
    const uint32_t rgb = (static_cast<uint32_t>(Channel(label.color.r)) << 16) |
                         (static_cast<uint32_t>(Channel(label.color.g)) << 8) |
                         Channel(label.color.b);
    key.numbers = {
        keyFonts_,
        FixedStep(pixelsPerUnit, 4),
        FixedStep(label.fontSize, 6),
        (static_cast<int64_t>(rgb) << 8) | (label.bold ? 1 : 0) | (label.richText ? 2 : 0),
        static_cast<int64_t>(label.align),
        wrap ? wrapPixels : 0};
    key.text = label.text;
    if (auto* e = cache_.Find(key)) return e;

    TextStyle base{{label.color.r, label.color.g, label.color.b, 1}, label.fontSize, label.bold};
    std::vector<TextLine> lines = ParseRichText(label.text, base, label.richText);
    CloseIdleFaces();

    std::vector<Metrics> layout;
    if (!LayOut(label, lines, pixelsPerUnit, wrap ? wrapPixels : 0, layout)) return nullptr;
    int blockWidth = 0, blockHeight = 0;
    for (Metrics& m : layout) {
        for (const Piece& p : m.pieces) {
            TTF_Font* font = Ready(p);
            m.width += p.width;
            m.ascent = std::max(m.ascent, TTF_FontAscent(font));
            m.skip = std::max({m.skip, TTF_FontLineSkip(font), TTF_FontHeight(font)});
        }
        blockWidth = std::max(blockWidth, m.width);
        blockHeight += m.skip;
    }
    if (blockWidth <= 0 || blockHeight <= 0) return nullptr;
    if (blockWidth > maxTexture_ || blockHeight > maxTexture_) {
        Assets::ReportOnce(label.font,
                           "a text of " + std::to_string(label.text.size()) +
                               " bytes is too large to render (" + std::to_string(blockWidth) +
                               " x " + std::to_string(blockHeight) + " pixels)",
                           label.text);
        return nullptr;
    }

    SDL_Surface* block =
        SDL_CreateRGBSurfaceWithFormat(0, blockWidth, blockHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) return nullptr;
    int y = 0;
    for (const Metrics& m : layout) {
        int x = label.align == engine::TextAlign::Left    ? 0
                : label.align == engine::TextAlign::Right ? blockWidth - m.width
                                                          : (blockWidth - m.width) / 2;
        for (const Piece& p : m.pieces) {
            if (p.width > 0) DrawPiece(block, p, x, y + m.ascent - TTF_FontAscent(Ready(p)));
            x += p.width;
        }
        y += m.skip;
    }
    SDL_Texture* texture = UploadSurface(renderer_, block, false);
    if (!texture) return nullptr;
    return cache_.Insert(key, texture);
}

}  // namespace frontend
