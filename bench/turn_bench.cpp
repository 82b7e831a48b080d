// Turning the reward's ray from its kept upright raster, as the popup does in a window drawn by
// SDL's software renderer: the ray at its size in a 489 x 870 window (521 x 521 pixels), the part
// of its turned bounds that the window shows, turned into one kept buffer whole degree after
// whole degree, each turn clearing what the last one drew. "cold": 64 MiB of other memory is
// touched between turns, as a window's frame shares the caches with whatever else runs for the
// 16 ms between two turns; on a busy machine that is the game's case (0.7 ms a turn in the
// window, against 0.2 ms warm). CellsChangedByATurn: how much of the turned ray one whole-degree
// turn changes, in cells of the window.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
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

// How much of the turned ray differs from one whole-degree turn to the next, in the window's
// cells of range(0) pixels a side: the counters give the cells a turn inks (in either turn), the
// cells in which any pixel differs, and their share. Whether redrawing only changed cells could
// pay is read from the share; the time is that of a turn and the comparison.
void CellsChangedByATurn(benchmark::State& state) {
    const auto ray = Ray();
    if (!ray) {
        state.SkipWithError("the ray cannot be rasterised");
        return;
    }
    const int cell = static_cast<int>(state.range(0));
    constexpr int kWindowH = 870;
    // One turn laid into window pixels, the ray centred in the window as the popup shows it.
    auto turn = [&](int degrees, std::vector<uint32_t>& window) {
        int fw = 0, fh = 0;
        frontend::TurnedBounds(kRay, kRay, static_cast<float>(degrees), fw, fh);
        const SDL_Rect full{(kVisibleW - fw) / 2, (kWindowH - fh) / 2, fw, fh};
        const SDL_Rect shown{0, 0, kVisibleW, kWindowH};
        SDL_Rect dst;
        window.assign(static_cast<size_t>(kVisibleW) * kWindowH, 0);
        if (!SDL_IntersectRect(&full, &shown, &dst)) return;
        const SDL_Rect part{dst.x - full.x, dst.y - full.y, dst.w, dst.h};
        std::vector<SDL_Rect> covered;
        ray->Turn(static_cast<float>(degrees), part,
                  window.data() + static_cast<size_t>(dst.y) * kVisibleW + dst.x, kVisibleW * 4,
                  covered);
    };
    std::vector<uint32_t> before, after;
    double inked = 0, changed = 0, turns = 0;
    int degrees = 0;
    for (auto _ : state) {
        turn(degrees, before);
        turn(degrees + 1, after);
        for (int y0 = 0; y0 < kWindowH; y0 += cell) {
            for (int x0 = 0; x0 < kVisibleW; x0 += cell) {
                bool ink = false, differs = false;
                for (int y = y0; y < std::min(kWindowH, y0 + cell); ++y) {
                    for (int x = x0; x < std::min(kVisibleW, x0 + cell); ++x) {
                        const size_t i = static_cast<size_t>(y) * kVisibleW + x;
                        ink = ink || before[i] || after[i];
                        differs = differs || before[i] != after[i];
                    }
                }
                inked += ink;
                changed += differs;
            }
        }
        ++turns;
        degrees = (degrees + 1) % 360;
    }
    state.counters["inked_cells"] = turns > 0 ? inked / turns : 0;
    state.counters["changed_cells"] = turns > 0 ? changed / turns : 0;
    state.counters["changed_share"] = inked > 0 ? changed / inked : 0;
}
BENCHMARK(CellsChangedByATurn)
    ->ArgName("cell")
    ->Arg(16)
    ->Arg(8)
    ->Arg(4)
    ->Iterations(90)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
