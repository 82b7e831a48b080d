/*
 * Answers application calls from values the script has set, and keeps opened addresses and audio
 * requests in lists that can be read back.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>

#include "platform/engine/log.h"

namespace headless {

HeadlessAppServices::HeadlessAppServices(std::string version, std::filesystem::path cacheDir)
    : version_(std::move(version)), cacheDir_(std::move(cacheDir)) {}

bool HeadlessAppServices::OpenURL(const std::string& url) {
    openedUrls_.push_back(url);
    engine::Log::Info("Open URL");
    return opensUrls_;
}

engine::Reachability HeadlessAppServices::InternetReachability() const {
    return network_ ? engine::Reachability::ViaLocalArea : engine::Reachability::NotReachable;
}

void RecordingAudio::PlayOneShot(const std::string& clip, float volume) {
    // A clip asked for at volume 0 or below leaves no entry.
    if (volume > 0) oneShots_.push_back(clip);
}

void RecordingAudio::StartLoop(const void* source, const std::string& clip, float volume) {
    // Clearing the source first keeps at most one loop for each source; a restarted source moves
    // to the end of the list.
    StopLoop(source);
    loops_.push_back({source, clip, volume});
}

void RecordingAudio::StopLoop(const void* source) {
    std::erase_if(loops_, [source](const Loop& l) { return l.source == source; });
}

void RecordingAudio::SetLoopVolume(const void* source, float volume) {
    for (auto& l : loops_)
        if (l.source == source) l.volume = volume;
}

}  // namespace headless
