/*
 * Sets SDL's start-up hints, then takes a counted hold on its video and event subsystems; the
 * destructor gives the hold back only if the start succeeded.
 */
#include "platform/sdl/video_start.h"

#include <SDL2/SDL.h>

namespace frontend {

void SetVideoHints() {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
}

VideoStart::VideoStart() {
#if !defined(__EMSCRIPTEN__)
    SetVideoHints();
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
#endif
}

VideoStart::~VideoStart() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace frontend
