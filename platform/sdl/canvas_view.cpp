/*
 * Fit derives the scale and margins from an output size, and the two conversions, inverses up to
 * rounding, read them.
 */
#include "platform/sdl/canvas_view.h"

#include <algorithm>

#include "platform/engine/world.h"

namespace frontend {

CanvasView CanvasView::Fit(int outputWidth, int outputHeight) {
    CanvasView v;
    // A zero or negative size counts as one pixel, so scale stays above zero for ToCanvas to
    // divide by.
    float w = static_cast<float>(std::max(outputWidth, 1));
    float h = static_cast<float>(std::max(outputHeight, 1));
    // The tighter side decides: 1440 x 1920 gives min(1.33, 1) = 1, hence left 180 and top 0.
    v.scale = std::min(w / engine::kCanvasWidth, h / engine::kCanvasHeight);
    v.width = engine::kCanvasWidth * v.scale;
    v.height = engine::kCanvasHeight * v.scale;
    v.left = (w - v.width) / 2;
    v.top = (h - v.height) / 2;
    return v;
}

engine::Vec2 CanvasView::ToDevice(engine::Vec2 canvas) const {
    return {left + (canvas.x + engine::kCanvasWidth / 2) * scale,
            top + (engine::kCanvasHeight / 2 - canvas.y) * scale};
}

engine::Vec2 CanvasView::ToCanvas(engine::Vec2 device) const {
    // Nothing is clamped, so a point on the bars maps outside the canvas.
    return {(device.x - left) / scale - engine::kCanvasWidth / 2,
            engine::kCanvasHeight / 2 - (device.y - top) / scale};
}

}  // namespace frontend
