// Turning the reward's ray from its kept upright raster, as the popup does in a window drawn by
// SDL's software renderer: the ray at its size in a 489 x 870 window (521 x 521 pixels), the part
// of its turned bounds that the window shows, turned into one kept buffer whole degree after
// whole degree, each turn clearing what the last one drew. "cold": 64 MiB of other memory is
// touched between turns, as a window's frame shares the caches with whatever else runs for the
// 16 ms between two turns; on a busy machine that is the game's case (0.7 ms a turn in the
// window, against 0.2 ms warm).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/turn_raster.h"

namespace {

constexpr int kRay = 521;       // the ray's side in pixels
constexpr int kVisibleW = 489;  // the window's width: the part of the turned ray that shows

std::unique_ptr<frontend::TurnableRaster> Ray() {
    std::ifstream in(std::string(TM_ASSET_DIR) + "/art/ray.svg", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    int w = 0, h = 0;
    SDL_Surface* flat =
        frontend::RasterizeSvg(frontend::TurnSvg(text.str(), kRay, kRay, 0, w, h), kRay, kRay);
    if (!flat) return nullptr;
    auto raster = std::make_unique<frontend::TurnableRaster>(*flat);
    SDL_FreeSurface(flat);
    return raster;
}

void TurnRay(benchmark::State& state) {
    const auto ray = Ray();
    if (!ray) {
        state.SkipWithError("the ray cannot be rasterised");
        return;
    }
    // With the popup's panel over the middle of it (hidden, as the game passes it) or not; and
    // with the caches filled by other work between turns (a frame's drawing does), or warm.
    const bool panel = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    std::vector<uint8_t> other(64u << 20, 1);
    const int diagonal = 738;
    std::vector<uint32_t> out(static_cast<size_t>(diagonal) * diagonal, 0);
    std::vector<SDL_Rect> covered;
    int degrees = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (size_t i = 0; i < other.size(); i += 64)
                other[i] = static_cast<uint8_t>(other[i] + 1);
            benchmark::DoNotOptimize(other.data());
            state.ResumeTiming();
        }
        int fw = 0, fh = 0;
        frontend::TurnedBounds(kRay, kRay, static_cast<float>(degrees), fw, fh);
        const SDL_Rect part{(fw - kVisibleW) / 2, 0, kVisibleW, fh};
        std::vector<SDL_Rect> hidden;
        if (panel) hidden.push_back({(kVisibleW - 348) / 2, fh / 2 - 150, 348, 300});
        ray->Turn(static_cast<float>(degrees), part, out.data(), diagonal * 4, covered, hidden);
        benchmark::DoNotOptimize(out.data());
        degrees = (degrees + 1) % 360;
    }
}
BENCHMARK(TurnRay)
    ->ArgNames({"panel", "cold"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
