#pragma once
// The application services of the desktop game, answered from the operating system: the version
// the build was made from, a quit request the front end polls, opening web and mail addresses in
// the user's programs, the game's page in the software centre, a per-user cache folder, the local clock, the platform code and a network
// check that sends no traffic.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/app.h"

namespace os {

class DesktopAppServices final : public engine::AppServices {
public:
    // `cacheDir` replaces the default cache folder (tests and runs with their own data folder);
    // empty picks the per-user cache folder, or a folder under the system's temporary folder when
    // that cannot be created. The folder is created here.
    explicit DesktopAppServices(std::filesystem::path cacheDir = {});

    std::string Version() const override;
    // Records the request; the front end ends the frame loop when it sees QuitRequested().
    void Quit() override;
    // Opens an http, https or mailto address with the desktop's opener, without a shell; any
    // other address is refused with an error line. False when refused or the opener did not start.
    bool OpenURL(const std::string& url) override;
    // Opens StorePageAddress(url): the software centre's page, else the rating page `url`.
    bool OpenStorePage(const std::string& url) override;
    // The game's page in the desktop's software centre ("appstream:" and the game's AppStream id)
    // when a handler of appstream: addresses is registered, else `url`.
    static std::string StorePageAddress(const std::string& url);
    std::string TemporaryCachePath() const override { return cachePath_; }
    engine::LocalDate Now() const override;
    std::string PlatformCode() const override;
    engine::Reachability InternetReachability() const override;

    bool QuitRequested() const { return quitRequested_; }

    // Whether OpenURL hands `url` to the system: an http://, https:// or mailto: address of at
    // most 4096 characters, all of them characters that a URL may hold (RFC 3986).
    static bool IsOpenableUrl(std::string_view url);

private:
    std::string cachePath_;
    bool quitRequested_ = false;
};

}  // namespace os
