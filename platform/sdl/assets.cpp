#include "platform/sdl/assets.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "platform/engine/log.h"

namespace frontend {

std::string Assets::Resolve(const std::string& assetPath) const {
    std::filesystem::path p(assetPath);
    if (p.is_absolute() || root_.empty()) return assetPath;
    return (std::filesystem::path(root_) / p).string();
}

bool Assets::Exists(const std::string& assetPath) const {
    // Through SDL, so that files packed inside an Android APK count too.
    SDL_RWops* rw = SDL_RWFromFile(Resolve(assetPath).c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

bool Assets::Read(const std::string& assetPath, std::string& bytes) const {
    size_t size = 0;
    void* data = SDL_LoadFile(Resolve(assetPath).c_str(), &size);
    if (!data) return false;
    bytes.assign(static_cast<const char*>(data), size);
    SDL_free(data);
    return true;
}

void Assets::ReportOnce(const std::string& assetPath, const std::string& problem) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(assetPath).second) return;
    }
    engine::Log::Error("Asset " + assetPath + ": " + problem);
}

}  // namespace frontend
