#pragma once
// The host bundle: everything the game asks of the program that runs it (application services,
// the preference store, the sound device, the share sheet, the picture encoder, the notification
// scheduler, the rewarded-video network, the remote configuration service and the log's
// destinations), installed together by one HostScope and removed with
// it. `main` holds one for the whole run; each game test holds one.
//
// A part that is not installed is answered by a named null stand-in that says so once in the
// log: NullAppServices (version "0.0.0", no network, the epoch as the date, URLs only logged),
// NullPrefStore (values kept in memory for the run only: every write is lost when the process
// ends), NullAudio (silence), NullShareSheet (nothing is shared), NullPictureEncoder (no PNG),
// NullNotifications (reminders dropped), NullAdNetwork (every video load fails) and
// NullRemoteConfig (a fetch never completes; the built-in tuning stays). So a forgotten part is visible instead of quietly
// changing what the game keeps.

#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/audio_backend.h"
#include "platform/engine/log.h"
#include "platform/engine/notifications.h"
#include "platform/engine/prefs.h"
#include "platform/engine/share.h"

namespace engine {

class AdNetwork;
class RemoteConfigService;

struct Host {
    AppServices* app = nullptr;
    PrefStore* prefs = nullptr;
    AudioBackend* audio = nullptr;
    ShareSheet* share = nullptr;
    PictureEncoder* pictures = nullptr;
    NotificationScheduler* notifications = nullptr;
    AdNetwork* ads = nullptr;
    RemoteConfigService* remoteConfig = nullptr;
};

// Installs a host for its lifetime and puts back the one before it when it ends. Parts that are
// ready only later (the window's sound device, the front's services) are set on the scope; log
// sinks adopted by the scope are removed with it.
class HostScope {
public:
    explicit HostScope(Host host = {});
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

    void SetApp(AppServices* app);
    void SetPrefs(PrefStore* prefs);
    void SetAudio(AudioBackend* audio);
    void SetShare(ShareSheet* share);
    void SetPictures(PictureEncoder* pictures);
    void SetNotifications(NotificationScheduler* notifications);
    void SetAds(AdNetwork* ads);
    void SetRemoteConfig(RemoteConfigService* remoteConfig);
    // The host installed now, for a scope that changes only some of its parts.
    static Host Installed();
    // Adds a sink for the scope's lifetime.
    void AddLogSink(Log::Sink sink);
    // Takes over sinks already added (by id) so that they go with the scope.
    void AdoptLogSinks(const std::vector<int>& ids);

private:
    Host previous_;
    std::vector<int> sinks_;
};

// The installed parts, or their null stand-ins.
AppServices& HostApp();
PrefStore& HostPrefs();
AudioBackend& HostAudio();
ShareSheet& HostShare();
PictureEncoder& HostPictures();
NotificationScheduler& HostNotifications();
AdNetwork& HostAds();
RemoteConfigService& HostRemoteConfig();

// The stand-ins themselves (tests look at them).
class NullAppServices final : public AppServices {
public:
    std::string Version() const override;
    void Quit() override;
    bool OpenURL(const std::string& url) override;  // false: nothing is opened
    std::string TemporaryCachePath() const override;
    LocalDate Now() const override;
    std::string PlatformCode() const override;
    Reachability InternetReachability() const override;

private:
    void SayOnce() const;
    mutable bool said_ = false;
};

class NullPrefStore final : public PrefStore {
public:
    int32_t GetInt(const std::string& key) const override;
    bool HasKey(const std::string& key) const override;
    void SetInt(const std::string& key, int32_t value) override;
    void SetInts(const std::vector<PrefWrite>& writes) override;

private:
    void SayOnce(const std::string& key);
    MemoryPrefStore values_;
    bool said_ = false;
};

class NullAudio final : public AudioBackend {
public:
    void PlayOneShot(const std::string& clip, float volume) override;
    void StartLoop(const void* source, const std::string& clip, float volume) override;
    void StopLoop(const void* source) override;
    void SetLoopVolume(const void* source, float volume) override;

private:
    void SayOnce();
    bool said_ = false;
};

// No share sheet: every share is "not shared", said once.
class NullShareSheet final : public ShareSheet {
public:
    void Share(const ShareRequest& request, ShareCallback done) override;

private:
    bool said_ = false;
};

// No picture encoder: every encoding fails with an error line.
class NullPictureEncoder final : public PictureEncoder {
public:
    std::optional<std::string> EncodePng(const std::string& asset, int pixels) override;
};

// No notification scheduler: reminders are dropped, said once.
class NullNotifications final : public NotificationScheduler {
public:
    void Schedule(const Notification& notification) override;
    void CancelAll() override {}

private:
    bool said_ = false;
};

}  // namespace engine
