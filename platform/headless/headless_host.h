#pragma once
// The headless host: application services answered from the automation script instead of the
// operating system, and a silent audio device that remembers what it was asked to play. With it
// the same scenes and controllers run on a virtual clock of exactly 60 frames a second.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace headless {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

class HeadlessAppServices final : public engine::AppServices {
public:
    HeadlessAppServices(std::string version, std::filesystem::path cacheDir);

    std::string Version() const override { return version_; }
    void Quit() override { quitRequested_ = true; }
    // Records the address; answers as SetOpensUrls says (true unless told otherwise).
    bool OpenURL(const std::string& url) override;
    std::string TemporaryCachePath() const override { return cacheDir_.string(); }
    engine::LocalDate Now() const override { return now_; }
    std::string PlatformCode() const override { return "headless"; }
    engine::Reachability InternetReachability() const override;

    // Script controls.
    void SetNetwork(bool on) { network_ = on; }
    void SetOpensUrls(bool opens) { opensUrls_ = opens; }
    void SetNow(engine::LocalDate now) { now_ = now; }
    bool quitRequested() const { return quitRequested_; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // The clipboard, kept in memory.
    bool SetClipboard(const std::string& text) {
        clipboard_ = text;
        return true;
    }
    const std::string& clipboard() const { return clipboard_; }

private:
    std::string version_;
    std::filesystem::path cacheDir_;
    bool network_ = false;
    bool opensUrls_ = true;
    bool quitRequested_ = false;
    engine::LocalDate now_{2026, 1, 1, 12, 0};
    std::vector<std::string> openedUrls_;
    std::string clipboard_;
};

// Plays nothing; keeps the loops that would sound and counts one-shots.
class RecordingAudio final : public engine::AudioBackend {
public:
    void PlayOneShot(const std::string& clip, float volume) override;
    void StartLoop(const void* source, const std::string& clip, float volume) override;
    void StopLoop(const void* source) override;
    void SetLoopVolume(const void* source, float volume) override;

    struct Loop {
        const void* source;
        std::string clip;
        float volume;
    };
    const std::vector<Loop>& loops() const { return loops_; }
    const std::vector<std::string>& oneShots() const { return oneShots_; }

private:
    std::vector<Loop> loops_;
    std::vector<std::string> oneShots_;
};

}  // namespace headless
