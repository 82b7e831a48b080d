// The tilemoor program: parses the command line, sets up the data folder, settings, log and
// stored preferences, then runs the game in a window or headless under a script.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/ads_commands.h"
#include "app/game.h"
#include "app/game_commands.h"
#include "app/script_runner.h"
#include "app/service_commands.h"
#include "app/settings.h"
#include "app/startup_notices.h"
#include "app/window.h"
#include "app/window_state.h"
#include "data/constant.h"
#include "platform/ads/scripted_ad_network.h"
#include "platform/desktop/analytics_uploader.h"
#include "platform/desktop/desktop_reminders.h"
#include "platform/engine/ad_network.h"
#include "platform/engine/analytics.h"
#include "platform/engine/host.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/random.h"
#include "platform/engine/widgets.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/recording_scheduler.h"
#include "platform/os/data_lock.h"
#include "platform/os/event_log.h"
#include "platform/os/log_sinks.h"
#include "platform/os/paths.h"
#include "platform/os/scratch_dir.h"
#include "platform/os/sqlite_pref_store.h"
#include "platform/os/stop_signals.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/video_start.h"
#include "record/user_record.h"
#include "services/ads.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/synced_pref_store.h"
#endif

namespace fs = std::filesystem;

namespace {

struct Options {
    bool headless = false;
    std::string script;
    std::string dataDir;
    std::string config;
    std::optional<uint64_t> seed;
    std::string logOut;
    std::string eventsOut;
    std::string assets;
    std::optional<bool> reminders;  // --reminders / --no-reminders, over the setting
};

// Whether the run schedules return reminders: the command line's switch, else the setting.
bool RemindersOn(const Options& options, const tilemoor::Settings& settings) {
    return options.reminders.value_or(settings.reminders.enabled);
}

int RunHeadless(const Options& options, const fs::path& dataDir, const fs::path& assetDir,
                engine::HostScope& host, engine::SaveProblem saving, bool recordDamaged,
                const tilemoor::Settings& settings) {
    std::ifstream script(options.script);
    if (!script) {
        std::cerr << "tilemoor: cannot read the script '" << options.script << "'\n";
        return 2;
    }
    headless::HeadlessAppServices app(TM_VERSION, dataDir / "cache");
    std::error_code cacheError;  // an unusable data folder has no cache either; the run goes on
    fs::create_directories(dataDir / "cache", cacheError);
    headless::RecordingAudio audio;
    host.SetApp(&app);
    host.SetAudio(&audio);
    engine::Random::Seed(options.seed.value_or(1));
    tilemoor::ShareServices sharing(host, assetDir.string(), [&app](const std::string& text) {
        return app.SetClipboard(text);
    });

    engine::World world;
    headless::RecordingScheduler reminders([&world] { return world.time(); });
    if (RemindersOn(options, settings)) host.SetNotifications(&reminders);
    ads::ScriptedAdNetwork adNetwork(world, settings.ads.demoVideoSeconds);
    host.SetAds(&adNetwork);
    tilemoor::RegisterScenes(world);
    world.LoadScene(tilemoor::FirstScene());
    tilemoor::AddStartupNotices(world, tilemoor::StartupMessages(saving, recordDamaged));
    tilemoor::AddSavingNotices(world);
    tilemoor::ScriptRunner runner(world, app);
    host.SetRemoteConfig(&runner.remoteConfig());
    tilemoor::AddGameCommands(runner, assetDir.string());
    tilemoor::AddServiceCommands(runner, reminders);
    tilemoor::AddAdsCommands(runner, adNetwork);
    runner.SetStopCheck(os::StopSignal);
    int code = runner.Run(script, std::cout, std::cerr);
    host.SetRemoteConfig(nullptr);
    host.SetAds(nullptr);
    host.SetNotifications(nullptr);
    host.SetAudio(nullptr);
    host.SetApp(nullptr);
    return code;
}

// A folder as --help shows it: with a trailing separator, or a note when there is none.
std::string Shown(const fs::path& folder) {
    return folder.empty() ? std::string("(none: no home folder)") : (folder / "").string();
}

// The end of --help: the folders and files the game uses, as they are for this account, and the
// environment it reads.
std::string FilesAndEnvironmentHelp() {
    std::string assetError;
    const fs::path assets = os::LocateAssetDir({}, os::ExecutableDir(), &assetError);
    const fs::path config = os::DefaultConfigDir();
    std::string text = "Folders and files (for this account; --data-dir and --config move them):\n";
    auto line = [&text](const std::string& what, const std::string& where) {
        text +=
            "  " + what + std::string(what.size() < 16 ? 16 - what.size() : 1, ' ') + where + "\n";
    };
    const std::string data = Shown(os::DefaultDataDir());
    line("player record", data + os::SqlitePrefStore::kFileName);
    line("play reports",
         data + os::kEventLogFileName + ", with " + os::kInstallIdFileName + " and upload-queue/");
    line("settings",
         config.empty() ? Shown(config) : (config / tilemoor::Settings::kFileName).string());
    line("window state",
         config.empty() ? Shown(config) : (config / tilemoor::kWindowFileName).string());
    line("log",
         Shown(os::DefaultStateDir()) + os::kLogFileName + " (with --data-dir: in that folder)");
    line("cache", Shown(os::DefaultCacheDir()) +
                      " (the share picture, the last remote tuning, rasters/, compose/)");
    line("assets", assets.empty() ? assetError : Shown(assets));
    text +=
        "\nEnvironment:\n"
        "  XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_CACHE_HOME\n"
        "                  the base folders above (by default ~/.local/share, ~/.config,\n"
        "                  ~/.local/state and ~/.cache in HOME)\n"
        "  TILEMOOR_ASSETS the asset folder, when --assets is not given\n"
        "  TILEMOOR_RENDERER\n"
        "                  software or accelerated: the window's renderer (by default software\n"
        "                  when the machine shows no GPU or LIBGL_ALWAYS_SOFTWARE is set)\n"
        "  TILEMOOR_FRAME_LOG\n"
        "                  1: log how long the window's frames take\n"
        "  XCOMPOSECACHE   where libX11 keeps the parsed compose table (by default compose/\n"
        "                  in the cache folder)\n"
        "  PATH            where xdg-open, xdg-mime, systemd-run, systemctl and gdbus are found\n"
        "  SDL_*           SDL's own variables (SDL_VIDEODRIVER, SDL_AUDIODRIVER, ...)\n";
    return text;
}

// Reads the command line into `options`; the exit code when the run ends here (help, version, a
// usage error).
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App cli{"Tilemoor: spell four-tile words in English or Hindi.", "tilemoor"};
    cli.set_version_flag("--version", std::string("tilemoor ") + TM_VERSION);
    cli.add_flag("--headless", options.headless, "Run without a window, driven by --script");
    cli.add_option("--script", options.script, "Automation script to run headless")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("FILE");
    cli.add_option("--data-dir", options.dataDir,
                   "Folder for the player record, play reports and log (default: the user's "
                   "data folder, the log in the state folder; headless: a fresh temporary folder)")
        ->type_name("DIR");
    cli.add_option("--config", options.config,
                   "Settings file (default: settings.toml in the user's config folder)")
        ->type_name("FILE");
    cli.add_option("--seed", options.seed, "Seed of the random source")->type_name("N");
    cli.add_option("--log-out", options.logOut, "Also write every log line to this file")
        ->type_name("FILE");
    cli.add_option("--events-out", options.eventsOut,
                   "Headless: write every analytics report to this file, one JSON object a line")
        ->type_name("FILE");
    cli.add_option("--assets", options.assets,
                   "Folder of the game's art, fonts and sound (default: $TILEMOOR_ASSETS, else "
                   "share/tilemoor beside the program's folder)")
        ->type_name("DIR");
    // Given both, --no-reminders wins (CLI11 runs the callbacks in the order they are added).
    cli.add_flag_callback(
        "--reminders", [&options] { options.reminders = true; },
        "Schedule return reminders while the game is away (the default, unless the settings' "
        "[reminders] enabled is false)");
    cli.add_flag_callback(
        "--no-reminders", [&options] { options.reminders = false; },
        "Schedule no return reminders, and withdraw those that earlier runs left pending");
    cli.footer(FilesAndEnvironmentHelp);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with code 0; a bad command line is a usage error.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    if (options.headless && options.script.empty()) {
        std::cerr << "tilemoor: --headless needs --script FILE\n";
        return 2;
    }
    if (!options.headless && !options.script.empty()) {
        std::cerr << "tilemoor: --script runs only with --headless\n";
        return 2;
    }
    return std::nullopt;
}

// The data folder of the run and what guards it.
struct DataFolder {
    std::optional<os::ScratchDir> scratch;  // headless without --data-dir; removed at the end
    fs::path path;
    bool usable = false;
    std::string error;  // why it is not usable
    std::optional<os::DataFolderLock> lock;
};

// Chooses, makes and locks the data folder; the exit code when another game holds it.
std::optional<int> OpenDataFolder(const Options& options, DataFolder& folder) {
    folder.path = options.dataDir;
    if (folder.path.empty()) {
        if (options.headless) {
            folder.scratch.emplace();
            folder.path = folder.scratch->path();
        } else {
            folder.path = os::DefaultDataDir();
        }
    }
    const bool existed = !folder.path.empty() && fs::exists(folder.path);
    folder.usable = os::EnsureDirectory(folder.path, &folder.error);
    // The player's record is private: a folder the game makes, and its own default folder, are
    // readable by the user only. A folder given with --data-dir that existed keeps its rights.
    if (folder.usable && (!existed || options.dataDir.empty())) os::MakePrivate(folder.path);
    // One game per data folder, for the life of the process; checked before anything in the
    // folder (log files, record) is touched.
    if (folder.usable) {
        folder.lock.emplace(folder.path);
        if (folder.lock->state() == os::DataFolderLock::State::Taken) {
            std::cerr << "tilemoor: " << folder.lock->reason() << "; this one exits\n";
            if (options.headless) return 2;
            frontend::ShowStartError("Tilemoor is already running",
                                     "Tilemoor is already running: " + folder.lock->reason() +
                                         ".\nSwitch to the open game window to play on.");
            return 1;
        }
    }
    return std::nullopt;
}

// The folder of the log file: the state folder; a run given its own data folder (--data-dir, or
// a headless run's scratch folder) keeps its log there with everything else. Logs an earlier
// version left in the data folder move to the state folder. Empty `stateError` when it is usable.
fs::path LogFolder(const Options& options, const DataFolder& folder, std::string& stateError) {
    if (options.headless || !options.dataDir.empty()) return folder.path;
    const fs::path state = os::DefaultStateDir();
    const bool existed = !state.empty() && fs::exists(state);
    if (!os::EnsureDirectory(state, &stateError)) return folder.path;
    if (!existed) os::MakePrivate(state);
    if (folder.usable) os::MoveLogFiles(folder.path, state);
    return state;
}

// Installs the log's sinks: the log folder's files and the --log-out file; false when that file
// cannot be written.
bool InstallLogs(const Options& options, const DataFolder& folder, engine::HostScope& host) {
    std::string stateError;
    const fs::path logFolder = LogFolder(options, folder, stateError);
    host.AdoptLogSinks(os::InstallDesktopLogSinks(logFolder, !options.headless));
    if (!stateError.empty())
        engine::Log::Error("The state folder '" + os::DefaultStateDir().string() +
                           "' cannot be used (" + stateError +
                           "); the log is kept in the data folder");
    if (!options.logOut.empty()) {
        auto sink = os::InstallLogFile(options.logOut, os::FileLogSink::Mode::Truncate);
        if (!sink) {
            std::cerr << "tilemoor: cannot write the log file '" << options.logOut << "'\n";
            return false;
        }
        host.AdoptLogSinks({*sink});
    }
    return true;
}

// Says in the log what the data folder could not give: progress kept, or its lock.
void LogDataFolderState(const DataFolder& folder) {
    // Without a usable data folder the game still runs; the record then lives in memory only.
    if (!folder.usable)
        engine::Log::Error("The data folder '" + folder.path.string() + "' cannot be used (" +
                           folder.error + "); progress will not be kept");

    if (folder.lock && folder.lock->state() == os::DataFolderLock::State::Unavailable)
        engine::Log::Info("The data folder is not locked (" + folder.lock->reason() + ")");
}

// Where the run's analytics reports go: every report is stamped once and goes to the event log
// in the data folder, to the --events-out file and, from the window, to the uploader.
struct Reports {
    std::unique_ptr<os::JsonLinesFile> eventsOut;
    std::unique_ptr<os::JsonLinesFile> eventLog;
    std::string installId;
    std::unique_ptr<desktop::AnalyticsUploader> uploader;
    int sink = -1;
};

// Opens the --events-out file; false when it cannot be written.
bool OpenEventsOut(const Options& options, Reports& reports) {
    if (options.eventsOut.empty()) return true;
    std::string error;
    reports.eventsOut = os::JsonLinesFile::Open(options.eventsOut, true, 0, &error);
    if (!reports.eventsOut) {
        std::cerr << "tilemoor: cannot write the events file '" << options.eventsOut << "' ("
                  << error << ")\n";
        return false;
    }
    return true;
}

// Reads (or makes) the install id and opens the event log in the data folder: the report files
// the opening of the player's record brings with it.
void OpenReportFiles(const DataFolder& folder, Reports& reports) {
    reports.installId = os::NewUuid();
    if (folder.usable) {
        reports.installId = os::LoadOrCreateInstallId(folder.path);
        std::string error;
        reports.eventLog = os::JsonLinesFile::Open(folder.path / os::kEventLogFileName, false,
                                                   os::kEventLogBytes, &error);
        if (!reports.eventLog)
            engine::Log::Error("Cannot write the event log in the data folder (" + error +
                               "); reports are not kept");
    }
}

// Starts the uploader and taking the run's reports (after OpenReportFiles).
void StartReports(const Options& options, const DataFolder& folder,
                  const tilemoor::Settings& settings, Reports& reports) {
    // Reports leave the machine only from the window, with a configured collector and key.
    if (!options.headless && folder.usable && !settings.analytics.url.empty() &&
        !settings.analytics.apiKey.empty()) {
        desktop::UploadConfig upload;
        upload.url = settings.analytics.url;
        upload.apiKey = settings.analytics.apiKey;
        upload.queueDir = folder.path / "upload-queue";
        std::string error;
        reports.uploader = desktop::AnalyticsUploader::Start(upload, &error);
        if (!reports.uploader) engine::Log::Error("Analytics upload is off: " + error);
    }
    reports.sink = engine::Analytics::AddSink([&reports](const engine::AnalyticsEvent& event) {
        if (reports.eventsOut) reports.eventsOut->Append(os::AutomationLine(event));
        os::StampedEvent stamped = os::Stamp(event, reports.installId);
        if (reports.eventLog) reports.eventLog->Append(os::EventLogLine(stamped));
        if (reports.uploader) reports.uploader->Enqueue(stamped);
    });
}

// Stops taking reports and sends what the uploader still holds, for a few seconds at most.
void StopReports(Reports& reports) {
    engine::Analytics::RemoveSink(reports.sink);
    reports.uploader.reset();
}

// Hands the settings that game code reads as process-wide values to it.
void ApplySettings(const tilemoor::Settings& settings) {
    tilemoor::Constant::URL_RATE = settings.store.rateUrl;
    tilemoor::Constant::URL_DOWNLOAD = settings.store.downloadUrl;
    tilemoor::Constant::CONTACT_EMAIL = settings.contact.email;
    tilemoor::Constant::ART_SITE = settings.contact.artSite;
    tilemoor::Constant::SHOW_MEANINGS = settings.game.showMeanings;
    tilemoor::Ads::appId = settings.ads.appId;
    tilemoor::Ads::rewardedUnitId = settings.ads.rewardedUnitId;
}

// What a record made in this run starts with: on the desktop, a window's new player's first-run
// values, so that the first scene finds the record created and commits nothing. A headless run's
// script may set values before its first scene, and a page copies its record into the browser's
// storage only with a commit made through it: there the record is made empty, and the first
// scene creates it.
std::vector<engine::PrefWrite> NewRecordValues(const Options& options) {
#if defined(__EMSCRIPTEN__)
    (void)options;
    return {};
#else
    if (options.headless) return {};
    return tilemoor::UserRecord::FirstRunValues();
#endif
}

// Work run on a thread of its own where the build has threads (else at once, when made); Wait
// and the destructor return once it has ended.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> work) : work_(std::move(work)) {
#if defined(__EMSCRIPTEN__)
        work_();
#else
        try {
            thread_ = std::thread([this] { work_(); });
        } catch (const std::system_error&) {
            work_();  // no thread could be made: the work is done here
        }
#endif
    }
    ~BackgroundWork() { Wait(); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::function<void()> work_;
    std::thread thread_;
};

// Runs the game in the window until it is closed.
int RunWindowed(const Options& options, const fs::path& assetDir, const fs::path& configFile,
                engine::HostScope& host, bool newPlayer,
                std::function<tilemoor::RecordState()> record, const tilemoor::Settings& settings) {
    tilemoor::WindowRun run{.seed = options.seed,
                            .assetDir = assetDir.string(),
                            .windowFile = configFile.has_parent_path()
                                              ? configFile.parent_path() / tilemoor::kWindowFileName
                                              : fs::path(),
                            .record = std::move(record),
                            .newPlayer = newPlayer,
                            .ads = settings.ads,
                            .remoteConfig = settings.remoteConfig};
#if defined(__EMSCRIPTEN__)
    // A page cannot schedule a notification that fires after it is closed.
    engine::Log::Info("Reminders: none in the browser (a closed page cannot schedule them)");
    return tilemoor::RunWindow(run, host);
#else
    // Return reminders through the desktop's notifications, for as long as the window runs.
    // Turned off, none is scheduled and those that earlier runs left pending are withdrawn.
    desktop::DesktopReminders reminders;
    if (RemindersOn(options, settings)) {
        host.SetNotifications(&reminders);
    } else {
        reminders.CancelAll();
        engine::Log::Info(
            "Return reminders are off; any left pending by earlier runs are withdrawn");
    }
    int code = tilemoor::RunWindow(run, host);
    host.SetNotifications(nullptr);
    return code;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: SIGTERM, SIGINT and SIGHUP end the run as a normal quit does
    // (held from here, taken once the watch starts below).
    os::HoldStopSignals();
    Options options;
    if (auto exit = ParseOptions(argc, argv, options)) return *exit;
    // Before any thread starts (it sets the environment) and before the window opens.
    if (!options.headless) os::UseComposeCache(os::DefaultCacheDir() / "compose");
    // The window's video starts while the process has one thread (VideoStart says why); it is
    // given back last, after the window has closed.
    std::optional<frontend::VideoStart> video;
    if (!options.headless) video.emplace();

    std::string assetError;
    fs::path assetDir = os::LocateAssetDir(options.assets, os::ExecutableDir(), &assetError);
    if (assetDir.empty()) {
        // A broken install: a start from the desktop's menu has no terminal to show this in.
        // Still one thread here: SDL's dialog forks, and a fork beside a thread that is just
        // starting can leave the child waiting on a lock that thread held.
        std::cerr << "tilemoor: " << assetError << "\n";
        if (!options.headless)
            frontend::ShowStartError("Tilemoor cannot start",
                                     "Tilemoor cannot start: " + assetError);
        return 2;
    }
    os::WatchStopSignals();

    DataFolder folder;
    // The host bundle of the run: log sinks, preference store, then the front's services and
    // sound device, all removed when it ends (before the scratch folder goes).
    engine::HostScope host;
    if (auto exit = OpenDataFolder(options, folder)) return *exit;
    if (!InstallLogs(options, folder, host)) return 2;
    Reports reports;
    if (!OpenEventsOut(options, reports)) return 2;
    LogDataFolderState(folder);

    fs::path configFile = options.config.empty()
                              ? os::DefaultConfigDir() / tilemoor::Settings::kFileName
                              : fs::path(options.config);
    tilemoor::Settings settings = tilemoor::Settings::Load(configFile);

    // The player's record and the report files. A window's start opens them on a thread of
    // their own while the window opens (the record's first commits wait on the disk), and the
    // window takes them before it makes its first scene; everything else opens them here.
    std::unique_ptr<os::SqlitePrefStore> store;
    auto openRecord = [&] {
        store = os::SqlitePrefStore::Open(folder.path, NewRecordValues(options));
        OpenReportFiles(folder, reports);
    };
#if defined(__EMSCRIPTEN__)
    std::optional<web::SyncedPrefStore> synced;
#endif
    // Hands the opened record to the host and starts the reports; says how the record opened.
    auto useRecord = [&] {
#if defined(__EMSCRIPTEN__)
        // In a browser page every commit is copied into the browser's storage at once.
        host.SetPrefs(&synced.emplace(*store));
#else
        host.SetPrefs(store.get());
#endif
        StartReports(options, folder, settings, reports);
        // Why progress is not kept in this run, for the player's notice (None: it is).
        return tilemoor::RecordState{
            .saving = !folder.usable ? engine::SaveProblem::Failed : store->OpenProblem(),
            .damaged = !store->DamagedSetAside().empty()};
    };
    ApplySettings(settings);
    int code = 2;
    if (options.headless) {
        openRecord();
        const tilemoor::RecordState record = useRecord();
        code = RunHeadless(options, folder.path, assetDir, host, record.saving, record.damaged,
                           settings);
    } else {
        std::error_code ec;
        const bool newPlayer =
            folder.usable && !fs::exists(folder.path / os::SqlitePrefStore::kFileName, ec) && !ec;
        BackgroundWork opening(openRecord);
        code = RunWindowed(
            options, assetDir, configFile, host, newPlayer,
            [&] {
                opening.Wait();
                return useRecord();
            },
            settings);
    }
    if (int signal = os::StopSignal())
        engine::Log::Info("Stopped by signal " + std::to_string(signal) + "; quitting as asked");
    StopReports(reports);
    host.SetPrefs(nullptr);
    return code;
}
