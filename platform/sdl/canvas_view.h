#pragma once
// The letterbox that maps the 1080 x 1920 design canvas (origin at its centre, Y up) onto an
// output of any size in device pixels (origin top-left, Y down): the canvas is scaled uniformly to
// the largest size that fits and centred; the rest of the output is bars. Input goes the other
// way with ToCanvas. Pure arithmetic, no SDL, so it is shared by rendering, input and tests.

#include "platform/engine/math.h"

namespace frontend {

struct CanvasView {
    float scale = 1;   // device pixels per canvas unit
    float left = 0;    // device x of the canvas's left edge
    float top = 0;     // device y of the canvas's top edge
    float width = 0;   // canvas width in device pixels
    float height = 0;  // canvas height in device pixels

    // The largest centred fit of the canvas into an output of the given pixel size.
    static CanvasView Fit(int outputWidth, int outputHeight);

    engine::Vec2 ToDevice(engine::Vec2 canvas) const;
    engine::Vec2 ToCanvas(engine::Vec2 device) const;
};

}  // namespace frontend
