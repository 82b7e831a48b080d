// Fuzzes the kept-raster reader: any bytes as the kept raster of a sprite read as none (and are
// removed) or as a raster of exactly the width asked and a bounded height, without a crash, an
// allocation the file does not hold, or a read past it; a raster kept afterwards reads back whole.

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/sdl/raster_store.h"

namespace {
// The seed in fuzz/corpus/raster is the kept raster of this sprite, art and width.
const std::string kSprite = "art/fuzz.svg";
const std::string kContents = "<svg/>";
constexpr int kWidth = 4;
constexpr uint32_t kMaker = 1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietLog();
    const auto dir = fuzzsupport::RunFolder() / "raster";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    frontend::RasterStore store(dir.string(), kMaker);
    std::ofstream(store.PathOf(kSprite), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (SDL_Surface* s = store.Load(kSprite, kContents, kWidth)) {
        if (s->w != kWidth || s->h <= 0 || s->h > 16384) __builtin_trap();
        SDL_FreeSurface(s);
    } else if (std::filesystem::exists(store.PathOf(kSprite))) {
        __builtin_trap();  // a file that reads as none is removed
    }
    SDL_Surface* raster = SDL_CreateRGBSurfaceWithFormat(0, kWidth, 3, 32, SDL_PIXELFORMAT_RGBA32);
    if (!raster) return 0;
    SDL_FillRect(raster, nullptr, 0x80402010u);
    if (!store.Save(kSprite, kContents, raster)) __builtin_trap();
    SDL_Surface* back = store.Load(kSprite, kContents, kWidth);
    if (!back || back->h != 3) __builtin_trap();
    SDL_FreeSurface(back);
    SDL_FreeSurface(raster);
    return 0;
}
