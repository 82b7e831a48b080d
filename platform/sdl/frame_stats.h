#pragma once
// The window's frame-time log, for a player's report to carry numbers: with TILEMOOR_FRAME_LOG
// set (to anything but 0), every 10 seconds of drawn frames and once when the window closes, one
// log line gives the count of frames and the 50th, 90th and 99th percentile and the maximum, in
// milliseconds, of the frame interval (from the end of one frame's present to the next's, sleeps
// included, whether the frames put anything on the screen or not), the shown interval (the same,
// only between two frames in a row that each put something on the screen: the cadence the player
// sees), the world step, the draw (with the renderer's flush of what was drawn) and the present
// (the push to the screen). A frame that changed nothing in a retained window pushes nothing and
// is not paced, so the plain intervals around it need not keep the cadence. The first frame is
// reported on its own line, with the time from the window's opening to its present.

#include <array>
#include <string>
#include <vector>

namespace frontend {

class FrameStats {
public:
    enum Part { Interval, Shown, Update, Draw, Present, kParts };

    // On when TILEMOOR_FRAME_LOG asks for it.
    static bool Wanted();

    // One drawn frame's times in seconds; `interval` is 0 for the first frame. `shown` says
    // whether it put something on the screen.
    void Add(double interval, double update, double draw, double present, bool shown);
    void FirstFrame(double secondsSinceOpen, double update, double draw, double present);
    // Writes the line for the frames since the last one, if any.
    void Flush();
    // The line for the frames since the last one ("" when there were none), and starts anew.
    std::string TakeLine();

    // "p50 1.20 p90 2.00 p99 3.10 max 4.00" for a list of seconds (sorts it).
    static std::string Percentiles(std::vector<double>& seconds);

private:
    std::array<std::vector<double>, kParts> samples_;
    double collected_ = 0;        // seconds of intervals since the last line
    bool previousShown_ = false;  // whether the frame before put something on the screen
};

}  // namespace frontend
