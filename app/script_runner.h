#pragma once
// The automation runner: reads a headless script line by line and drives the world as a player
// and the outside world would (presses, the back key, time, preferences, services), checking
// `expect` lines against what the scene shows. While it lives, the remote configuration service
// is its scripted one (the `remote` command). Exit codes: 0 when every line ran and every
// expectation held, 1 on the first failed expectation, 2 on a script error, 128 + N when stop
// signal N ended the run (see SetStopCheck). Layers above the engine add their own commands with
// AddCommand.

#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/scripted_remote_config.h"

namespace tilemoor {

// A line that cannot run: unknown command, bad arguments, an object name that matches nothing or
// several objects, a tap on an inactive object.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An expectation that did not hold.
struct ExpectFailed : std::runtime_error {
    ExpectFailed(std::string e, std::string g)
        : std::runtime_error("expectation failed"), expected(std::move(e)), got(std::move(g)) {}
    std::string expected, got;
};

class ScriptRunner {
public:
    using Args = std::vector<std::string>;
    using Command = std::function<void(const Args& args)>;
    // The longest run one `wait` or `frames` line may ask for: a day of game time.
    static constexpr int kMaxFrames = 24 * 60 * 60 * 60;
    // The picture a `screenshot` writes, and whose pixels a `dump` rectangle counts: two thirds
    // of the design canvas, sharp and small enough to keep.
    static constexpr int kPictureWidth = 720;
    static constexpr int kPictureHeight = 1280;

    ScriptRunner(engine::World& world, headless::HeadlessAppServices& app);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Adds or replaces a command; `args` excludes the command word.
    void AddCommand(const std::string& name, Command command);
    // Runs a whole script and returns the exit code; FAIL and ERROR lines go to `err`.
    int Run(std::istream& script, std::ostream& out, std::ostream& err);
    // Sets the check asked before each line and after each frame: the number of a stop signal
    // received, or 0. A nonzero answer ends the run there, with a STOPPED line and 128 + it.
    void SetStopCheck(std::function<int()> check) { stopCheck_ = std::move(check); }
    // For the script fuzzer only (no command line reaches it): a FAIL or ERROR line is written
    // and the run goes on with the next line, so fuzzed lines after a bad one still run; the exit
    // code is then that of the first bad line.
    void KeepGoingAfterBadLines() { keepGoing_ = true; }

    // --- for commands
    void RunFrames(int n);
    // The one object the name path names; a ScriptError when it names none or several.
    engine::GameObject& Object(const std::string& path) const;
    // The object, which must be active in hierarchy.
    engine::GameObject& ActiveObject(const std::string& path) const;
    void TapObject(engine::GameObject& object);
    static int ToInt(const std::string& word);
    static double ToNumber(const std::string& word);
    static bool ToBool(const std::string& word);
    static void Arity(const Args& args, size_t n, const char* usage);
    engine::World& world() { return world_; }
    headless::HeadlessAppServices& app() { return app_; }
    // The remote configuration the `remote` commands program; its owner puts it on the host
    // (engine::HostScope::SetRemoteConfig) for as long as the runner lives.
    headless::ScriptedRemoteConfig& remoteConfig() { return remoteConfig_; }
    const std::vector<std::string>& logLines() const { return logLines_; }

    // Splits a line into words: spaces separate, double quotes group (with \" and \\ inside),
    // `#` outside quotes starts a comment. A ScriptError for an unclosed quote.
    static Args Tokenize(const std::string& line);

private:
    void RegisterBuiltins();
    void Expect(const Args& args);
    void RegisterExpectations();
    std::string Dump() const;
    void Remote(const Args& args);

    engine::World& world_;
    headless::HeadlessAppServices& app_;
    headless::ScriptedRemoteConfig remoteConfig_;
    std::map<std::string, Command> commands_;
    std::vector<std::string> logLines_;
    std::ostream* out_ = nullptr;
    int logSink_ = 0;
    std::function<int()> stopCheck_;
    bool keepGoing_ = false;
};

}  // namespace tilemoor
