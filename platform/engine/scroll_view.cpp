#include "platform/engine/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ScrollView::OnDrag(Vec2 canvasDelta) {
    // The drag is in canvas units; the content moves in its parent's (this object's) units.
    float scale = gameObject().LocalToCanvas().ScaleX();
    if (!(scale > 0) || !std::isfinite(canvasDelta.x)) return;
    Vec2 at = content->anchoredPosition;
    // A clamp lets no number through unchanged (NaN compares false): refuse it first.
    float moved = at.x + canvasDelta.x / scale;
    if (!std::isfinite(moved)) return;
    at.x = std::clamp(moved, std::min(minX, maxX), std::max(minX, maxX));
    content->SetAnchoredPosition(at);
}

void ScrollView::Describe(Description& description) const {
    description.Add("scroll",
                    {{"x", static_cast<double>(content ? content->anchoredPosition.x : 0)},
                     {"min", static_cast<double>(minX)},
                     {"max", static_cast<double>(maxX)}});
}

}  // namespace engine
