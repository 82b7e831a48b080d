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
//
// With --steady before N, the same run is played on a clock of its own instead of the window's
// loop: frame after frame without waiting, each a sixtieth of a second of the game's time (the
// player's step every third), drawn by the game's scene renderer in SDL's software renderer into
// a window of the size the game opens on a 1280 x 1024 display (489 x 870) and shown. The frames
// are then the same on every run, so what one build's drawing costs against another's can be
// counted exactly (valgrind's callgrind: the instructions of two runs of different lengths,
// subtracted, are a word's), free of the machine's load and the loop's sleeping.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

#include "main_window.h"
#include "platform/engine/app.h"
#include "platform/engine/host.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_host.h"
#include "platform/sdl/scene_renderer.h"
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
    // `now` is the run's clock (the wall clock, or the steady run's own).
    Player(engine::World& world, int words, std::function<Clock::time_point()> now = Clock::now)
        : world_(world), words_(words), now_(std::move(now)) {}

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
            if (!popupSeen_) popupSeen_ = now_();
            if (now_() - *popupSeen_ < std::chrono::milliseconds(700)) return nullptr;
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
    const std::function<Clock::time_point()> now_;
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

// The steady run (see the file's comment): 0, 1 without a window, 2 without the scene.
int RunSteady(engine::World& world, int words) {
    tilemoor::RegisterScenes(world);
    if (!world.LoadScene("Main")) return 2;
    // As the game's software window: its image in shared memory, no GL driver behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("Tilemoor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 489, 870, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    int result = renderer ? 0 : 1;
    if (renderer) {
        frontend::SceneRenderer scene(renderer, TM_ASSET_DIR);
        constexpr double kFrame = 1.0 / 60;
        long frames = 0;
        const Clock::time_point start = Clock::now();
        Player player(world, words, [&] {
            return start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(static_cast<double>(frames) * kFrame));
        });
        while (!engine::Application::QuitRequested()) {
            for (SDL_Event event; SDL_PollEvent(&event);) {
            }
            world.Step(kFrame);
            if (++frames % 3 == 0) player.Step();
            const std::vector<SDL_Rect>& changed = scene.Render(world);
            if (!changed.empty()) {
                SDL_RenderFlush(renderer);
                SDL_UpdateWindowSurfaceRects(window, changed.data(),
                                             static_cast<int>(changed.size()));
            }
        }
        player.Finish();
        std::printf("steady: %ld frames\n", frames);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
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
    if (argc > 1 && std::string_view(argv[1]) == "--steady")
        return RunSteady(world, WordsWanted(argc - 1, argv + 1));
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
