// The text painter opens each font file once and sets the size and style a label needs before
// measuring or drawing it. A label must come out with the very pixels it has when drawn by a
// painter that has drawn nothing else, whatever sizes, weights and scripts the shared faces served
// before it.

#include "platform/sdl/text_painter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/widgets.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/texture_cache.h"

namespace {

const char* const kLatin = "fonts/Quicksand-Medium.ttf";
const char* const kHindi = "fonts/NotoSansDevanagari-Regular.ttf";

struct Case {
    const char* name;
    const char* font;
    const char* fallback;
    const char* text;
    float size;
    bool bold;
    bool rich;
    int wrap;  // wrap width in device pixels, 0 for none
};

// Sizes, synthetic bold, both scripts, one label in two fonts, sizes mixed in one line, wrapping.
const Case kCases[] = {
    {"latin", kLatin, "", "Loading...", 64, false, false, 0},
    {"latin large", kLatin, "", "M", 92, false, false, 0},
    {"latin bold", kLatin, "", "Challenge", 50, true, false, 0},
    {"hindi", kHindi, "", "भाषा चुनें", 60, false, false, 0},
    {"hindi bold", kHindi, "", "क्षत्रिय", 40, true, false, 0},
    {"fallback", kLatin, kHindi, "जानकारी: information; knowledge", 40, false, false, 0},
    {"sizes in one line", kLatin, kHindi,
     "<size=30>small</size> शब्द <b>bold</b> <size=80>big</size>", 50, false, true, 0},
    {"wrapped", kLatin, kHindi, "a unit of language that शब्द native speakers can identify", 44,
     false, false, 160},
};

class TextPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        target = SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
        TTF_Quit();
    }

    static std::unique_ptr<engine::Text> Label(const Case& c) {
        auto made = std::make_unique<engine::Text>();
        engine::Text& label = *made;
        label.text = c.text;
        label.font = c.font;
        label.fallbackFont = c.fallback;
        label.fontSize = c.size;
        label.bold = c.bold;
        label.richText = c.rich;
        label.wrap = c.wrap > 0;
        label.color = {0.23f, 0.18f, 0.29f, 1};
        return made;
    }

    // The entry's pixels as the texture holds them (copied without blending), row after row,
    // after its width and height.
    std::vector<uint32_t> Pixels(const frontend::TextureCache::Entry* entry) {
        if (!entry) return {};
        std::vector<uint32_t> out{static_cast<uint32_t>(entry->width),
                                  static_cast<uint32_t>(entry->height)};
        SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_Rect where{0, 0, entry->width, entry->height};
        SDL_RenderCopy(renderer, entry->texture, nullptr, &where);
        SDL_RenderFlush(renderer);
        SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
        for (int y = 0; y < std::min(entry->height, target->h); ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(target->pixels) + y * target->pitch);
            out.insert(out.end(), row, row + std::min(entry->width, target->w));
        }
        return out;
    }

    // The label drawn at the scale by a painter of its own.
    std::vector<uint32_t> DrawnAlone(const Case& c, float scale) {
        frontend::TextureCache cache(64 << 20);
        frontend::TextPainter painter(renderer, assets, cache);
        return Pixels(painter.Render(*Label(c), scale, c.wrap));
    }

    static bool HasInk(const std::vector<uint32_t>& pixels) {
        for (size_t i = 2; i < pixels.size(); ++i)
            if (pixels[i] >> 24) return true;
        return false;
    }

    frontend::Assets assets{TM_ASSET_DIR};
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(TextPainterTest, ALabelDrawsTheSameWhateverTheSharedFacesDrewBefore) {
    frontend::TextureCache cache(64 << 20);
    frontend::TextPainter shared(renderer, assets, cache);
    // Every label at one scale, then at another in the reverse order, then at a third: each
    // face changes size and weight between labels, and back.
    const float scales[] = {0.4528f, 0.7311f, 1.0f};
    const int count = static_cast<int>(std::size(kCases));
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < count; ++i) {
            const Case& c = kCases[pass == 1 ? count - 1 - i : i];
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scales[pass]));
            const std::vector<uint32_t> got =
                Pixels(shared.Render(*Label(c), scales[pass], c.wrap));
            ASSERT_TRUE(HasInk(got));
            EXPECT_EQ(got, DrawnAlone(c, scales[pass]));
        }
    }
}

TEST_F(TextPainterTest, ASizeChangeInsideOneLineKeepsEachRunAtItsOwnSize) {
    frontend::TextureCache cache(64 << 20);
    frontend::TextPainter painter(renderer, assets, cache);
    Case mixed{"mixed", kLatin, "", "<size=80>x</size><size=20>x</size>", 40, false, true, 0};
    Case small{"small", kLatin, "", "x", 20, false, false, 0};
    Case large{"large", kLatin, "", "x", 80, false, false, 0};
    const auto* both = painter.Render(*Label(mixed), 1.0f);
    const auto* a = painter.Render(*Label(small), 1.0f);
    const auto* b = painter.Render(*Label(large), 1.0f);
    ASSERT_TRUE(both && a && b);
    EXPECT_LT(a->width * 2, b->width);
    EXPECT_EQ(both->width, a->width + b->width);
    EXPECT_EQ(both->height, b->height);
}

// A one-font label is SDL_ttf's own drawing of its text at the label's pixel size, from a font
// opened at that size and weight, though the shared face was opened at another and served others since.
TEST_F(TextPainterTest, APlainLabelHasTheGlyphsOfTheFontOpenedAtItsSize) {
    frontend::TextureCache cache(64 << 20);
    frontend::TextPainter painter(renderer, assets, cache);
    const SDL_Color ink{59, 46, 74, 255};
    for (const char* font : {kLatin, kHindi}) {
        const std::pair<int, bool> sizes[] = {{13, false}, {29, true}, {42, false}, {29, false}};
        for (auto [pixels, bold] : sizes) {
            SCOPED_TRACE(std::string(font) + " at " + std::to_string(pixels) + " pixels" +
                         (bold ? ", bold" : ""));
            Case c{"plain", font, "", font == kLatin ? "Theme" : "चुनौती", 100, bold, false, 0};
            auto label = Label(c);
            label->color = {ink.r / 255.f, ink.g / 255.f, ink.b / 255.f, 1};
            const std::vector<uint32_t> got = Pixels(painter.Render(*label, pixels / 100.f));
            ASSERT_TRUE(HasInk(got));

            TTF_Font* own = TTF_OpenFont(assets.Resolve(font).c_str(), pixels);
            ASSERT_NE(own, nullptr);
            TTF_SetFontDirection(own, TTF_DIRECTION_LTR);
            TTF_SetFontStyle(own, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
            TTF_SetFontScriptName(own, font == kLatin ? "Latn" : "Deva");
            SDL_Surface* raw = TTF_RenderUTF8_Blended(own, c.text, ink);
            TTF_CloseFont(own);
            ASSERT_NE(raw, nullptr);
            SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
            ASSERT_NE(glyphs, nullptr);
            ASSERT_EQ(static_cast<int>(got[0]), glyphs->w);
            ASSERT_GE(static_cast<int>(got[1]), glyphs->h);
            int differing = 0;
            for (int y = 0; y < glyphs->h; ++y)
                for (int x = 0; x < glyphs->w; ++x) {
                    auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(glyphs->pixels) + y * glyphs->pitch);
                    // A pixel of no coverage counts as clear, whatever colour it holds.
                    const uint32_t want = row[x] >> 24 ? row[x] : 0;
                    differing += got[2 + static_cast<size_t>(y) * glyphs->w + x] != want;
                }
            SDL_FreeSurface(glyphs);
            EXPECT_EQ(differing, 0);
        }
    }
}

// A label is found again under everything its pixels depend on and only that: its text, fonts,
// weight, markup, alignment, wrap width, RGB, its size to 6 places and its scale to 4; alpha is
// left to the draw, and a wrap width counts only for a label that wraps.
TEST_F(TextPainterTest, ALabelIsFoundAgainExactlyWhenItsPixelsWouldBeTheSame) {
    frontend::TextureCache cache(64 << 20);
    frontend::TextPainter painter(renderer, assets, cache);
    const Case base{"base", kLatin, kHindi, "Word", 0.5f, false, false, 0};
    const float scale = 73.11f;  // 37 pixels
    const auto* first = painter.Render(*Label(base), scale);
    ASSERT_NE(first, nullptr);
    using Change = void (*)(engine::Text&, float&, int&);
    const struct {
        const char* name;
        Change change;
        bool same;
    } cases[] = {
        {"nothing", [](engine::Text&, float&, int&) {}, true},
        {"scale past 4 places", [](engine::Text&, float& s, int&) { s += 3e-5f; }, true},
        {"scale at the 4th place", [](engine::Text&, float& s, int&) { s += 1e-4f; }, false},
        {"size past 6 places", [](engine::Text& l, float&, int&) { l.fontSize += 2e-7f; }, true},
        {"size at the 6th place", [](engine::Text& l, float&, int&) { l.fontSize += 1e-6f; },
         false},
        {"alpha", [](engine::Text& l, float&, int&) { l.color.a = 0.5f; }, true},
        {"red within a level", [](engine::Text& l, float&, int&) { l.color.r += 0.001f; }, true},
        {"red by a level", [](engine::Text& l, float&, int&) { l.color.r += 1 / 255.f; }, false},
        {"blue", [](engine::Text& l, float&, int&) { l.color.b = 1; }, false},
        {"bold", [](engine::Text& l, float&, int&) { l.bold = true; }, false},
        {"markup", [](engine::Text& l, float&, int&) { l.richText = true; }, false},
        {"alignment", [](engine::Text& l, float&, int&) { l.align = engine::TextAlign::Left; },
         false},
        {"wrap width of a label that does not wrap", [](engine::Text&, float&, int& w) { w = 90; },
         true},
        {"wrapping", [](engine::Text& l, float&, int& w) { l.wrap = true, w = 90; }, false},
        {"text", [](engine::Text& l, float&, int&) { l.text = "Wore"; }, false},
        {"text longer", [](engine::Text& l, float&, int&) { l.text = "Word "; }, false},
        {"fonts swapped", [](engine::Text& l, float&, int&) { std::swap(l.font, l.fallbackFont); },
         false},
        {"no fallback", [](engine::Text& l, float&, int&) { l.fallbackFont.clear(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label(base);
        float s = scale;
        int wrap = 0;
        c.change(*label, s, wrap);
        const size_t before = cache.size();
        const auto* got = painter.Render(*label, s, wrap);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got == first, c.same);
        EXPECT_EQ(cache.size(), before + (c.same ? 0 : 1));
        // Asked again, the changed label is found, not made again.
        EXPECT_EQ(painter.Render(*label, s, wrap), got);
        EXPECT_EQ(cache.size(), before + (c.same ? 0 : 1));
    }
}

// The largest block asked of SDL's allocator (which SDL_ttf draws glyphs with) while it watches.
std::atomic<size_t> g_largest{0};
SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;
void Note(size_t size) {
    for (size_t seen = g_largest; size > seen && !g_largest.compare_exchange_weak(seen, size);) {
    }
}
void* SDLCALL NotingMalloc(size_t size) { return Note(size), g_malloc(size); }
void* SDLCALL NotingCalloc(size_t n, size_t size) { return Note(n * size), g_calloc(n, size); }
void* SDLCALL NotingRealloc(void* p, size_t size) { return Note(size), g_realloc(p, size); }

// A label wider than the largest texture, one line or pieces in two fonts, is not drawn and is
// said once, and no surface of its width is made on the way; a long text that wraps within the
// width is drawn.
TEST_F(TextPainterTest, ALabelTooWideForATextureIsSaidOnceAndNotDrawn) {
    SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    SDL_SetMemoryFunctions(NotingMalloc, NotingCalloc, NotingRealloc, g_free);
    g_largest = 0;
    std::vector<std::string> errors;
    const int sink = engine::Log::AddSink([&](double, engine::LogLevel level, std::string_view t) {
        if (level == engine::LogLevel::Error) errors.emplace_back(t);
    });
    frontend::TextureCache cache(64 << 20);
    frontend::TextPainter painter(renderer, assets, cache);
    std::string words;
    for (int i = 0; i < 600; ++i) words += "WMWM ";
    const std::string mixed = "शब्द " + words;
    const Case cases[] = {
        {"one font", kLatin, "", words.c_str(), 100, false, false, 0},
        {"two fonts", kLatin, kHindi, mixed.c_str(), 100, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        EXPECT_EQ(painter.Render(*Label(c), 1.0f), nullptr);
        EXPECT_EQ(painter.Render(*Label(c), 1.0f), nullptr);
        EXPECT_EQ(errors.size(), 1u);
        if (!errors.empty()) {
            EXPECT_NE(errors[0].find("is too large to render"), std::string::npos) << errors[0];
        }
    }
    // The text is about 230,000 pixels wide: its glyphs alone would be a block of 110 MB.
    EXPECT_LT(g_largest.load(), size_t{8} << 20);
    SDL_SetMemoryFunctions(g_malloc, g_calloc, g_realloc, g_free);
    Case wrapped = cases[0];
    wrapped.wrap = 800;
    const auto* drawn = painter.Render(*Label(wrapped), 0.2f, wrapped.wrap);
    ASSERT_NE(drawn, nullptr);
    EXPECT_LE(drawn->width, 800);
    EXPECT_GT(drawn->height, 20 * drawn->width / 800);
    engine::Log::RemoveSink(sink);
}

// A memory stream that counts the reads asked of it.
struct CountedReads {
    SDL_RWops* memory;
    int reads = 0;
};
size_t SDLCALL CountedRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    auto* c = static_cast<CountedReads*>(rw->hidden.unknown.data1);
    ++c->reads;
    return SDL_RWread(c->memory, out, size, count);
}
Sint64 SDLCALL CountedSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    return SDL_RWseek(static_cast<CountedReads*>(rw->hidden.unknown.data1)->memory, offset, whence);
}
Sint64 SDLCALL CountedSize(SDL_RWops* rw) {
    return SDL_RWsize(static_cast<CountedReads*>(rw->hidden.unknown.data1)->memory);
}
int SDLCALL CountedClose(SDL_RWops* rw) {
    SDL_RWclose(static_cast<CountedReads*>(rw->hidden.unknown.data1)->memory);
    SDL_FreeRW(rw);
    return 0;
}

// The block-cached stream reads what the file holds, wherever reads start and end: within a
// block, across blocks, to the end and past it, after seeks from each origin, and long reads
// straight from the file; seeks outside the file fail and leave the place. Reads of the same few
// blocks are served from the cache.
TEST(BlockCachedStream, ReadsWhatTheFileHoldsAndReadsEachBlockOnce) {
    std::vector<unsigned char> bytes(10 * frontend::kStreamBlock + 123);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    CountedReads counted{SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()))};
    SDL_RWops* inner = SDL_AllocRW();
    ASSERT_TRUE(counted.memory && inner);
    inner->size = CountedSize;
    inner->seek = CountedSeek;
    inner->read = CountedRead;
    inner->close = CountedClose;
    inner->hidden.unknown.data1 = &counted;
    SDL_RWops* rw = frontend::BlockCachedStream(inner, 4);
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(SDL_RWsize(rw), static_cast<Sint64>(bytes.size()));
    const long size = static_cast<long>(bytes.size()), block = frontend::kStreamBlock;
    const struct {
        long at;
        long length;
    } reads[] = {{0, 10},        {5, 100},       {block - 3, 9}, {block * 2 - 1, block + 2},
                 {0, block * 2}, {size - 5, 5},  {size - 5, 50}, {size, 10},
                 {3 * block, 0}, {7, 3 * block}, {100, 1},       {block * 9 + 17, 400}};
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.at) + " + " + std::to_string(r.length));
        ASSERT_EQ(SDL_RWseek(rw, r.at, RW_SEEK_SET), r.at);
        std::vector<unsigned char> got(static_cast<size_t>(r.length) + 1, 0xEE);
        const long expected = std::max(0L, std::min(r.length, size - r.at));
        EXPECT_EQ(static_cast<long>(SDL_RWread(rw, got.data(), 1, static_cast<size_t>(r.length))),
                  expected);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + expected, bytes.begin() + r.at));
        EXPECT_EQ(got[static_cast<size_t>(expected)], 0xEE);  // nothing written past it
        EXPECT_EQ(SDL_RWtell(rw), r.at + expected);
    }
    // Whole objects only: of three 4-byte objects two fit before the end.
    ASSERT_EQ(SDL_RWseek(rw, -9, RW_SEEK_END), size - 9);
    unsigned char objects[12];
    EXPECT_EQ(SDL_RWread(rw, objects, 4, 3), 2u);
    EXPECT_EQ(SDL_RWseek(rw, -4, RW_SEEK_CUR), size - 5);
    EXPECT_LT(SDL_RWseek(rw, 1, RW_SEEK_END), 0);
    EXPECT_LT(SDL_RWseek(rw, -1, RW_SEEK_SET), 0);
    EXPECT_EQ(SDL_RWtell(rw), size - 5);
    // A glyph's reads: a few small reads in two blocks, again and again.
    const int before = counted.reads;
    unsigned char small[8];
    for (int i = 0; i < 50; ++i) {
        for (long at : {3 * block + 40, 6 * block + 8, 3 * block + 400}) {
            SDL_RWseek(rw, at + i, RW_SEEK_SET);
            ASSERT_EQ(SDL_RWread(rw, small, 1, sizeof small), sizeof small);
            EXPECT_TRUE(std::equal(small, small + sizeof small, bytes.begin() + at + i));
        }
    }
    EXPECT_LE(counted.reads - before, 2);
    EXPECT_EQ(SDL_RWclose(rw), 0);
}

}  // namespace
