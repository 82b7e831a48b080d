// The floor for the window's start-up figures: the least a program can do to show a window of the
// game's size. It starts SDL's video as the game does, opens a portrait window sized to the
// display by the game's rule, creates the renderer with the game's settings on a machine without
// a GPU (SDL's software renderer on a window framebuffer that is not GL, vsync asked for), presents
// one frame of colour bands and then sleeps in the event wait until it is told to quit (the close
// button, SIGINT or SIGTERM). tools/perf_compare.py runs it beside the game. It links SDL2 alone.
//
// --accelerated uses the accelerated renderer on an OpenGL window instead, as the game does where
// it finds a GPU.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool accelerated = argc > 1 && std::strcmp(argv[1], "--accelerated") == 0;
    if (!accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Cannot start video: %s\n", SDL_GetError());
        return 1;
    }
    // The game's first window: 85 % of the usable display height, at most the 1920-pixel canvas,
    // nine by sixteen.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, 1920, 1080};
    const int height = std::clamp(usable.h * 85 / 100, 480, 1920);
    const int width = height * 9 / 16;
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (accelerated ? SDL_WINDOW_OPENGL : 0);
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    SDL_Renderer* renderer =
        window
            ? SDL_CreateRenderer(window, -1,
                                 accelerated ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC
                                             : SDL_RENDERER_SOFTWARE)
            : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "Cannot open the window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Six horizontal bands, so the frame shows more than one colour as soon as it is presented.
    static constexpr Uint8 kBands[][3] = {{0xF4, 0xB8, 0x60}, {0xE8, 0x7A, 0x5D},
                                          {0x7C, 0x9E, 0xB2}, {0x3E, 0x6B, 0x89},
                                          {0x8F, 0xB3, 0x73}, {0x4A, 0x7A, 0x46}};
    constexpr int kCount = sizeof kBands / sizeof kBands[0];
    auto present = [renderer] {
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        for (int i = 0; i < kCount; ++i) {
            SDL_SetRenderDrawColor(renderer, kBands[i][0], kBands[i][1], kBands[i][2], 0xFF);
            const SDL_Rect band{0, ph * i / kCount, pw, ph * (i + 1) / kCount - ph * i / kCount};
            SDL_RenderFillRect(renderer, &band);
        }
        SDL_RenderPresent(renderer);
    };
    present();
    // At rest as the game is: asleep in the event wait, redrawing only when the window is exposed.
    SDL_Event event;
    bool running = true;
    while (running && SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            present();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
