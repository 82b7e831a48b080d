#include "platform/sdl/raster_store.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine/world.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/canvas_view.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/svg_document.h"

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
    if (SDL_Surface* ahead = TakeAhead(sprite, contents, width)) return ahead;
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

namespace {

// The rows of a 32-bit surface without padding, for the hash and the file, in `room` (memory
// made for them already, when its size is theirs); empty when the surface cannot be read.
std::vector<unsigned char> Rows(SDL_Surface* raster, std::vector<unsigned char> room = {}) {
    if (SDL_MUSTLOCK(raster) && SDL_LockSurface(raster) != 0) return {};
    const size_t rowBytes = static_cast<size_t>(raster->w) * 4;
    std::vector<unsigned char> pixels = std::move(room);
    pixels.resize(rowBytes * static_cast<size_t>(raster->h));
    for (int y = 0; y < raster->h; ++y)
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const unsigned char*>(raster->pixels) +
                        static_cast<size_t>(raster->pitch) * static_cast<size_t>(y),
                    rowBytes);
    if (SDL_MUSTLOCK(raster)) SDL_UnlockSurface(raster);
    return pixels;
}

// Whether a raster of that size may be kept at all.
bool Keepable(int width, int height, const std::string& sprite) {
    return width > 0 && height > 0 && static_cast<uint32_t>(width) <= kMaxSide &&
           static_cast<uint32_t>(height) <= kMaxSide && sprite.size() <= kMaxNameLength;
}

}  // namespace

bool RasterStore::Save(const std::string& sprite, std::string_view contents,
                       SDL_Surface* raster) const {
    if (!enabled() || !raster || raster->format->format != SDL_PIXELFORMAT_RGBA32 ||
        !Keepable(raster->w, raster->h, sprite))
        return false;
    DropAhead();  // the start's art made ahead that no frame took: this one was made instead
    std::vector<unsigned char> pixels = Rows(raster);
    return !pixels.empty() && Write(sprite, contents, raster->w, raster->h, pixels);
}

bool RasterStore::Write(const std::string& sprite, std::string_view contents, int width, int height,
                        const std::vector<unsigned char>& pixels) const {
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) return false;
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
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

// ---------------------------------------------------------------- the start's art made ahead

namespace {

// The one raster being made ahead, for one store (its folder and maker), and the thread making
// and keeping it. Taken by that store's Load at most once.
struct Ahead {
    std::mutex mutex;
    std::condition_variable done;     // made
    std::condition_variable settled;  // taken or dropped, or the program ends
    bool active = false;              // made or being made, and not yet taken or dropped
    bool finished = false;            // the thread has made it (or failed: surface null)
    bool taken = false;               // a Load took it: its thread keeps its file
    bool closing = false;             // the program ends: a thread still waiting keeps nothing
    std::string folder;
    uint32_t maker = 0;
    std::string sprite;
    std::string contents;
    int width = 0;
    SDL_Surface* surface = nullptr;
    std::thread thread;
    ~Ahead() {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        settled.notify_all();
        if (thread.joinable()) thread.join();
        SDL_FreeSurface(surface);
    }
};

Ahead& TheAhead() {
    static Ahead ahead;
    return ahead;
}

}  // namespace

bool RasterStore::MakeAhead(const std::string& sprite, std::string contents, int width,
                            int bands) const {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)sprite, (void)contents, (void)width, (void)bands;
    return false;  // no thread to make it on
#else
    Ahead& ahead = TheAhead();
    std::lock_guard lock(ahead.mutex);
    if (!enabled() || width <= 0 || ahead.active) return false;
    // The last one was taken or dropped: its thread only keeps its file now, and takes no lock.
    if (ahead.thread.joinable()) ahead.thread.join();
    ahead.active = true;
    ahead.finished = false;
    ahead.taken = false;
    ahead.folder = folder_;
    ahead.maker = maker_;
    ahead.sprite = sprite;
    ahead.contents = std::move(contents);
    ahead.width = width;
    const RasterStore store = *this;
    try {
        ahead.thread = std::thread([store, bands, &ahead] {
            // Only this thread writes these once started, and Load reads them after `finished`.
            const std::string& name = ahead.sprite;
            const std::string_view bytes = ahead.contents;
            std::shared_ptr<const SvgDocument> document = SvgDocument::Parse(bytes);
            // The file's copy of the pixels gets its memory beside the raster: a new block's
            // first touch takes about a millisecond that handing the raster over would wait for.
            std::vector<unsigned char> room;
            std::thread makeRoom;
            int columns = 0, rows = 0;
            if (document && document->RasterSize(ahead.width, 0, columns, rows) &&
                Keepable(columns, rows, name)) {
                const size_t size = static_cast<size_t>(columns) * static_cast<size_t>(rows) * 4;
                try {
                    makeRoom = std::thread([&room, size] { room.resize(size); });
                } catch (const std::system_error&) {
                }  // no thread: the copy makes its memory itself
            }
            SDL_Surface* raster =
                document ? document->RasterizeInBands(ahead.width, bands) : nullptr;
            document.reset();
            if (makeRoom.joinable()) makeRoom.join();
            std::vector<unsigned char> pixels;
            if (raster && raster->format->format == SDL_PIXELFORMAT_RGBA32 &&
                Keepable(raster->w, raster->h, name))
                pixels = Rows(raster, std::move(room));
            const int height = raster ? raster->h : 0;
            {
                std::lock_guard handing(ahead.mutex);
                ahead.surface = raster;
                ahead.finished = true;
            }
            ahead.done.notify_all();
            // Kept for the next start as the first frame's rasters are, off the frame's thread,
            // once a frame has taken it: one it did not take made its own, which it keeps.
            bool keep = false;
            {
                std::unique_lock settling(ahead.mutex);
                ahead.settled.wait(settling, [&ahead] { return !ahead.active || ahead.closing; });
                keep = ahead.taken && !ahead.closing;
            }
            if (keep && !pixels.empty()) store.Write(name, bytes, ahead.width, height, pixels);
            // What the bands freed is given back when the window first rests: a trim here would
            // run beside the first frame, which takes the arenas' locks and faults pages anew.
            pixels = {};
            SDL_TLSCleanup();  // SDL keeps a failed raster's error text per thread
        });
    } catch (const std::system_error&) {
        ahead.active = false;  // no thread: the first frame rasterises the art as always
        return false;
    }
    return true;
#endif
}

SDL_Surface* RasterStore::TakeAhead(const std::string& sprite, std::string_view contents,
                                    int width) const {
    Ahead& ahead = TheAhead();
    std::unique_lock lock(ahead.mutex);
    if (!ahead.active || ahead.folder != folder_ || ahead.maker != maker_ ||
        ahead.sprite != sprite || ahead.width != width || ahead.contents != contents)
        return nullptr;
    ahead.done.wait(lock, [&ahead] { return ahead.finished; });
    ahead.active = false;
    ahead.taken = ahead.surface != nullptr;
    SDL_Surface* surface = ahead.surface;
    ahead.surface = nullptr;
    lock.unlock();
    ahead.settled.notify_all();
    return surface;
}

bool RasterStore::AheadPending() {
    Ahead& ahead = TheAhead();
    std::lock_guard lock(ahead.mutex);
    return ahead.active;
}

void RasterStore::WaitForAhead() {
    Ahead& ahead = TheAhead();
    std::unique_lock lock(ahead.mutex);
    if (ahead.active) return;  // neither taken nor dropped: its thread keeps nothing yet
    lock.unlock();             // the thread only keeps its file now, and takes no lock
    if (ahead.thread.joinable()) ahead.thread.join();
}

void RasterStore::DropAhead() const {
    Ahead& ahead = TheAhead();
    std::unique_lock lock(ahead.mutex);
    if (!ahead.active || ahead.folder != folder_) return;
    ahead.done.wait(lock, [&ahead] { return ahead.finished; });
    ahead.active = false;
    SDL_FreeSurface(ahead.surface);
    ahead.surface = nullptr;
    lock.unlock();
    ahead.settled.notify_all();
}

bool MakeCanvasArtAhead(const std::string& folder, const std::string& assetDir,
                        const std::string& sprite, int pixelWidth, int pixelHeight) {
    if (folder.empty() || pixelWidth <= 0 || pixelHeight <= 0) return false;
    std::string contents;
    float naturalWidth = 0, naturalHeight = 0;
    if (!Assets(assetDir).Read(sprite, contents) ||
        !SvgDeclaredSize(contents, naturalWidth, naturalHeight) || !(naturalWidth > 0) ||
        !(naturalHeight > 0))
        return false;
    // The box the scene gives art over the whole canvas, in device pixels, and the raster the
    // sprite painter makes to cover it (Picture): the same arithmetic, in the same types.
    const CanvasView view = CanvasView::Fit(pixelWidth, pixelHeight);
    auto pixels = [](float v) { return std::max(1, static_cast<int>(std::ceil(v - 0.01f))); };
    const int boxWidth = pixels(engine::kCanvasWidth * view.scale);
    const int boxHeight = pixels(engine::kCanvasHeight * view.scale);
    const float k = std::max(boxWidth / naturalWidth, boxHeight / naturalHeight);
    const int width = static_cast<int>(std::lround(naturalWidth * k));
    const int height = static_cast<int>(std::ceil(naturalHeight * k));
    // Past any texture limit the painter would cut it to; below the large size it is not kept.
    constexpr int kLargestAhead = 4096;
    if (width > kLargestAhead || height > kLargestAhead ||
        static_cast<long>(width) * height < kLargeRaster)
        return false;
    return RasterStore(folder, kSvgRasterMaker)
        .MakeAhead(sprite, std::move(contents), width, RasterBands(width, height, UsableCores()));
}

}  // namespace frontend
