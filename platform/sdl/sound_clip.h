#pragma once
// The sound clips the mixer plays: each one mono signed 16-bit samples at kMixRate, decoded once
// from an Ogg Vorbis or WAV file of any rate and channel count (the channels mixed down, the rate
// converted). A file is trusted in nothing: one that is neither, or is damaged or cut short, is
// refused with a problem text; one longer than kMaxClipSeconds is cut there, saying so. Ogg
// Vorbis is decoded by libvorbisfile, loaded by the first decoding (or the sound device's
// opening) and kept to the end of the process; WAV by SDL itself.
//
// ClipLibrary keeps a device's clips by asset path and decodes each on a thread of its own, so
// that the caller's thread (the game's frames) never waits for a decoding: a clip is handed out at
// once and reads as Decoding until its samples are in. Only the decoding runs on that thread; its
// problems are logged on the caller's, by ReportProblems.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/sdl/assets.h"

namespace frontend {

constexpr int kMixRate = 44100;
constexpr int kMaxClipSeconds = 60;
constexpr std::size_t kMaxClipFrames = std::size_t{kMaxClipSeconds} * kMixRate;

enum class ClipState { Decoding, Ready, Failed };

struct SoundClip {
    // Ready or Failed once decoded; turns Ready (release) only after `samples` is complete, so a
    // reader that sees Ready (acquire) may read them.
    std::atomic<ClipState> state{ClipState::Decoding};
    std::vector<std::int16_t> samples;  // mono at kMixRate
};

// What decoding a file gave: the samples, and why it was refused (no samples) or cut (samples
// kept); an empty problem when it decoded whole.
struct ClipDecoding {
    std::vector<std::int16_t> samples;
    std::string problem;
    bool refused() const { return samples.empty() && !problem.empty(); }
};

// Decodes the bytes of an Ogg Vorbis or WAV file, keeping at most `maxFrames` frames.
ClipDecoding DecodeClip(std::string_view bytes, std::size_t maxFrames = kMaxClipFrames);

// Loads libvorbisfile if it is not yet loaded; false with `error` naming it and why when it
// cannot be.
bool VorbisAvailable(std::string& error);

class ClipLibrary {
public:
    explicit ClipLibrary(std::string assetDir);
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    // The clip of an asset path, never null: decoding (on the library's thread) from the first
    // time it is asked for; the pointer stays valid until Clear.
    const SoundClip* Get(const std::string& clip);
    // Logs, once each, why the clips decoded since the last call were refused or cut.
    void ReportProblems();
    // Waits until every clip asked for so far has decoded.
    void Wait();
    // Waits for the decoding under way, drops what is queued and forgets every clip; nothing may
    // still read them.
    void Clear();

private:
    struct Entry {
        SoundClip clip;
        std::string problem;  // set with the final state, under mutex_
        bool reported = false;
    };
    // Reads and decodes a clip, then gives it its samples, problem and final state.
    void Decode(const std::string& clip, Entry& entry);
    void Run();

    Assets assets_;
    std::mutex mutex_;  // guards everything below but the clips' samples
    std::condition_variable changed_;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
    std::deque<std::string> queue_;
    bool decoding_ = false;  // the thread is decoding a clip taken off the queue
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace frontend
