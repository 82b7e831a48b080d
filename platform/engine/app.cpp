/*
 * Forwards application calls to whatever HostApp() returns at that moment, so a host installed
 * later takes effect on the next call. The quit request is the one thing kept here, in a flag that
 * outlasts any host.
 */
#include "platform/engine/app.h"

#include "platform/engine/host.h"

namespace engine {

namespace {
bool g_quit = false;
}  // namespace

std::string Application::Version() { return HostApp().Version(); }
void Application::Quit() {
    // Set before the host is told, so QuitRequested() is already true inside the host's Quit().
    g_quit = true;
    HostApp().Quit();
}
bool Application::QuitRequested() { return g_quit; }
void Application::ClearQuitRequest() { g_quit = false; }
bool Application::OpenURL(const std::string& url) { return HostApp().OpenURL(url); }
bool Application::OpenStorePage(const std::string& url) { return HostApp().OpenStorePage(url); }
std::string Application::TemporaryCachePath() { return HostApp().TemporaryCachePath(); }
LocalDate Application::Now() { return HostApp().Now(); }
std::string Application::PlatformCode() { return HostApp().PlatformCode(); }
Reachability Application::InternetReachability() { return HostApp().InternetReachability(); }

}  // namespace engine
