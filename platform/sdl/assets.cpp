#include "platform/sdl/assets.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "platform/engine/log.h"

namespace frontend {

std::string Assets::Resolve(const std::string& assetPath) const {
    std::filesystem::path p(assetPath);
    if (p.is_absolute() || root_.empty()) return assetPath;
    return (std::filesystem::path(root_) / p).string();
}

namespace {

// False when something other than a regular file stands at `path`. A path the file system does
// not know passes: SDL may find it elsewhere (inside an Android package).
bool NotAFolderOrDevice(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return true;
    return status.type() == std::filesystem::file_type::regular;
}

}  // namespace

SDL_RWops* Assets::Open(const std::string& assetPath) const {
    const std::string path = Resolve(assetPath);
    if (!NotAFolderOrDevice(path)) return nullptr;
    return SDL_RWFromFile(path.c_str(), "rb");
}

bool Assets::Exists(const std::string& assetPath) const {
    // Through SDL, so that files packed inside an Android APK count too.
    SDL_RWops* rw = Open(assetPath);
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

bool Assets::Read(const std::string& assetPath, std::string& bytes) const {
    SDL_RWops* rw = Open(assetPath);
    if (!rw) return false;
    Sint64 size = SDL_RWsize(rw);
    bool ok = size >= 0 && size <= kMaxBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = size == 0 || SDL_RWread(rw, bytes.data(), 1, bytes.size()) == bytes.size();
    }
    SDL_RWclose(rw);
    if (!ok) bytes.clear();
    return ok;
}

void Assets::ReportOnce(const std::string& assetPath, const std::string& problem,
                        const std::string& key) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.emplace(assetPath, key).second) return;
    }
    engine::Log::Error("Asset " + assetPath + ": " + problem);
}

}  // namespace frontend
