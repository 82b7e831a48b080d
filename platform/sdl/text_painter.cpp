#include "platform/sdl/text_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/sdl/rich_text.h"

namespace frontend {

namespace {

constexpr size_t kMaxOpenFonts = 48;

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

std::string HexColor(const engine::Color& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", Channel(c.r), Channel(c.g), Channel(c.b));
    return buf;
}

}  // namespace

bool HasDevanagari(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = b;
        size_t len = 1;
        if (b >= 0xF0 && i + 3 < s.size()) {
            cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                 (s[i + 3] & 0x3Fu);
            len = 4;
        } else if (b >= 0xE0 && i + 2 < s.size()) {
            cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if (b >= 0xC0 && i + 1 < s.size()) {
            cp = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        }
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

TextPainter::~TextPainter() {
    for (auto& [key, slot] : fonts_) TTF_CloseFont(slot.font);
}

const std::string* TextPainter::FontBytes(const std::string& path) {
    if (auto it = fontBytes_.find(path); it != fontBytes_.end()) return &it->second;
    if (missing_.count(path)) return nullptr;
    std::string bytes;
    if (!assets_.Read(path, bytes)) {
        missing_[path] = true;
        Assets::ReportOnce(path, "missing font file " + assets_.Resolve(path));
        return nullptr;
    }
    return &fontBytes_.emplace(path, std::move(bytes)).first->second;
}

TTF_Font* TextPainter::Font(const std::string& path, int pixels, bool bold) {
    std::string file = path;
    bool synthetic = false;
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
            synthetic = true;
    }
    std::string key = file + "|" + std::to_string(pixels) + (synthetic ? "|b" : "|");
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = ++useCounter_;
        return it->second.font;
    }
    const std::string* bytes = FontBytes(file);
    if (!bytes) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixels) : nullptr;
    if (!font) {
        Assets::ReportOnce(file, std::string("cannot open font: ") + TTF_GetError());
        return nullptr;
    }
    if (synthetic) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    if (fonts_.size() >= kMaxOpenFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](auto& a, auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    fonts_[key] = {font, ++useCounter_};
    return font;
}

const TextureCache::Entry* TextPainter::Render(const engine::Text& label, float pixelsPerUnit) {
    if (label.text.empty() || label.font.empty() || !(pixelsPerUnit > 0)) return nullptr;
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.4f", pixelsPerUnit);
    std::string key = "text|" + label.font + "|" + scale + "|" + std::to_string(label.fontSize) +
                      "|" + HexColor(label.color) + (label.bold ? "|b" : "|") +
                      std::to_string(static_cast<int>(label.align)) +
                      (label.richText ? "r|" : "|") + label.text;
    if (auto* e = cache_.Find(key)) return e;

    TextStyle base{{label.color.r, label.color.g, label.color.b, 1}, label.fontSize, label.bold};
    std::vector<TextLine> lines = ParseRichText(label.text, base, label.richText);

    struct Placed {
        TTF_Font* font;
        const TextRun* run;
        int width;
    };
    struct Metrics {
        std::vector<Placed> runs;
        int width = 0, ascent = 0, skip = 0;
    };
    std::vector<Metrics> layout(lines.size());
    int blockWidth = 0, blockHeight = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        Metrics& m = layout[l];
        for (const TextRun& run : lines[l].runs) {
            int pixels = std::max(1, static_cast<int>(std::lround(run.style.size * pixelsPerUnit)));
            TTF_Font* font = Font(label.font, pixels, run.style.bold);
            if (!font) return nullptr;
            int w = 0, h = 0;
            if (!run.text.empty()) {
                TTF_SetFontScriptName(font, HasDevanagari(run.text) ? "Deva" : "Latn");
                if (TTF_SizeUTF8(font, run.text.c_str(), &w, &h) != 0) w = 0;
            }
            m.runs.push_back({font, &run, w});
            m.width += w;
            m.ascent = std::max(m.ascent, TTF_FontAscent(font));
            m.skip = std::max({m.skip, TTF_FontLineSkip(font), TTF_FontHeight(font)});
        }
        blockWidth = std::max(blockWidth, m.width);
        blockHeight += m.skip;
    }
    if (blockWidth <= 0 || blockHeight <= 0) return nullptr;
    if (blockWidth > maxTexture_ || blockHeight > maxTexture_) {
        Assets::ReportOnce(label.font + "|" + label.text, "text too large to render");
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
        for (const Placed& p : m.runs) {
            if (p.width > 0) {
                const engine::Color& c = p.run->style.color;
                SDL_Color color{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
                TTF_SetFontScriptName(p.font, HasDevanagari(p.run->text) ? "Deva" : "Latn");
                SDL_Surface* glyphs = TTF_RenderUTF8_Blended(p.font, p.run->text.c_str(), color);
                if (glyphs && glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
                    SDL_Surface* converted =
                        SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
                    SDL_FreeSurface(glyphs);
                    glyphs = converted;
                }
                if (glyphs) {
                    SDL_LockSurface(glyphs);
                    BlendOver(block, glyphs, x, y + m.ascent - TTF_FontAscent(p.font));
                    SDL_UnlockSurface(glyphs);
                    SDL_FreeSurface(glyphs);
                }
            }
            x += p.width;
        }
        y += m.skip;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, block);
    SDL_FreeSurface(block);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return cache_.Insert(key, texture);
}

}  // namespace frontend
