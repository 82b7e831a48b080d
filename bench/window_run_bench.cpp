// A whole classic run played in a real window, to see whether memory and time stay flat over it.
// The window is built as the game builds it (the same front end, renderer choice and assets) and
// opens "Main" on a fresh in-memory record with the lesson done. A player thread wakes every
// 50 ms and posts one step to the world's thread: with the reward popup open and settled it
// presses the popup's close button; with a word in play it presses the letter button that shows
// the word's next unit; else it waits, as a player waits for the deal. A press is a pointer down
// at the button's centre on the canvas and, one step later, the pointer up there: the world's
// own input path that the window feeds from the mouse, hit test included (a press goes only to a
// button that is on top). Every 50 words, and at the end, it prints the words done, wall and CPU
// seconds, VmRSS and VmHWM. It plays N words (argument, else TILEMOOR_RUN_WORDS, else 550, the
// whole classic list) and quits. TILEMOOR_FRAME_LOG=1 adds the window's frame-time lines.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "main_window.h"
#include "platform/engine/app.h"
#include "platform/engine/host.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_host.h"
#include "puzzle/word_game_manager.h"
#include "record/user_record.h"

namespace {

using Clock = std::chrono::steady_clock;

// The value of a "Key:  123 kB" line of /proc/self/status, in MB; -1 when missing.
double StatusMB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024;
    return -1;
}

// Plays the run, one step at a time on the world's thread.
class Player {
public:
    Player(engine::World& world, int words) : world_(world), words_(words) {}

    void Step() {
        if (held_) {  // the press of the last step is released where it was made
            world_.PointerUp(heldAt_);
            held_ = false;
            return;
        }
        int done = tilemoor::UserRecord::GetWordCount() - firstWord_;
        if (done > reported_ && (done % 50 == 0 || done >= words_)) Report(done);
        if (done >= words_) {
            engine::Application::Quit();
            return;
        }
        if (engine::GameObject* target = Target()) Press(*target);
    }

    // The line after the last word: totals.
    void Finish() const {
        double wall = Seconds(), cpu = Cpu();
        int done = std::max(1, reported_);
        std::printf(
            "run: %d words, %d reward popups closed, %.1f s wall (%.3f s a word), %.1f s "
            "CPU (%.3f s a word), peak RSS %.1f MB\n",
            reported_, popupsClosed_, wall, wall / done, cpu, cpu / done, StatusMB("VmHWM"));
    }

private:
    // What a player would press now, or null while nothing is to be pressed.
    engine::GameObject* Target() {
        auto* game = tilemoor::WordGameManager::instance;
        if (!game) return nullptr;
        engine::GameObject& popup = *game->rewardPopup;
        if (popup.activeInHierarchy()) {  // closed once its pop-in (0.6 s) has played
            if (!popupSeen_) popupSeen_ = Clock::now();
            if (Clock::now() - *popupSeen_ < std::chrono::milliseconds(700)) return nullptr;
            auto found = world_.FindAll("Reward/BtnCancel");
            engine::GameObject* close = found.empty() ? nullptr : OnTop(*found.front());
            if (close) ++popupsClosed_;
            return close;
        }
        popupSeen_.reset();
        if (!tilemoor::WordGameManager::WordInPlay() || game->WORD_COUNT > 3) return nullptr;
        const std::string unit = game->UnitsInPlay()[game->WORD_COUNT];
        for (int i = 0; i < 4; ++i) {
            engine::Button& b = *game->buttonAns[i];
            if (b.interactable && b.gameObject().activeInHierarchy() &&
                game->textAns[i]->text == unit)
                return OnTop(b.gameObject());
        }
        return nullptr;
    }

    // The object when a press at its centre reaches it (nothing covers it), else null.
    engine::GameObject* OnTop(engine::GameObject& object) const {
        return world_.HitTest(object.CanvasRect().Center()) == &object ? &object : nullptr;
    }

    void Press(engine::GameObject& object) {
        heldAt_ = object.CanvasRect().Center();
        world_.PointerDown(heldAt_);
        held_ = true;
    }

    void Report(int done) {
        reported_ = done;
        std::printf("%4d words  %7.1f s wall  %6.1f s CPU  VmRSS %6.1f MB  VmHWM %6.1f MB\n", done,
                    Seconds(), Cpu(), StatusMB("VmRSS"), StatusMB("VmHWM"));
        std::fflush(stdout);
    }

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    static double Cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

    engine::World& world_;
    const int words_;
    const int firstWord_ = tilemoor::UserRecord::GetWordCount();
    const Clock::time_point start_ = Clock::now();
    int reported_ = 0;
    bool held_ = false;
    int popupsClosed_ = 0;
    std::optional<Clock::time_point> popupSeen_;  // when the open reward popup was first seen
    engine::Vec2 heldAt_{};
};

int WordsWanted(int argc, char** argv) {
    const char* text = argc > 1 ? argv[1] : std::getenv("TILEMOOR_RUN_WORDS");
    int words = text ? std::atoi(text) : 550;
    return words > 0 ? words : 550;
}

}  // namespace

int main(int argc, char** argv) {
    engine::MemoryPrefStore store;
    headless::HeadlessAppServices app("bench", "/tmp");
    engine::HostScope host({.app = &app, .prefs = &store});
    host.AddLogSink([](double, engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Info && text.find("Frame log") == std::string_view::npos)
            return;  // the puzzle's per-word lines would drown the figures
        std::fprintf(stderr, "%s %.*s\n", engine::Log::LevelName(level),
                     static_cast<int>(text.size()), text.data());
    });
    // A new record (at the first word: the whole classic list lies ahead), English, lesson done.
    tilemoor::UserRecord::CreateDataBase();
    tilemoor::UserRecord::SetLang(1);
    tilemoor::UserRecord::SetTuto(1);

    engine::World world;
    frontend::FrontEnd frontEnd;
    if (int failed = bench::OpenMainWindow(world, frontEnd)) return failed;

    Player player(world, WordsWanted(argc, argv));
    std::atomic<bool> running{true};
    std::thread pacer([&] {
        while (running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            world.Post([&player] { player.Step(); });
        }
    });
    int result = frontEnd.Run(world);
    running = false;
    pacer.join();
    player.Finish();
    return result;
}
