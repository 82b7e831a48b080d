#pragma once
// The window's frame-time log, for a player's report to carry numbers: with TILEMOOR_FRAME_LOG
// set (to anything but 0), every 10 seconds of drawn frames and once when the window closes, one
// log line gives the count of frames and the 50th, 90th and 99th percentile and the maximum, in
// milliseconds, of the frame interval (from one present to the next, sleeps included), the world
// step, the draw and the present. The first frame is reported on its own line, with the time from
// the window's opening to its present.

#include <array>
#include <string>
#include <vector>

namespace frontend {

class FrameStats {
public:
    enum Part { Interval, Update, Draw, Present, kParts };

    // On when TILEMOOR_FRAME_LOG asks for it.
    static bool Wanted();

    // One drawn frame's times in seconds; `interval` is 0 for the first frame.
    void Add(double interval, double update, double draw, double present);
    void FirstFrame(double secondsSinceOpen, double update, double draw, double present);
    // Writes the line for the frames since the last one, if any.
    void Flush();

    // "p50 1.20 p90 2.00 p99 3.10 max 4.00" for a list of seconds (sorts it).
    static std::string Percentiles(std::vector<double>& seconds);

private:
    std::array<std::vector<double>, kParts> samples_;
    double collected_ = 0;  // seconds of intervals since the last line
};

}  // namespace frontend
