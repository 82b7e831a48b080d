#include "platform/sdl/raster_store.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace frontend {

namespace {

namespace fs = std::filesystem;

// The file: this header, the sprite's name, then the pixels row after row without padding. The
// numbers are in the machine's own byte order (the folder is the machine's own cache).
constexpr char kMagic[8] = {'T', 'M', 'R', 'A', 'S', 'T', '0', '1'};
struct Header {
    char magic[8];
    uint32_t width;
    uint32_t height;
    uint32_t nameLength;
    uint32_t maker;
    uint64_t contentsSize;
    uint64_t contentsHash;
    uint64_t pixelsHash;
};
static_assert(sizeof(Header) == 48);

constexpr uint32_t kMaxSide = 16384;       // past any texture a renderer takes
constexpr uint32_t kMaxNameLength = 4096;  // past any asset path

// Closes the file when it goes.
struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

uint64_t RasterStore::Hash(const void* data, size_t size) {
    // Eight bytes at a time, each folded in by a multiply and a shift: a full-window raster in
    // a fraction of a millisecond.
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    auto mix = [&h](uint64_t word) {
        h ^= word;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        mix(word);
    }
    if (i < size) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, size - i);
        mix(word);
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

std::string RasterStore::PathOf(const std::string& sprite) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.raster",
                  static_cast<unsigned long long>(Hash(sprite.data(), sprite.size())));
    return (fs::path(folder_) / name).string();
}

SDL_Surface* RasterStore::Load(const std::string& sprite, std::string_view contents,
                               int width) const {
    if (!enabled() || width <= 0) return nullptr;
    const std::string path = PathOf(sprite);
    // Only a plain file is read: a pipe or a device put in its place would block or never end.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return nullptr;  // none kept
    if (!fs::is_regular_file(status)) {
        fs::remove_all(path, error);
        return nullptr;
    }
    File file{std::fopen(path.c_str(), "rb")};
    if (!file.f) return nullptr;
    SDL_Surface* surface = nullptr;
    auto stale = [&] {
        SDL_FreeSurface(surface);
        std::fclose(file.f);
        file.f = nullptr;
        std::error_code ignored;
        fs::remove(path, ignored);
        return nullptr;
    };
    Header header{};
    if (std::fread(&header, sizeof header, 1, file.f) != 1 ||
        std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 ||
        header.width != static_cast<uint32_t>(width) || header.height == 0 ||
        header.height > kMaxSide || header.nameLength != sprite.size() || header.maker != maker_ ||
        header.nameLength > kMaxNameLength || header.contentsSize != contents.size() ||
        header.contentsHash != Hash(contents.data(), contents.size()))
        return stale();
    // The file must be exactly as long as its header says before anything is allocated for it.
    const uint64_t pixelBytes = uint64_t{header.width} * header.height * 4;
    const uintmax_t length = fs::file_size(path, error);
    if (error || length != sizeof header + header.nameLength + pixelBytes) return stale();
    std::string name(header.nameLength, '\0');
    if (std::fread(name.data(), 1, name.size(), file.f) != name.size() || name != sprite)
        return stale();
    surface =
        SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(header.width),
                                       static_cast<int>(header.height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;  // out of memory: keep the file for a later start
    if (surface->pitch != static_cast<int>(header.width) * 4 ||
        std::fread(surface->pixels, 1, pixelBytes, file.f) != pixelBytes ||
        Hash(surface->pixels, pixelBytes) != header.pixelsHash)
        return stale();
    return surface;
}

bool RasterStore::Save(const std::string& sprite, std::string_view contents,
                       SDL_Surface* raster) const {
    if (!enabled() || !raster || raster->format->format != SDL_PIXELFORMAT_RGBA32 ||
        raster->w <= 0 || raster->h <= 0 || static_cast<uint32_t>(raster->w) > kMaxSide ||
        static_cast<uint32_t>(raster->h) > kMaxSide || sprite.size() > kMaxNameLength)
        return false;
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) return false;
    if (SDL_MUSTLOCK(raster) && SDL_LockSurface(raster) != 0) return false;
    // The rows without padding, for the hash and the file.
    const size_t rowBytes = static_cast<size_t>(raster->w) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(raster->h));
    for (int y = 0; y < raster->h; ++y)
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const unsigned char*>(raster->pixels) +
                        static_cast<size_t>(raster->pitch) * static_cast<size_t>(y),
                    rowBytes);
    if (SDL_MUSTLOCK(raster)) SDL_UnlockSurface(raster);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<uint32_t>(raster->w);
    header.height = static_cast<uint32_t>(raster->h);
    header.nameLength = static_cast<uint32_t>(sprite.size());
    header.maker = maker_;
    header.contentsSize = contents.size();
    header.contentsHash = Hash(contents.data(), contents.size());
    header.pixelsHash = Hash(pixels.data(), pixels.size());

    // A name of its own for the temporary file, made only if it does not exist yet ("x"), so that
    // neither another game writing the same raster nor a file planted under that name is written
    // through.
    const std::string path = PathOf(sprite);
    const std::string temporary = path + "." + std::to_string(std::random_device{}()) +
                                  std::to_string(SDL_GetTicks64()) + ".part";
    bool written = false;
    {
        File file{std::fopen(temporary.c_str(), "wbx")};
        if (!file.f) return false;
        written = std::fwrite(&header, sizeof header, 1, file.f) == 1 &&
                  std::fwrite(sprite.data(), 1, sprite.size(), file.f) == sprite.size() &&
                  std::fwrite(pixels.data(), 1, pixels.size(), file.f) == pixels.size() &&
                  std::fflush(file.f) == 0;
        written = std::fclose(file.f) == 0 && written;
        file.f = nullptr;
    }
    if (written) fs::rename(temporary, path, error);
    if (!written || error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace frontend
