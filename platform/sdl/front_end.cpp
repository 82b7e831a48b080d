#include "platform/sdl/front_end.h"

#include <SDL2/SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <emscripten/eventloop.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/os/freed_memory.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/frame_stats.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/raster_store.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/system_fonts.h"
#include "platform/sdl/video_start.h"

namespace frontend {

namespace {

constexpr double kMaxFrameSeconds = 0.1;
#if !defined(__EMSCRIPTEN__)
constexpr double kFrameWithoutVsync = 1.0 / 60.0;
// Shortest frame even with vsync, for drivers that claim it but do not wait.
constexpr double kShortestFrame = 1.0 / 200.0;
#endif

// Seconds between two readings of SDL's performance counter.
double Seconds(Uint64 from, Uint64 to) {
    return (to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

struct FrontEnd::Impl {
    FrontEndOptions options;
    bool videoInit = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool vsync = false;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<MixerAudio> audio;
    bool audioTried = false;  // the device has been opened or found missing
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    WindowPlacement normal;  // the last rectangle while neither maximised nor fullscreen
    Uint32 windowFlags =
        0;  // what the renderer needs of the window (OpenGL for an accelerated one)
    // Whether the window's pixels follow the display's density (false only for a page without
    // WebGL, whose software picture has the canvas's size in CSS pixels).
    bool highDpi = true;
    Uint32 wakeEvent = 0;  // pushed by World::Post to end the event wait
    bool holding = false;  // a frame drew since the loop last let go at rest (PlanRest)
    Uint64 openedAt = 0;

    ~Impl();
    // The canvas point under a point in window coordinates (which differ from device pixels on
    // high-DPI displays).
    engine::Vec2 WindowToCanvas(float x, float y) const;
    // The canvas point under a touch, given in 0..1 of the window.
    engine::Vec2 TouchToCanvas(float x, float y) const;
    // Passes one event on to the world; false when it asks to close.
    bool Handle(const SDL_Event& event, engine::World& world);
    // Shown, hidden, moved, resized, focused: the window's own events.
    void HandleWindowEvent(const SDL_WindowEvent& event, engine::World& world);
    // Presses, touches, the wheel, keys and typed text; false when a key asks to quit.
    bool HandleInput(const SDL_Event& event, engine::World& world);
    // Window keys (fullscreen, quit); true when the key was one of them.
    bool HandleWindowKey(const SDL_Keysym& key, bool& running);
    // Focus keys (Tab, arrows, Enter, Space); true when the key was one of them.
    static bool HandleFocusKey(const SDL_KeyboardEvent& key, engine::World& world);
    // The hand over a pressable button, the arrow elsewhere. Both are made when the pointer
    // first needs the hand: reading the cursor theme takes more than half a millisecond that the
    // window's first frame does not wait for.
    void UpdateCursor(const engine::World& world);
    SDL_Cursor* handCursor = nullptr;
    SDL_Cursor* arrowCursor = nullptr;
    bool cursorsMade = false;
    bool handShown = false;
    // Notes the window's rectangle while it is in its normal state.
    void RememberNormal();
    WindowPlacement Placement() const;
    // Creates the window at the options' placement (or a default one); false on failure.
    bool OpenWindow();
    // Starts rasterising the window's icon on a thread of its own (at once where there is none),
    // so that it is made while the window is created; SetIcon sets what it made.
    void StartIcon();
    void SetIcon();
    std::string iconError;           // why the icon could not be made, set with it
    std::future<SDL_Surface*> icon;  // the icon's raster being made, from StartIcon (after
                                     // iconError, which it writes: it goes first)
    // Draws the frame stepped at `frameStart` and shows what changed, unless the window is
    // minimised or hidden; false then. Adds the frame to `stats`. With a `pacer`, a frame drawn
    // in the window by SDL's software renderer that changed something is shown the pacer's
    // steady delay after its start (FramePacer::ShowDelay), and one that changed nothing ends
    // when drawn; without a pacer, or drawn by a GPU, every frame is shown as soon as it is drawn.
    bool DrawFrame(engine::World& world, Uint64 frameStart, std::optional<FrameStats>& stats,
                   Uint64& lastPresent, FramePacer* pacer = nullptr);
    // Starts opening the sound device after the first frame, and finishes the opening once done.
    void OpenAudioWhenDrawn(const std::function<void()>& wake);
    // Sleeps until an event, posted work or the world's next due timer (`slept` says how long it
    // chose to wait); false when the event that woke it asks to close.
    bool RestUntilWoken(engine::World& world, double& slept);
};

void FrontEnd::Impl::RememberNormal() {
    Uint32 flags = SDL_GetWindowFlags(window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window, &normal.x, &normal.y);
    SDL_GetWindowSize(window, &normal.width, &normal.height);
}

WindowPlacement FrontEnd::Impl::Placement() const {
    if (!window) return normal;
    WindowPlacement p = normal;
    Uint32 flags = SDL_GetWindowFlags(window);
    p.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    p.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    return p;
}

bool FrontEnd::Impl::HandleWindowKey(const SDL_Keysym& key, bool& running) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    if (key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))) {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!full) RememberNormal();
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            engine::Log::Error(std::string("Cannot change fullscreen: ") + SDL_GetError());
        return true;
    }
    if (ctrl && key.sym == SDLK_q) {
        running = false;
        return true;
    }
    return false;
}

bool FrontEnd::Impl::HandleFocusKey(const SDL_KeyboardEvent& key, engine::World& world) {
    const Uint16 mod = key.keysym.mod;
    if (mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) return false;
    std::optional<engine::FocusMove> move;
    switch (key.keysym.sym) {
        case SDLK_TAB:
            move = mod & KMOD_SHIFT ? engine::FocusMove::Previous : engine::FocusMove::Next;
            break;
        case SDLK_LEFT:
            move = engine::FocusMove::Left;
            break;
        case SDLK_RIGHT:
            move = engine::FocusMove::Right;
            break;
        case SDLK_UP:
            move = engine::FocusMove::Up;
            break;
        case SDLK_DOWN:
            move = engine::FocusMove::Down;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            if (!key.repeat)
                move = engine::FocusMove::Press;  // holding it presses once
            else
                return true;
            break;
        default:
            return false;
    }
    world.FocusKey(*move);
    return true;
}

void FrontEnd::Impl::UpdateCursor(const engine::World& world) {
    const bool hand = world.HoveredButton() != nullptr;
    if (hand == handShown) return;
    handShown = hand;
    if (!cursorsMade) {
        cursorsMade = true;
        handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    }
    SDL_Cursor* cursor = hand ? handCursor : arrowCursor;
    if (cursor) SDL_SetCursor(cursor);
}

namespace {

// Where and how large a window opened with `options` is made, and its flags (`flags` and what
// the remembered placement adds): the remembered size within the display's usable bounds, else
// the default; the remembered place while a good part of the window is on a display, else
// centred. Needs SDL's video started.
struct WindowShape {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int width = 0, height = 0;
    Uint32 flags = 0;
};

WindowShape ShapeOf(const FrontEndOptions& options, Uint32 flags) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, 1920, 1080};
    int width = options.windowWidth, height = options.windowHeight;
    if (width <= 0 || height <= 0) {
        height = std::clamp(usable.h * 85 / 100, WindowPlacement::kMinHeight,
                            static_cast<int>(engine::kCanvasHeight));
        width = height * 9 / 16;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.placement) {
        const WindowPlacement& p = *options.placement;
        width = std::clamp(p.width, WindowPlacement::kMinWidth,
                           std::max(usable.w, WindowPlacement::kMinWidth));
        height = std::clamp(p.height, WindowPlacement::kMinHeight,
                            std::max(usable.h, WindowPlacement::kMinHeight));
        // The remembered place counts only while a good part of the window is on a display.
        const SDL_Rect wanted{p.x, p.y, width, height};
        for (int d = 0; p.placed() && d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect bounds, overlap;
            if (SDL_GetDisplayBounds(d, &bounds) == 0 &&
                SDL_IntersectRect(&wanted, &bounds, &overlap) && overlap.w >= 64 &&
                overlap.h >= 64) {
                x = p.x;
                y = p.y;
                break;
            }
        }
        if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (p.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    }
    return {x, y, width, height, flags};
}

}  // namespace

bool StartArtAhead(const FrontEndOptions& options) {
    if (options.aheadArt.empty() || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const WindowShape shape = ShapeOf(options, 0);
    // A window opened at its size draws the first frame at that size (SDL's pixels follow the
    // window's size on X11 and Windows; where the display scales them, the art is made again).
    if (shape.flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return false;
    return MakeCanvasArtAhead(options.rasterCacheDir, options.assetDir, options.aheadArt,
                              shape.width, shape.height);
}

bool FrontEnd::Impl::OpenWindow() {
    const WindowShape shape = ShapeOf(
        options, SDL_WINDOW_RESIZABLE | (highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0) | windowFlags);
    const int x = shape.x, y = shape.y, width = shape.width, height = shape.height;
    const Uint32 flags = shape.flags;
    StartArtAhead(options);  // unless the caller started it already
    StartIcon();
    window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!window) return false;
    SDL_SetWindowMinimumSize(window, WindowPlacement::kMinWidth, WindowPlacement::kMinHeight);
    normal = {x == SDL_WINDOWPOS_CENTERED ? WindowPlacement::kUnplaced : x,
              y == SDL_WINDOWPOS_CENTERED ? WindowPlacement::kUnplaced : y, width, height};
    RememberNormal();
    SetIcon();
    return true;
}

void FrontEnd::Impl::StartIcon() {
    if (options.icon.empty()) return;
    Assets assets(options.assetDir);
    std::string bytes;
    if (!assets.Read(options.icon, bytes)) {
        Assets::ReportOnce(options.icon, "missing window icon " + assets.Resolve(options.icon));
        return;
    }
    auto make = [this, bytes = std::move(bytes)](bool onThread) {
        constexpr int kIconPixels = 128;
        SDL_Surface* raster = RasterizeSvg(bytes, kIconPixels, kIconPixels);
        if (!raster) iconError = SDL_GetError();  // SDL's error is the thread's own
        if (onThread) SDL_TLSCleanup();           // and is kept for it until it is given back
        return raster;
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads: a started thread would never run, and waiting for it would spin.
    icon = std::async(std::launch::deferred, make, false);
#else
    try {
        icon = std::async(std::launch::async, make, true);
    } catch (const std::system_error&) {
        icon = std::async(std::launch::deferred, make, false);  // made when it is set
    }
#endif
}

void FrontEnd::Impl::SetIcon() {
    if (!icon.valid()) return;
    SDL_Surface* raster = icon.get();
    if (!raster) {
        Assets::ReportOnce(options.icon, "cannot draw the window icon: " + iconError);
        return;
    }
    SDL_SetWindowIcon(window, raster);
    SDL_FreeSurface(raster);
}

FrontEnd::Impl::~Impl() {
    audio.reset();
    scene.reset();
    if (handCursor) SDL_FreeCursor(handCursor);
    if (arrowCursor) SDL_FreeCursor(arrowCursor);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

engine::Vec2 FrontEnd::Impl::WindowToCanvas(float x, float y) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    CanvasView view = CanvasView::Fit(pw, ph);
    return view.ToCanvas({x * pw / std::max(ww, 1), y * ph / std::max(wh, 1)});
}

engine::Vec2 FrontEnd::Impl::TouchToCanvas(float x, float y) const {
    int pw = 1, ph = 1;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return CanvasView::Fit(pw, ph).ToCanvas({x * pw, y * ph});
}

bool FrontEnd::Impl::Handle(const SDL_Event& e, engine::World& world) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window, world);
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            world.SetPaused(true);
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            world.SetPaused(false);
            return true;
        default:
            return HandleInput(e, world);
    }
}

void FrontEnd::Impl::HandleWindowEvent(const SDL_WindowEvent& e, engine::World& world) {
    switch (e.event) {
        // The window's pixels may be lost or shown anew: the next frame draws all of them.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (scene) scene->Invalidate();
            break;
        default:
            break;
    }
    switch (e.event) {
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            RememberNormal();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            world.PointerLeave();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            world.SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            world.SetPaused(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            world.SetFocused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            world.SetFocused(false);
            break;
        default:
            break;
    }
}

bool FrontEnd::Impl::HandleInput(const SDL_Event& e, engine::World& world) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; their mouse copies are ignored.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                world.PointerDown(
                    WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            else
                world.PointerUp(
                    WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            world.PointerHover(
                WindowToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            if (!(e.motion.state & SDL_BUTTON_LMASK)) break;
            world.PointerMove(
                WindowToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEWHEEL: {
            // One notch scrolls 60 canvas units; a vertical wheel scrolls sideways views too.
            constexpr float kNotch = 60;
            float dx = e.wheel.preciseX != 0 ? -e.wheel.preciseX : e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx;
            world.Wheel(WindowToCanvas(static_cast<float>(e.wheel.mouseX),
                                       static_cast<float>(e.wheel.mouseY)),
                        {dx * kNotch, 0});
            break;
        }
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !fingerDown ||
                e.tfinger.fingerId != finger)
                break;
            world.PointerMove(TouchToCanvas(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown) break;
            fingerDown = true;
            finger = e.tfinger.fingerId;
            world.PointerDown(TouchToCanvas(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !fingerDown ||
                e.tfinger.fingerId != finger)
                break;
            fingerDown = false;
            world.PointerUp(TouchToCanvas(e.tfinger.x, e.tfinger.y));
            world.PointerLeave();  // a lifted finger hovers nowhere
            break;
        case SDL_KEYDOWN: {
            bool running = true;
            if (!e.key.repeat && HandleWindowKey(e.key.keysym, running)) return running;
            if (HandleFocusKey(e.key, world)) break;
            if (!e.key.repeat &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                world.BackKey();
            break;
        }
        case SDL_TEXTINPUT:
            world.TypeText(e.text.text);
            break;
        default:
            break;
    }
    return true;
}

FrontEnd::FrontEnd() = default;
FrontEnd::~FrontEnd() = default;

bool FrontEnd::isOpen() const { return impl_ && impl_->window; }

WindowPlacement FrontEnd::placement() const {
    return impl_ ? impl_->Placement() : WindowPlacement();
}

bool FrontEnd::Open(const FrontEndOptions& options) {
    impl_.reset();
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    SetVideoHints();
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const RendererChoice choice = driver && std::string_view(driver) == "software"
                                      ? RendererChoice{RendererKind::Software, "SDL's hint"}
                                      : ChooseRenderer();
    const bool software = choice.kind == RendererKind::Software;
    if (software) {
        // The window's image stays in shared memory: no GL driver is loaded at all.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        // Created for the GL renderer from the start, so the window is not made twice.
        impl->windowFlags = SDL_WINDOW_OPENGL;
    }
    if (!options.fonts.empty()) {
        Assets assets(options.assetDir);
        // The bundled fonts are looked for first: asking fontconfig loads its whole font list.
        bool found = false;
        for (const std::string& font : options.fonts) found = found || assets.Exists(font);
        found = found || !SystemFontFile(false).empty() || !SystemFontFile(true).empty();
        if (!found) {
            const std::string why = "No font can be found: the game's fonts are missing from " +
                                    assets.root() + " and the system offers none to stand in";
            engine::Log::Error(why);
            // A broken install: a start from the desktop's menu has no terminal to show it in.
            ShowStartError("Tilemoor cannot start", "Tilemoor cannot start. " + why);
            return false;
        }
    }
    impl->openedAt = SDL_GetPerformanceCounter();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::Log::Error(std::string("Cannot start video: ") + SDL_GetError());
        return false;
    }
    impl->videoInit = true;

    if (!impl->OpenWindow()) {
        engine::Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
        return false;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!software) impl->renderer = SDL_CreateRenderer(impl->window, -1, flags);
    std::string reason = choice.reason;
#if defined(__EMSCRIPTEN__)
    // A page without WebGL draws with the software renderer, whose picture is the window's
    // surface at the canvas's size in CSS pixels: the window is made again without the device
    // pixel ratio, so that the canvas's buffer has that size too (less sharp, but whole).
    if (!impl->renderer) {
        reason = "no WebGL in this browser";
        SDL_DestroyWindow(impl->window);
        impl->window = nullptr;
        impl->windowFlags = 0;
        impl->highDpi = false;
        if (!impl->OpenWindow()) {
            engine::Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
            return false;
        }
    }
#endif
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        engine::Log::Error(std::string("Cannot create a renderer: ") + SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(impl->renderer, &info);
    // SDL's software renderer reports vsync for a window surface but presents at once; the
    // loop then paces itself at 60 frames a second instead of spinning.
    impl->vsync =
        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(impl->renderer, &pw, &ph);
    int width = 0, height = 0;
    SDL_GetWindowSize(impl->window, &width, &height);
    engine::Log::Info("Window " + std::to_string(width) + "x" + std::to_string(height) + " (" +
                      std::to_string(pw) + "x" + std::to_string(ph) + " pixels), renderer " +
                      (info.name ? info.name : "?") + " (" + reason + ")");
    impl->wakeEvent = SDL_RegisterEvents(1);
    impl->scene = std::make_unique<SceneRenderer>(impl->renderer, options.assetDir);
    if (!options.rasterCacheDir.empty()) impl->scene->KeepStartRasters(options.rasterCacheDir);

    // Opened after the first frame (Run); until then it keeps the loops started on it.
    if (options.audio) impl->audio = std::make_unique<MixerAudio>(options.assetDir);
#if !defined(__ANDROID__) && !defined(__IPHONEOS__)
    SDL_StartTextInput();
#endif
    impl_ = std::move(impl);
    return true;
}

bool FrontEnd::Impl::DrawFrame(engine::World& world, Uint64 frameStart,
                               std::optional<FrameStats>& stats, Uint64& lastPresent,
                               FramePacer* pacer) {
    Uint32 windowFlags = SDL_GetWindowFlags(window);
    bool visible = !(windowFlags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
    if (!visible) return false;
    Uint64 stepped = SDL_GetPerformanceCounter();
    UpdateCursor(world);
    const std::vector<SDL_Rect>& changed = scene->Render(world);
    if (!scene->retained() || !changed.empty()) holding = true;
    if (scene->retained() && !changed.empty()) SDL_RenderFlush(renderer);  // the pixels drawn
    const Uint64 drawn = SDL_GetPerformanceCounter();
    Uint64 shown = drawn;  // when the present began
    if (scene->retained() && pacer) {
        // Every frame that shows something (a turn of the ray: two frames in three) is shown at
        // the same delay after its start, so that what changes reaches the screen on the
        // cadence; a frame that changed nothing has nothing to show and does not wait. Each frame
        // still tells the pacer its drawing, so the delay follows the frames as they come.
        const double showAt = pacer->ShowAt(Seconds(frameStart, drawn), !changed.empty());
        SleepPrecisely(showAt - Seconds(frameStart, SDL_GetPerformanceCounter()));
        shown = SDL_GetPerformanceCounter();
    }
    if (!scene->retained()) {
        SDL_RenderPresent(renderer);
    } else if (!changed.empty()) {
        // Only what changed goes to the screen; the rest of the window already shows it.
        SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
    }
    Uint64 presented = SDL_GetPerformanceCounter();
    if (stats) {
        if (!lastPresent)
            stats->FirstFrame(Seconds(openedAt, presented), Seconds(frameStart, stepped),
                              Seconds(stepped, drawn), Seconds(shown, presented));
        stats->Add(lastPresent ? Seconds(lastPresent, presented) : 0, Seconds(frameStart, stepped),
                   Seconds(stepped, drawn), Seconds(shown, presented),
                   !scene->retained() || !changed.empty());
    }
    lastPresent = presented;
    return true;
}

void FrontEnd::Impl::OpenAudioWhenDrawn(const std::function<void()>& wake) {
    // The sound device opens on a thread of its own once the first frame is out; the loop
    // is woken when it has, and the waiting music starts here.
    if (audio && !audioTried) {
        audioTried = true;
        audio->StartOpening(wake);
    }
    if (audio)
        if (std::optional<bool> opened = audio->FinishOpening(); opened && options.audioTried)
            options.audioTried(*opened);
}

bool FrontEnd::Impl::RestUntilWoken(engine::World& world, double& slept) {
    // At rest the loop sleeps in the event wait until an input, posted work or the next due
    // timer; while paused or with nothing due, only an event wakes it.
    slept = 0;
    double idle = world.paused() ? INFINITY : world.IdleSeconds();
    if (idle <= 0) return true;
    SDL_Event event;
    const auto wait = [&](double seconds) {
        if (std::isinf(seconds)) {
            Uint64 before = SDL_GetPerformanceCounter();
            const bool woke = SDL_WaitEvent(&event) != 0;
            slept += Seconds(before, SDL_GetPerformanceCounter());
            return woke;
        }
        slept += seconds;
        return SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(seconds * 1000))) != 0;
    };
    // A rest that lasts gives back what the still window does not need (PlanRest).
    const RestPlan plan = PlanRest(idle, holding);
    bool woke = wait(plan.firstWait);
    if (!woke && plan.release) {
        scene->Rest();
        os::ReturnFreedMemory();
        holding = false;
        woke = wait(idle - plan.firstWait);
    }
    return woke ? Handle(event, world) : true;
}

#if !defined(__EMSCRIPTEN__)
int FrontEnd::Run(engine::World& world) {
    if (!isOpen()) return 1;
    Impl& s = *impl_;
    // Work posted by other threads ends the event wait.
    const Uint32 wakeEvent = s.wakeEvent;
    const auto wake = [wakeEvent] {
        SDL_Event event{};
        event.type = wakeEvent;
        SDL_PushEvent(&event);
    };
    world.SetPostWaker(wake);
    std::optional<FrameStats> stats;
    if (FrameStats::Wanted()) stats.emplace();
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    Uint64 lastPresent = 0;
    FramePacer pacer;
    double slept = 0;  // how long the loop chose to wait before this frame
    bool running = true;
    while (running) {
        SDL_Event event;
        while (running && SDL_PollEvent(&event)) running = s.Handle(event, world);
        if (!running || engine::Application::QuitRequested()) break;

        Uint64 now = SDL_GetPerformanceCounter();
        double delta = std::min(Seconds(last, now), kMaxFrameSeconds + slept);
        last = now;
        world.Step(delta);
        if (engine::Application::QuitRequested()) break;

        const bool visible = s.DrawFrame(world, now, stats, lastPresent, &pacer);
        s.OpenAudioWhenDrawn(wake);
        const double period = s.vsync && visible ? kShortestFrame : kFrameWithoutVsync;
        const double due = pacer.NextDue(Seconds(start, now), period);
        SleepPrecisely(due - Seconds(start, SDL_GetPerformanceCounter()));
        running = s.RestUntilWoken(world, slept);
    }
    world.SetPostWaker({});
    if (stats) stats->Flush();
    return 0;
}
#else
// In the browser the page's animation frames drive the loop: one frame each while anything
// moves, and at rest none at all. After a frame the loop pauses itself until the next due timer
// (a browser timeout) or, with nothing due, until an event arrives (SDL's event watch, called
// from the page's own input handlers) or work is posted (World::Post); either resumes it. The
// call does not return: the page keeps running the frames, and what main holds stays alive.
int FrontEnd::Run(engine::World& world) {
    if (!isOpen()) return 1;
    struct BrowserLoop {
        Impl* s;
        engine::World* world;
        double last = 0;      // when the last frame stepped, in ms
        double slept = 0;     // how long the loop rested before this frame, in s
        double restedAt = 0;  // when it paused, in ms
        bool resting = false;
        long timer = 0;  // the browser timeout that ends a rest with a due timer, or 0
        std::optional<FrameStats> stats;
        Uint64 lastPresent = 0;

        static void Frame(void* self) { static_cast<BrowserLoop*>(self)->Step(); }
        static void Timeout(void* self) {
            static_cast<BrowserLoop*>(self)->timer = 0;
            static_cast<BrowserLoop*>(self)->Wake();
        }
        static int Watch(void* self, SDL_Event*) {
            static_cast<BrowserLoop*>(self)->Wake();
            return 0;
        }
        void Wake() {
            if (!resting) return;
            resting = false;
            if (timer) emscripten_clear_timeout(timer);
            timer = 0;
            slept = (emscripten_get_now() - restedAt) / 1000;
            emscripten_resume_main_loop();
        }
        void Step() {
            SDL_Event event;
            bool running = true;
            while (running && SDL_PollEvent(&event)) running = s->Handle(event, *world);
            // A page is not closed by its game: a quit request leaves it to the page (the
            // application services say what leaving means there) and the game plays on.
            if (!running || engine::Application::QuitRequested())
                engine::Application::ClearQuitRequest();
            const double now = emscripten_get_now();
            const double delta = std::min((now - last) / 1000, kMaxFrameSeconds + slept);
            last = now;
            slept = 0;
            world->Step(delta);
            s->DrawFrame(*world, SDL_GetPerformanceCounter(), stats, lastPresent);
            s->OpenAudioWhenDrawn([this] { Wake(); });
            const double idle = world->paused() ? INFINITY : world->IdleSeconds();
            if (idle > 0) {
                resting = true;
                restedAt = emscripten_get_now();
                emscripten_pause_main_loop();
                if (!std::isinf(idle)) timer = emscripten_set_timeout(Timeout, idle * 1000, this);
            }
        }
    };
    static BrowserLoop loop{impl_.get(), &world};
    loop.last = emscripten_get_now();
    if (FrameStats::Wanted()) loop.stats.emplace();
    world.SetPostWaker([] { loop.Wake(); });
    SDL_AddEventWatch(BrowserLoop::Watch, &loop);
    emscripten_set_main_loop_arg(BrowserLoop::Frame, &loop, 0, 1);
    return 0;
}
#endif

engine::AudioBackend* FrontEnd::audio() const { return impl_ ? impl_->audio.get() : nullptr; }

int RunWindow(engine::World& world, const FrontEndOptions& options, engine::HostScope& host) {
    FrontEnd frontEnd;
    if (!frontEnd.Open(options)) return 1;
    host.SetAudio(frontEnd.audio());
    int code = frontEnd.Run(world);
    host.SetAudio(nullptr);
    return code;
}

void ShowStartError(const std::string& title, const std::string& text) {
    // A message box of its own would reach the desktop even under these drivers.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy"))
        return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
        std::fprintf(stderr, "tilemoor: the message could not be shown in a dialog: %s\n",
                     SDL_GetError());
}

namespace {
// The world's current tree drawn once into a new RGBA surface by a software renderer; null, with
// an error line naming `caller`, on failure.
SDL_Surface* RenderToSurface(engine::World& world, const std::string& assetDir, int width,
                             int height, const char* caller) {
    if (width <= 0 || height <= 0) {
        engine::Log::Error(std::string(caller) + ": bad size " + std::to_string(width) + "x" +
                           std::to_string(height));
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine::Log::Error(std::string(caller) + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        engine::Log::Error(std::string(caller) + ": " + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        SceneRenderer scene(renderer, assetDir);
        scene.Render(world);
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyRenderer(renderer);
    return surface;
}
}  // namespace

bool RenderToPng(engine::World& world, const std::string& assetDir, int width, int height,
                 const std::string& pngPath) {
    SDL_Surface* surface = RenderToSurface(world, assetDir, width, height, "RenderToPng");
    if (!surface) return false;
    std::string error;
    const bool ok = WritePng(surface, pngPath, error);
    if (!ok) engine::Log::Error("RenderToPng: cannot write " + pngPath + ": " + error);
    SDL_FreeSurface(surface);
    return ok;
}

std::optional<Pixels> RenderToPixels(engine::World& world, const std::string& assetDir, int width,
                                     int height) {
    SDL_Surface* surface = RenderToSurface(world, assetDir, width, height, "RenderToPixels");
    if (!surface) return std::nullopt;
    Pixels pixels{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    const auto* source = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < height; ++y)
        std::copy_n(source + static_cast<ptrdiff_t>(y) * surface->pitch, width * 4,
                    pixels.rgba.begin() + static_cast<ptrdiff_t>(y) * width * 4);
    SDL_FreeSurface(surface);
    return pixels;
}

}  // namespace frontend
