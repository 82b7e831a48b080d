/*
 * Parses hex colours, and builds and inverts the affine maps that place objects.
 */
#include "platform/engine/math.h"

#include <cstdlib>
#include <cstring>
#include <numbers>

namespace engine {

bool Color::Parse(const char* hex, Color& out) {
    if (!hex || hex[0] != '#') return false;
    size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes about (1, 0.502,
    // 0, 1).
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        char pair[3] = {hex[1 + 2 * i], hex[2 + 2 * i], 0};
        char* end = nullptr;
        v[i] = static_cast<unsigned>(std::strtoul(pair, &end, 16));
        if (end != pair + 2) return false;
    }
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

bool Affine::Invert(Affine& out) const {
    float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return false;
    float id = 1 / det;
    out.a = d * id;
    out.b = -b * id;
    out.c = -c * id;
    out.d = a * id;
    // The inverse offset is the inverted 2x2 part applied to (tx, ty) and negated, so out.a to
    // out.d must be set first.
    out.tx = -(out.a * tx + out.b * ty);
    out.ty = -(out.c * tx + out.d * ty);
    return true;
}

Affine Affine::TRS(Vec2 t, float degrees, Vec2 s) {
    float rad = degrees * std::numbers::pi_v<float> / 180.f;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Scale acts first: at 90 degrees with scale (2, 1), point (1, 0) stretches to (2, 0), then
    // turns to (0, 2), before t is added.
    return {cs * s.x, -sn * s.y, t.x, sn * s.x, cs * s.y, t.y};
}

}  // namespace engine
