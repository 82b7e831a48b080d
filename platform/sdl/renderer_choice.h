#pragma once
// Which SDL renderer the window draws with, chosen at run time.
//
// With a GPU, SDL's accelerated (OpenGL) renderer is the better choice. Without one, OpenGL runs
// on Mesa's software rasteriser (llvmpipe): it maps the LLVM JIT and the GL driver (some 65 MB of
// resident memory), starts a pool of worker threads, takes hundreds of milliseconds for its first
// present and spreads a turning sprite over several cores. SDL's own software renderer draws this
// 2D game's frames straight into the window's shared-memory image instead, with no GL at all (the
// window's framebuffer is then not GL-accelerated either). So the software renderer is chosen
// when the machine shows no GPU: no DRM render node (/dev/dri/renderD*) on Linux, or Mesa told to
// render in software (LIBGL_ALWAYS_SOFTWARE). TILEMOOR_RENDERER=software|accelerated overrides
// the choice, and a renderer named in SDL_RENDER_DRIVER is left to SDL.

#include <string>

namespace frontend {

enum class RendererKind { Accelerated, Software };

struct RendererChoice {
    RendererKind kind = RendererKind::Accelerated;
    std::string reason;  // for the log line that names the renderer
};

// Reads the environment and the machine; `renderNodeDir` is where DRM render nodes live.
RendererChoice ChooseRenderer(const std::string& renderNodeDir = "/dev/dri");

}  // namespace frontend
