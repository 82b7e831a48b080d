#pragma once
// Small sums over SDL's device rectangles and colours, shared by the renderer and its frame
// difference. An empty rectangle has no width or no height.

#include <SDL2/SDL.h>

namespace frontend {

inline bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// The smallest rectangle holding both (either may be empty).
inline SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

inline SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}

inline bool Same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

inline bool Same(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace frontend
