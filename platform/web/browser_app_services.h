#pragma once
// The application services of the game in a browser page: the version, opening an address in a
// new tab, a cache folder kept with the record in IndexedDB, the local clock, the platform code "web" and the
// browser's own word on whether it is online. Quitting hands the page to the player's browser:
// it goes back to the page before the game where there is one, and otherwise the game plays on.

#include <string>

#include "platform/engine/app.h"

namespace web {

class BrowserAppServices final : public engine::AppServices {
public:
    BrowserAppServices();

    std::string Version() const override;
    void Quit() override;
    // Opens an http, https or mailto address in a new tab (without handing it this page); any
    // other address is refused with an error line.
    bool OpenURL(const std::string& url) override;
    std::string TemporaryCachePath() const override { return cachePath_; }
    engine::LocalDate Now() const override;
    std::string PlatformCode() const override { return "web"; }
    engine::Reachability InternetReachability() const override;

private:
    std::string cachePath_;
};

// Hands the share text to the browser: its share sheet (the Web Share API) where it has one,
// else the clipboard. False when the browser offers neither.
bool ShareText(const std::string& text);

}  // namespace web
