#include "platform/sdl/sound_clip.h"

#include <SDL2/SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS  // vorbisfile's stdio callbacks, unused here
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/os/freed_memory.h"
#include "platform/os/shared_library.h"

namespace frontend {

namespace {

// libvorbisfile's functions, bound by name by the first decoding of an Ogg file or the first
// opening of the sound device. The desktop program does not link it (nor libvorbis and libogg,
// which it brings), so a start does not load it. Each pointer has the type of the real
// declaration.
#define TM_VORBIS_FUNCTIONS(X)          \
    X(openCallbacks, ov_open_callbacks) \
    X(clear, ov_clear)                  \
    X(info, ov_info)                    \
    X(read, ov_read)                    \
    X(pcmTotal, ov_pcm_total)
struct VorbisApi {
    os::SharedLibrary library;
    TM_VORBIS_FUNCTIONS(TM_LIBRARY_FUNCTION)

    // Loads the library and binds every function; false with library.error() saying why.
    bool Load() {
#if defined(__EMSCRIPTEN__)
        // The web build links libvorbisfile into its one module: nothing is loaded at run time.
        TM_VORBIS_FUNCTIONS(TM_LIBRARY_LINKED)
        return true;
#else
        return library.Open("libvorbisfile.so.3") TM_VORBIS_FUNCTIONS(TM_LIBRARY_BIND);
#endif
    }
};
#undef TM_VORBIS_FUNCTIONS

// libvorbisfile, loaded by the first caller on any thread and kept to the end of the process, or
// null with `error` saying why it cannot be loaded.
const VorbisApi* LoadVorbis(std::string& error) {
    static std::string problem;
    static const VorbisApi* const api = os::LoadTable<VorbisApi>(problem);
    error = problem;
    return api;
}

ClipDecoding Refused(std::string why) { return {{}, std::move(why)}; }

// Gathers decoded sound of one layout (sample format, channels, rate) into mono samples at
// kMixRate, keeping at most `maxFrames`; SDL's audio stream mixes the channels down and converts
// the rate and format where the layout is not the mix's own.
class MonoGatherer {
public:
    MonoGatherer(SDL_AudioFormat format, int channels, int rate, std::size_t maxFrames)
        : maxFrames_(maxFrames),
          format_(format),
          rate_(rate),
          frameBytes_(static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels)) {
        if (frameBytes_ == 0) {
            error_ = "an unknown sample format";
            return;
        }
        if (format == AUDIO_S16SYS && channels == 1 && rate == kMixRate) return;
        stream_ = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 1,
                                     kMixRate);
        if (!stream_) error_ = std::string("cannot convert its sound: ") + SDL_GetError();
    }
    ~MonoGatherer() {
        if (stream_) SDL_FreeAudioStream(stream_);
    }
    MonoGatherer(const MonoGatherer&) = delete;
    MonoGatherer& operator=(const MonoGatherer&) = delete;

    // Makes room at once for the sound of `inputFrames` frames (as far as the bound allows), a
    // length the file claims: a clip's buffer is then allocated once, in its own pages, and
    // not grown in steps whose freed copies would be held by the decoding thread's heap.
    void Expect(std::size_t inputFrames) {
        const auto frames =
            static_cast<unsigned long long>(inputFrames) * kMixRate / static_cast<unsigned>(rate_);
        samples_.reserve(
            static_cast<std::size_t>(std::min<unsigned long long>(frames + 1, maxFrames_)));
    }
    // Why the layout cannot be converted, or empty.
    const std::string& error() const { return error_; }
    // Adds `bytes` of decoded sound; false once the clip is full and some of it was cut.
    bool Put(const void* data, int bytes) {
        if (cut_) return false;
        if (!stream_) {
            const std::size_t frames = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
            const std::size_t taken = std::min(frames, maxFrames_ - samples_.size());
            const auto* from = static_cast<const std::int16_t*>(data);
            samples_.insert(samples_.end(), from, from + taken);
            cut_ = taken < frames;
            return !cut_;
        }
        if (SDL_AudioStreamPut(stream_, data, bytes) != 0) return false;
        inputFrames_ += static_cast<std::size_t>(bytes) / frameBytes_;
        return Drain();
    }
    // Takes what the conversion still holds. SDL's stream keeps the last stretch of a rate
    // conversion back for the resampler and its flush does not always give it up, so silence is
    // fed after the sound until the frames it makes are out, and what comes of the silence
    // dropped.
    void Finish() {
        if (!stream_ || cut_) return;
        const std::size_t expected = std::min(
            maxFrames_, static_cast<std::size_t>(static_cast<unsigned long long>(inputFrames_) *
                                                 kMixRate / static_cast<unsigned>(rate_)));
        SDL_AudioStreamFlush(stream_);
        Drain();
        const std::vector<Uint8> silence(4096 * frameBytes_,
                                         SDL_AUDIO_ISSIGNED(format_) ? 0 : 0x80);
        for (int tries = 0; samples_.size() < expected && tries < 16; ++tries) {
            if (SDL_AudioStreamPut(stream_, silence.data(), static_cast<int>(silence.size())) != 0)
                break;
            Drain();
        }
        cut_ = false;  // what came of the silence is not sound cut
        if (samples_.size() > expected) samples_.resize(expected);
    }
    // Whether sound beyond the bound was dropped.
    bool cut() const { return cut_; }
    // The samples, in a buffer of their own size (growing it left up to as much again in
    // spare room, which the clip would keep for as long as it is played).
    std::vector<std::int16_t> Take() {
        samples_.shrink_to_fit();
        return std::move(samples_);
    }

private:
    bool Drain() {
        int available = SDL_AudioStreamAvailable(stream_);
        while (available > 0) {
            const std::size_t room = maxFrames_ - samples_.size();
            const std::size_t frames = static_cast<std::size_t>(available) / sizeof(std::int16_t);
            if (room == 0) {
                cut_ = true;
                return false;
            }
            const std::size_t wanted = std::min(frames, room);
            const std::size_t at = samples_.size();
            samples_.resize(at + wanted);
            const int got = SDL_AudioStreamGet(stream_, samples_.data() + at,
                                               static_cast<int>(wanted * sizeof(std::int16_t)));
            samples_.resize(at + static_cast<std::size_t>(std::max(got, 0)) / sizeof(std::int16_t));
            if (got <= 0) break;
            available = SDL_AudioStreamAvailable(stream_);
        }
        return true;
    }

    std::size_t maxFrames_;
    SDL_AudioFormat format_;
    int rate_;
    std::size_t frameBytes_;       // of the input
    std::size_t inputFrames_ = 0;  // put into the stream so far
    SDL_AudioStream* stream_ = nullptr;
    std::string error_;
    std::vector<std::int16_t> samples_;
    bool cut_ = false;  // sound beyond maxFrames_ was dropped
};

std::string CutText() { return "longer than " + std::to_string(kMaxClipSeconds) + " s; cut there"; }

// A layout the mix takes: a rate SDL converts from, and no more channels than it mixes down.
bool PlayableLayout(long channels, long rate) {
    return channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000;
}

// The Ogg pages' checksum: CRC-32 of polynomial 0x04c11db7, most significant bit first, from 0,
// over the whole page with its checksum field as zeros.
constexpr std::array<std::uint32_t, 256> kOggCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    return table;
}();

bool OggPageChecksumHolds(const unsigned char* page, std::size_t size) {
    constexpr std::size_t kField = 22;  // the checksum's four bytes, least significant first
    std::uint32_t stored = 0;
    for (std::size_t i = 0; i < 4; ++i) stored |= std::uint32_t{page[kField + i]} << (8 * i);
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = (i >= kField && i < kField + 4) ? 0 : page[i];
        crc = (crc << 8) ^ kOggCrcTable[((crc >> 24) ^ byte) & 0xff];
    }
    return crc == stored;
}

// Whether `bytes` is a whole Ogg stream: pages back to back from its first byte to its last, each
// with its checksum right, the last of them ending its logical stream. A file cut short (a
// partial last page, or whole pages but not the last one) is not, though vorbisfile would play
// what is there; nor is one with a damaged page, which libogg would skip, and search the rest for
// pages, where vorbisfile then leaks on some failures.
bool WholeOggStream(std::string_view bytes) {
    constexpr std::size_t kHeader = 27;  // up to the segment count
    constexpr unsigned char kEndOfStream = 0x04;
    std::size_t at = 0;
    bool ended = false;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        if (left < kHeader || bytes.compare(at, 4, "OggS") != 0) return false;
        const auto* page = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::size_t segments = page[kHeader - 1];
        if (left < kHeader + segments) return false;
        std::size_t size = kHeader + segments;
        for (std::size_t i = 0; i < segments; ++i) size += page[kHeader + i];
        if (left < size || !OggPageChecksumHolds(page, size)) return false;
        ended = (page[5] & kEndOfStream) != 0;
        at += size;
    }
    return ended;
}

// vorbisfile reads the clip from memory through these.
struct MemoryFile {
    std::string_view bytes;
    std::size_t at = 0;
};
std::size_t ReadMemory(void* into, std::size_t size, std::size_t count, void* source) {
    auto& file = *static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    const std::size_t items = std::min(count, (file.bytes.size() - file.at) / size);
    std::memcpy(into, file.bytes.data() + file.at, items * size);
    file.at += items * size;
    return items;
}
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(source);
    const auto size = static_cast<ogg_int64_t>(file.bytes.size());
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(file.at)
                                                  : size;
    if (offset < -base || offset > size - base) return -1;
    file.at = static_cast<std::size_t>(base + offset);
    return 0;
}
long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->at); }

std::string VorbisOpenProblem(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "an Ogg file without Vorbis sound";
        case OV_EVERSION:
            return "a Vorbis version this decoder does not read";
        case OV_EBADHEADER:
            return "damaged Vorbis headers";
        default:
            return "unreadable Ogg Vorbis (vorbisfile error " + std::to_string(code) + ")";
    }
}

ClipDecoding DecodeVorbis(std::string_view bytes, std::size_t maxFrames) {
    std::string error;
    const VorbisApi* vorbis = LoadVorbis(error);
    if (!vorbis) return Refused(error);
    if (!WholeOggStream(bytes)) return Refused("a damaged or cut short Ogg file");
    MemoryFile memory{bytes};
    OggVorbis_File file;
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (int opened = vorbis->openCallbacks(&memory, &file, nullptr, 0, callbacks); opened < 0)
        return Refused(VorbisOpenProblem(opened));
    struct Closer {
        const VorbisApi* vorbis;
        OggVorbis_File* file;
        ~Closer() { vorbis->clear(file); }
    } closer{vorbis, &file};

    const vorbis_info* first = vorbis->info(&file, -1);
    if (!first || !PlayableLayout(first->channels, first->rate))
        return Refused("Vorbis sound of a channel count or rate that cannot be played");
    const int channels = first->channels;
    const long rate = first->rate;
    MonoGatherer gatherer(AUDIO_S16LSB, channels, static_cast<int>(rate), maxFrames);
    if (!gatherer.error().empty()) return Refused(gatherer.error());
    if (const ogg_int64_t total = vorbis->pcmTotal(&file, -1); total > 0)
        gatherer.Expect(static_cast<std::size_t>(std::min<ogg_int64_t>(total, INT_MAX)));
    std::string cut;
    char buffer[8192];
    for (int link = 0;;) {
        const long got = vorbis->read(&file, buffer, sizeof buffer, 0, 2, 1, &link);
        if (got == 0) break;
        if (got < 0)
            return Refused("damaged Vorbis sound (vorbisfile error " + std::to_string(got) + ")");
        const vorbis_info* now = vorbis->info(&file, link);
        if (!now || now->channels != channels || now->rate != rate) {
            cut = "changes its channel count or rate midway; cut there";
            break;
        }
        if (!gatherer.Put(buffer, static_cast<int>(got))) break;
    }
    gatherer.Finish();
    if (gatherer.cut()) cut = CutText();
    ClipDecoding decoding{gatherer.Take(), cut};
    if (decoding.samples.empty()) return Refused("Ogg Vorbis that holds no sound");
    return decoding;
}

ClipDecoding DecodeWave(std::string_view bytes, std::size_t maxFrames) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Refused("a WAV file too large");
    // A cut short file is refused, as an Ogg one is, rather than played as far as it goes;
    // the environment may still choose otherwise.
    SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "verystrict", SDL_HINT_DEFAULT);
    SDL_AudioSpec layout;
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &layout, &data, &length))
        return Refused(std::string("unreadable WAV: ") + SDL_GetError());
    ClipDecoding decoding;
    if (!PlayableLayout(layout.channels, layout.freq) || length > INT_MAX) {
        decoding = Refused("WAV sound of a channel count or rate that cannot be played");
    } else {
        MonoGatherer gatherer(layout.format, layout.channels, layout.freq, maxFrames);
        if (!gatherer.error().empty()) {
            decoding = Refused(gatherer.error());
        } else {
            gatherer.Expect(length / (static_cast<Uint32>(SDL_AUDIO_BITSIZE(layout.format) / 8) *
                                      layout.channels));
            if (gatherer.Put(data, static_cast<int>(length))) gatherer.Finish();
            decoding = {gatherer.Take(), gatherer.cut() ? CutText() : ""};
            if (decoding.samples.empty()) decoding = Refused("WAV that holds no sound");
        }
    }
    SDL_FreeWAV(data);
    return decoding;
}

}  // namespace

bool VorbisAvailable(std::string& error) { return LoadVorbis(error) != nullptr; }

ClipDecoding DecodeClip(std::string_view bytes, std::size_t maxFrames) {
    if (maxFrames == 0) return Refused("no room for sound");
    if (bytes.starts_with("OggS")) return DecodeVorbis(bytes, maxFrames);
    if (bytes.starts_with("RIFF")) return DecodeWave(bytes, maxFrames);
    return Refused("neither Ogg Vorbis nor WAV");
}

ClipLibrary::ClipLibrary(std::string assetDir) : assets_(std::move(assetDir)) {}

ClipLibrary::~ClipLibrary() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

const SoundClip* ClipLibrary::Get(const std::string& clip) {
    std::unique_lock lock(mutex_);
    std::unique_ptr<Entry>& slot = entries_[clip];
    if (slot) return &slot->clip;
    slot = std::make_unique<Entry>();
    Entry& entry = *slot;
    bool threaded = worker_.joinable();
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    if (!threaded) {
        try {
            worker_ = std::thread([this] { Run(); });
            threaded = true;
        } catch (const std::system_error&) {
            // No thread to be had: the clip is decoded here, below.
        }
    }
#endif
    if (threaded) {
        queue_.push_back(clip);
        changed_.notify_all();
        return &entry.clip;
    }
    lock.unlock();
    Decode(clip, entry);
    return &entry.clip;
}

void ClipLibrary::Decode(const std::string& clip, Entry& entry) {
    std::string bytes;
    ClipDecoding decoding;
    if (!assets_.Read(clip, bytes))
        decoding = Refused("missing sound file " + assets_.Resolve(clip));
    else if (decoding = DecodeClip(bytes); decoding.refused())
        decoding.problem = "cannot decode sound: " + decoding.problem;
    else if (!decoding.problem.empty())
        decoding.problem = "sound " + decoding.problem;
    const bool refused = decoding.samples.empty();
    entry.clip.samples = std::move(decoding.samples);
    std::lock_guard lock(mutex_);
    entry.problem = std::move(decoding.problem);
    entry.clip.state.store(refused ? ClipState::Failed : ClipState::Ready,
                           std::memory_order_release);
}

void ClipLibrary::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        std::string clip = std::move(queue_.front());
        queue_.pop_front();
        Entry& entry = *entries_.at(clip);
        decoding_ = true;
        lock.unlock();
        Decode(clip, entry);
        lock.lock();
        decoding_ = false;
        changed_.notify_all();
        // The decoder's working memory came from this thread's own heap, whose freed pages the
        // C library keeps; they go back once the queue is done, with no caller kept waiting.
        if (queue_.empty()) {
            lock.unlock();
            os::ReturnFreedMemory();
            lock.lock();
        }
    }
    lock.unlock();
    SDL_TLSCleanup();  // SDL keeps its error text per thread
}

void ClipLibrary::ReportProblems() {
    std::vector<std::pair<std::string, std::string>> problems;
    {
        std::lock_guard lock(mutex_);
        for (auto& [clip, entry] : entries_) {
            if (entry->reported || entry->problem.empty()) continue;
            entry->reported = true;
            problems.emplace_back(clip, entry->problem);
        }
    }
    for (const auto& [clip, problem] : problems) Assets::ReportOnce(clip, problem);
}

void ClipLibrary::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !decoding_; });
}

void ClipLibrary::Clear() {
    std::unique_lock lock(mutex_);
    queue_.clear();
    changed_.wait(lock, [this] { return !decoding_; });
    entries_.clear();
}

}  // namespace frontend
