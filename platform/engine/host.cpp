#include "platform/engine/host.h"

#include <algorithm>

#include "platform/engine/ad_network.h"
#include "platform/engine/remote_config.h"

namespace engine {

namespace {
// Holds plain pointers and owns none of them: an installed part must outlive its time in this
// bundle.
Host g_host;

NullAppServices& NullApp() {
    static NullAppServices app;
    return app;
}
NullPrefStore& NullPrefs() {
    static NullPrefStore store;
    return store;
}
NullAudio& NullSound() {
    static NullAudio audio;
    return audio;
}
NullShareSheet& NullShare() {
    static NullShareSheet sheet;
    return sheet;
}
NullPictureEncoder& NullPictures() {
    static NullPictureEncoder encoder;
    return encoder;
}
NullNotifications& NullScheduler() {
    static NullNotifications scheduler;
    return scheduler;
}
NullAdNetwork& NullAds() {
    static NullAdNetwork network;
    return network;
}
NullRemoteConfig& NullConfig() {
    static NullRemoteConfig service;
    return service;
}
}  // namespace

// The old bundle is copied before it is overwritten. Slots left null in `host` become null rather
// than inherited; to change only some parts, start from Installed().
HostScope::HostScope(Host host) : previous_(g_host) { g_host = host; }

HostScope::~HostScope() {
    for (auto it = sinks_.rbegin(); it != sinks_.rend(); ++it) Log::RemoveSink(*it);
    // Restores the whole bundle, dropping whatever the setters changed, so nested scopes must end
    // in the reverse of the order they began.
    g_host = previous_;
}

void HostScope::SetApp(AppServices* app) { g_host.app = app; }
void HostScope::SetPrefs(PrefStore* prefs) { g_host.prefs = prefs; }
void HostScope::SetAudio(AudioBackend* audio) { g_host.audio = audio; }
void HostScope::SetShare(ShareSheet* share) { g_host.share = share; }
void HostScope::SetPictures(PictureEncoder* pictures) { g_host.pictures = pictures; }
void HostScope::SetNotifications(NotificationScheduler* notifications) {
    g_host.notifications = notifications;
}
void HostScope::SetAds(AdNetwork* ads) { g_host.ads = ads; }
void HostScope::SetRemoteConfig(RemoteConfigService* remoteConfig) {
    g_host.remoteConfig = remoteConfig;
}
Host HostScope::Installed() { return g_host; }
void HostScope::AddLogSink(Log::Sink sink) { sinks_.push_back(Log::AddSink(std::move(sink))); }
void HostScope::AdoptLogSinks(const std::vector<int>& ids) {
    sinks_.insert(sinks_.end(), ids.begin(), ids.end());
}

// The slot is read anew on each call; a reference kept by a caller does not follow a later SetApp.
AppServices& HostApp() { return g_host.app ? *g_host.app : NullApp(); }
PrefStore& HostPrefs() { return g_host.prefs ? *g_host.prefs : NullPrefs(); }
AudioBackend& HostAudio() { return g_host.audio ? *g_host.audio : NullSound(); }
ShareSheet& HostShare() { return g_host.share ? *g_host.share : NullShare(); }
PictureEncoder& HostPictures() { return g_host.pictures ? *g_host.pictures : NullPictures(); }
AdNetwork& HostAds() { return g_host.ads ? *g_host.ads : NullAds(); }
RemoteConfigService& HostRemoteConfig() {
    return g_host.remoteConfig ? *g_host.remoteConfig : NullConfig();
}
NotificationScheduler& HostNotifications() {
    return g_host.notifications ? *g_host.notifications : NullScheduler();
}

// ---------------------------------------------------------------- stand-ins

void NullAppServices::SayOnce() const {
    if (said_) return;
    // Set before logging, so a log sink that asks for an application service does not come back
    // here without end.
    said_ = true;
    Log::Info("No application services are installed: version 0.0.0, no network, no URLs");
}
std::string NullAppServices::Version() const {
    SayOnce();
    return "0.0.0";
}
// Nothing is stopped here, but Application::Quit has already set its own flag, which a main loop
// can poll.
void NullAppServices::Quit() { SayOnce(); }
bool NullAppServices::OpenURL(const std::string& /*url*/) {
    SayOnce();
    // Logged on every call, and without the address.
    Log::Info("Open URL: not opened, no application services");
    return false;
}
std::string NullAppServices::TemporaryCachePath() const {
    SayOnce();
    return ".";
}
LocalDate NullAppServices::Now() const {
    SayOnce();
    // The defaults of LocalDate: 1 January 1970, 00:00.
    return {};
}
std::string NullAppServices::PlatformCode() const {
    SayOnce();
    return "none";
}
Reachability NullAppServices::InternetReachability() const {
    SayOnce();
    return Reachability::NotReachable;
}

// Reads log nothing, since only a write has something to lose.
int32_t NullPrefStore::GetInt(const std::string& key) const { return values_.GetInt(key); }
bool NullPrefStore::HasKey(const std::string& key) const { return values_.HasKey(key); }
void NullPrefStore::SayOnce(const std::string& key) {
    if (said_) return;
    said_ = true;
    Log::Error("No preference store is installed: '" + key +
               "' and every later preference are kept in memory only and lost at exit");
}
void NullPrefStore::SetInt(const std::string& key, int32_t value) {
    SayOnce(key);
    values_.SetInt(key, value);
}
void NullPrefStore::SetInts(const std::vector<PrefWrite>& writes) {
    // An empty batch has no first key to name, and front() on an empty vector is undefined.
    if (!writes.empty()) SayOnce(writes.front().key);
    values_.SetInts(writes);
}

void NullAudio::SayOnce() {
    if (said_) return;
    said_ = true;
    Log::Info("No sound device is installed: sounds are silent");
}
void NullAudio::PlayOneShot(const std::string&, float) { SayOnce(); }
void NullAudio::StartLoop(const void*, const std::string&, float) { SayOnce(); }
// Silent, as StartLoop has no loop running that could be stopped or changed.
void NullAudio::StopLoop(const void*) {}
void NullAudio::SetLoopVolume(const void*, float) {}

void NullShareSheet::Share(const ShareRequest&, ShareCallback done) {
    if (!said_) Log::Info("No share sheet is installed: nothing is shared");
    said_ = true;
    // The callback runs before Share returns, so callers must be ready for an answer during their
    // own call. It is optional.
    if (done) done({ShareOutcome::NotShared, ""});
}

std::optional<std::string> NullPictureEncoder::EncodePng(const std::string& asset, int) {
    // Has no said-once flag: each failed encoding names its own asset.
    Log::Error("No picture encoder is installed: " + asset + " cannot be encoded");
    return std::nullopt;
}

void NullNotifications::Schedule(const Notification&) {
    if (!said_) Log::Info("No notification scheduler is installed: reminders are dropped");
    said_ = true;
}

}  // namespace engine
