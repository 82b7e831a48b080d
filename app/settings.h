#pragma once
// The player's settings: the addresses and account identifiers of the outside services, and the
// knobs of the desktop's demo ad network. They are read from settings.toml in the config folder
// over built-in defaults, so a missing file, a broken file or a wrong value never keeps the game
// from starting: every problem is an error line naming the file and line, and the affected value
// (or, for a file that does not parse, every value) keeps its default. Values are never written
// to the log, so keys and secrets stay out of it. Every key is documented in docs/settings.md.

#include <filesystem>
#include <string>

namespace tilemoor {

struct Settings {
    // [store]: the game's pages in the app store.
    struct Store {
        std::string rateUrl = "https://play.google.com/store/apps/details?id=com.tilemoor.game";
        std::string downloadUrl = "https://play.google.com/store/apps/details?id=com.tilemoor.game";
        bool operator==(const Store&) const = default;
    };
    // [remote_config]: where the two tuning values are fetched; an empty URL fetches nothing.
    struct RemoteConfig {
        std::string url;
        double timeoutSeconds = 5.0;
        bool operator==(const RemoteConfig&) const = default;
    };
    // [analytics]: the collector analytics reports are uploaded to; without both an address and
    // a key nothing is sent anywhere.
    struct Analytics {
        std::string url;
        std::string apiKey;
        bool operator==(const Analytics&) const = default;
    };
    // [ads]: the ad account and the desktop's demo rewarded-video network.
    struct Ads {
        std::string appId = "tilemoor-demo-app";
        std::string rewardedUnitId = "tilemoor-demo-rewarded";
        double demoLoadLatencySeconds = 2.0;
        bool demoFill = true;
        double demoFailShare = 0.0;  // 0..1: the share of demo loads that fail even with fill
        double demoVideoSeconds = 5.0;
        bool operator==(const Ads&) const = default;
    };
    // [contact]: shown in the credits.
    struct Contact {
        std::string email = "support@brindlefox.example";
        std::string artSite = "https://brindlefox.example/art";
        bool operator==(const Contact&) const = default;
    };
    // [game]: what the game screen shows.
    struct Game {
        bool showMeanings = true;
        bool operator==(const Game&) const = default;
    };

    // [reminders]: the return reminders shown while the game is away; off, none is scheduled and
    // those that earlier runs left pending are withdrawn.
    struct Reminders {
        bool enabled = true;
        bool operator==(const Reminders&) const = default;
    };

    Store store;
    RemoteConfig remoteConfig;
    Analytics analytics;
    Ads ads;
    Contact contact;
    Game game;
    Reminders reminders;

    bool operator==(const Settings&) const = default;

    static constexpr const char* kFileName = "settings.toml";

    // Reads `file` over the defaults. A missing file gives the defaults without a word.
    static Settings Load(const std::filesystem::path& file);
};

}  // namespace tilemoor
