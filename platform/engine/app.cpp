#include "platform/engine/app.h"

#include "platform/engine/log.h"

namespace engine {

namespace {
AppServices* g_services = nullptr;
bool g_quit = false;
}  // namespace

void Application::Install(AppServices* services) { g_services = services; }
std::string Application::Version() { return g_services ? g_services->Version() : "0.0.0"; }
void Application::Quit() {
    g_quit = true;
    if (g_services) g_services->Quit();
}
bool Application::QuitRequested() { return g_quit; }
void Application::OpenURL(const std::string& url) {
    if (g_services)
        g_services->OpenURL(url);
    else
        Log::Info("Open URL: " + url);
}
std::string Application::TemporaryCachePath() {
    return g_services ? g_services->TemporaryCachePath() : std::string(".");
}
LocalDate Application::Now() { return g_services ? g_services->Now() : LocalDate{}; }
std::string Application::PlatformCode() { return g_services ? g_services->PlatformCode() : "none"; }
Reachability Application::InternetReachability() {
    return g_services ? g_services->InternetReachability() : Reachability::NotReachable;
}

}  // namespace engine
