#pragma once
// The desktop front end: a window that shows the world letterboxed on its 1080 x 1920 portrait
// canvas, turns mouse, touch, keys and window state into world input, plays sound, and runs the
// frame loop. This header is free of SDL so the application can include it.
//
// The frame loop, once per iteration: handle every pending event; step the world with the real
// time since the last step (at most 0.1 s more than the loop chose to sleep, so a stall does not
// jump the game); render; present with vsync (SDL's software renderer in a window, which has
// none, shows each frame at a steady delay after its start: FramePacer::ShowDelay). When the
// world reports idle time (World::IdleSeconds() > 0) the loop sleeps in the event wait until an
// event arrives or that time has passed; with nothing due (infinite idle time) or while paused
// it waits for an event alone. Work that another thread posts to the world (World::Post) wakes
// the wait, so at rest the window neither wakes nor draws. The renderer is chosen at run time
// (renderer_choice.h); with TILEMOOR_FRAME_LOG set, frame times are logged (frame_stats.h).
//
// Input: the left mouse button and touches (first finger) go to World::PointerDown/PointerUp at
// canvas coordinates; Escape and the Android back button to World::BackKey; typed text to
// World::TypeText. F11 and Alt+Enter toggle fullscreen (the desktop's, at its resolution); Ctrl+Q
// ends the loop like the close button. Minimised or hidden pauses the world, restored or shown resumes it; focus is
// passed on. The loop ends on the window's close request or engine::Application::Quit().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/host.h"
#include "platform/engine/world.h"

namespace frontend {

// Where the window is and how big, in window coordinates: its normal (not maximised, not
// fullscreen) rectangle, and whether it is maximised or fullscreen. To reopen it the same way.
struct WindowPlacement {
    static constexpr int kLargest = 16384;  // no side or coordinate beyond this is believed
    static constexpr int kMinWidth = 270;   // the window's minimum size
    static constexpr int kMinHeight = 480;
    static constexpr int kUnplaced = -kLargest - 1;  // x and y when the desktop chooses the place

    int x = kUnplaced, y = kUnplaced;
    int width = 0, height = 0;
    bool fullscreen = false;
    bool maximized = false;
    bool placed() const { return x != kUnplaced && y != kUnplaced; }
    bool operator==(const WindowPlacement&) const = default;
};

struct FrontEndOptions {
    std::string assetDir;  // root of the asset paths ("fonts/...", "art/...", "audio/...")
    std::string title = "Tilemoor";
    int windowWidth = 0;  // 0: a portrait window sized to the display
    int windowHeight = 0;
    // The place of an earlier run; it wins over windowWidth/Height. A position off every display
    // is dropped (the window is centred) and a size is cut to the display.
    std::optional<WindowPlacement> placement;
    std::string icon = "art/icon.svg";  // the window's icon, an asset path
    bool vsync = true;
    bool audio = true;  // false: no audio device, silence
    // Told once, on the loop's thread, whether the sound device opened (only with `audio`). It
    // starts opening after the first frame is drawn, on a thread of its own: finding a sound
    // server can take a tenth of a second, and neither the first frame nor the ones after it
    // wait for it; the frame loop is woken when it is done.
    std::function<void(bool opened)> audioTried;
    // The game's fonts (asset paths). The window does not open when not one of them, and no
    // installed stand-in, can be found: the game could show no word.
    std::vector<std::string> fonts;
    // Where the large art of the first frame is kept between runs, so that a returning player's
    // first frame does not rasterise it again (a folder of the cache; empty: not kept).
    std::string rasterCacheDir;
    // Art drawn over the whole canvas in the first frame whose raster is not kept yet (a new
    // player's background): made on threads of their own while the window opens, at the size the
    // window is opened with (MakeCanvasArtAhead); empty: none.
    std::string aheadArt;
};

// Starts making the first frame's art (FrontEndOptions::aheadArt) ahead, at the size of the
// window that FrontEnd::Open will make with these options, so that a caller may start it before
// the rest of its start's work; Open starts it itself when no call did. Needs SDL's video
// started; false when nothing was started (no art, a window that opens maximised or
// fullscreen, one already being made).
bool StartArtAhead(const FrontEndOptions& options);

class FrontEnd {
public:
    FrontEnd();
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Opens the window and its renderer. False, with an error line, when there is no window or
    // no font at all. The audio device opens in Run, after the first frame; a missing one only
    // means silence.
    bool Open(const FrontEndOptions& options);
    // The sound device for the host bundle, or null (audio off, or the window not open). Loops
    // started on it before the device opens play once it does; without a device it is silent.
    engine::AudioBackend* audio() const;
    // Runs the frame loop until the window is closed or the application quits. Returns 0.
    int Run(engine::World& world);
    bool isOpen() const;
    // The window's place now (while open) or when it closed.
    WindowPlacement placement() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Open, the sound device set on the host (so scenes built in the first frame can start music),
// then Run; 1 when the window cannot be opened.
int RunWindow(engine::World& world, const FrontEndOptions& options, engine::HostScope& host);

// Tells the player about a start-up failure in a small system dialog (besides the caller's own
// line on stderr), and returns once it is closed; does nothing where no dialog can be shown (no
// display, or SDL's offscreen or dummy video driver chosen, as tests and servers do).
void ShowStartError(const std::string& title, const std::string& text);

// Renders the world's current tree once into a width x height PNG at `pngPath` with a software
// renderer (needs no window or display); false, with an error line, on failure.
bool RenderToPng(engine::World& world, const std::string& assetDir, int width, int height,
                 const std::string& pngPath);

// The pixels of one off-screen rendering: RGBA, four bytes a pixel, rows top to bottom.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Renders the world's current tree once as RenderToPng does, into memory; nothing, with an error
// line, on failure.
std::optional<Pixels> RenderToPixels(engine::World& world, const std::string& assetDir, int width,
                                     int height);

}  // namespace frontend
