#pragma once
// Application services the game asks of its host: version, quitting, opening a URL or the game's
// store page, the temporary cache folder, the local date, the platform code and whether a network is reachable.
// The desktop host answers from the operating system; the headless host from the script.

#include <string>

namespace engine {

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
};

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

class AppServices {
public:
    virtual ~AppServices() = default;
    virtual std::string Version() const = 0;
    virtual void Quit() = 0;
    // Hands the address to the system's opener; false when nothing could be started for it.
    virtual bool OpenURL(const std::string& url) = 0;
    // Opens the game's page where the platform's users rate software: a host with a store of its
    // own opens it there; the others (this default) open `url`, the rating page of the settings.
    virtual bool OpenStorePage(const std::string& url) { return OpenURL(url); }
    virtual std::string TemporaryCachePath() const = 0;
    virtual LocalDate Now() const = 0;
    virtual std::string PlatformCode()
        const = 0;  // "linux", "windows", "osx", "android", "headless"
    virtual Reachability InternetReachability() const = 0;
};

// Static front over the host's services (engine::HostScope installs them; without, the named
// NullAppServices answers).
class Application {
public:
    static std::string Version();
    static void Quit();
    static bool QuitRequested();
    // Forgets a quit request, for a host that runs the game again in the same process (tests).
    static void ClearQuitRequest();
    static bool OpenURL(const std::string& url);
    static bool OpenStorePage(const std::string& url);
    static std::string TemporaryCachePath();
    static LocalDate Now();
    static std::string PlatformCode();
    static Reachability InternetReachability();
};

}  // namespace engine
