#include "platform/web/browser_app_services.h"

#include <emscripten.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/engine/log.h"
#include "platform/os/desktop_app_services.h"

namespace web {

namespace {
// In the folder the page keeps in IndexedDB, so the last remote document serves the next visit.
constexpr const char* kCacheDir = "/tilemoor/cache";
}  // namespace

BrowserAppServices::BrowserAppServices() : cachePath_(kCacheDir) {
    std::error_code ec;
    std::filesystem::create_directories(cachePath_, ec);
}

std::string BrowserAppServices::Version() const { return TM_VERSION; }

void BrowserAppServices::Quit() {
    engine::Log::Info("Quit asked: the page goes back to where the player came from");
    // The shell may say what leaving means (it keeps a history entry of its own for the back
    // key); without it, one step back, which leaves the game when it was reached from a page.
    EM_ASM({ Module.tilemoorLeave(); });
}

bool BrowserAppServices::OpenURL(const std::string& url) {
    if (!os::DesktopAppServices::IsOpenableUrl(url)) {
        engine::Log::Error("Refused to open an address that is not http, https or mailto");
        return false;
    }
    // noopener: the new tab gets no handle on this page (and so the call reports no window;
    // a blocked pop-up cannot be told apart, so the request counts as made).
    EM_ASM({ Module.tilemoorOpen(UTF8ToString($0)); }, url.c_str());
    return true;
}

engine::LocalDate BrowserAppServices::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

engine::Reachability BrowserAppServices::InternetReachability() const {
    const bool online = EM_ASM_INT({ return Module.tilemoorOnline(); }) != 0;
    return online ? engine::Reachability::ViaLocalArea : engine::Reachability::NotReachable;
}

bool ShareText(const std::string& text) {
    return EM_ASM_INT({ return Module.tilemoorShare(UTF8ToString($0)); }, text.c_str()) != 0;
}

}  // namespace web
