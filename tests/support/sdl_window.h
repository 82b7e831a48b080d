#pragma once
// SDL set up for a test of the window with its sound: the offscreen video driver and the dummy
// sound device (unless the test environment chose others), and the software renderer without
// GL, which keeps the system GL stack (and its own leaks, which LeakSanitizer would report) out
// of the test.

#include <SDL2/SDL.h>

namespace testsupport {

inline void UseOffscreenWindowWithSound() {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace testsupport
