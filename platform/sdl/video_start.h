#pragma once
// SDL's video, started at the top of the program, before it makes any thread of its own.
//
// Starting the video on X11 opens the input method, and libX11's local one reads the locale's
// Compose table a character at a time with getc. glibc's stdio takes no lock while a process has
// one thread and a lock for every character once it has two, so the same table costs about two
// thirds more (11 -> 18 ms, XOpenIM alone) in a process that has already started its signal
// watcher, sound or network threads. A VideoStart made first in main pays for the table while the
// process is single-threaded; FrontEnd::Open then finds the video started and takes a hold of its
// own. Without a VideoStart, FrontEnd::Open starts the video itself as before. This header is free
// of SDL so the application can include it.

namespace frontend {

// The hints SDL reads when its video starts (window manager behaviour, DPI awareness on Windows,
// the back button and orientation on phones), set before every start of it.
void SetVideoHints();

class VideoStart {
public:
    // Starts SDL's video and events (no window yet); a failure is left for FrontEnd::Open to
    // report, which tries again. Does nothing in the web build, which has no input method table.
    VideoStart();
    // Gives back this hold on the video (the front end's own hold keeps it while open).
    ~VideoStart();
    VideoStart(const VideoStart&) = delete;
    VideoStart& operator=(const VideoStart&) = delete;

    bool started() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace frontend
