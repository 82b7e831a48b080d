#pragma once
// The WCAG 2 contrast ratio of two opaque colours (sRGB), from 1:1 to 21:1; AA asks 4.5:1 of
// normal text.

#include <algorithm>
#include <cmath>

#include "platform/engine/math.h"

namespace wcag {

inline double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(engine::Color c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

inline double Contrast(engine::Color a, engine::Color b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace wcag
