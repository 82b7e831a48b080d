/*
 * Runs a fixed order of checks, and the first that decides gives both the renderer and the reason
 * returned with it. Environment variables come before the look at the machine, so a setting holds
 * whatever the folder contains.
 */
#include "platform/sdl/renderer_choice.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace frontend {

namespace {

std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

bool HasRenderNode(const std::string& dir) {
    std::error_code ec;
    // The error-code forms do not throw: a folder that is missing or cannot be read ends the loop
    // and counts as having no render node.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with("renderD")) return true;
    return false;
}

}  // namespace

RendererChoice ChooseRenderer(const std::string& renderNodeDir) {
    std::string_view wanted = Env("TILEMOOR_RENDERER");
    if (wanted == "software") return {RendererKind::Software, "TILEMOOR_RENDERER=software"};
    // The match is exact; another value falls through to the checks below, as if unset.
    if (wanted == "accelerated")
        return {RendererKind::Accelerated, "TILEMOOR_RENDERER=accelerated"};
    if (!Env("SDL_RENDER_DRIVER").empty())
        return {RendererKind::Accelerated, "SDL_RENDER_DRIVER is set"};
    std::string_view soft = Env("LIBGL_ALWAYS_SOFTWARE");
    // "0" and "false" count as unset; other text, even "no", picks software.
    if (!soft.empty() && soft != "0" && soft != "false")
        return {RendererKind::Software, "LIBGL_ALWAYS_SOFTWARE is set"};
#if defined(__linux__) && !defined(__ANDROID__)
    if (!HasRenderNode(renderNodeDir)) return {RendererKind::Software, "no GPU render node"};
    return {RendererKind::Accelerated, "a GPU render node"};
#else
    (void)renderNodeDir;
    (void)HasRenderNode;
    return {RendererKind::Accelerated, "the platform's GPU"};
#endif
}

}  // namespace frontend
