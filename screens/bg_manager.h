#pragma once
// Theme backgrounds. The player's theme (the record's BG) picks one of six pictures for every
// scene. A BgManager sits on each background object: it shows the stored theme when its scene
// starts and again at every firing of HomeEvent::OnBgChange while it is live, which is how the
// home screen's backgrounds follow a choice made in its theme popup. AddThemeBackground drops a
// complete background (picture, sprite renderer and manager) into any scene.

#include <array>
#include <string>

#include "platform/engine/widgets.h"

namespace tilemoor {

inline constexpr int kThemeCount = 6;

// The theme pictures, in theme order.
inline constexpr std::array<const char*, kThemeCount> kThemeArt = {
    "art/bg_dawn.svg",   "art/bg_forest.svg", "art/bg_ocean.svg",
    "art/bg_desert.svg", "art/bg_night.svg",  "art/bg_blossom.svg",
};

// The stored theme, or theme 0 when the record holds a value that names no theme.
int StoredTheme();

class BgManager : public engine::Component {
public:
    std::array<std::string, kThemeCount> bg;  // one sprite per theme, in theme order
    engine::SpriteRenderer* sprite = nullptr;

    // Shows the stored theme before the scene's first frame is drawn; Start reports it.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { UpdateBg(); }
    // Reports the theme and shows its sprite.
    void UpdateBg();
};

// A full-canvas background object named "Background" under `parent`, showing the stored theme.
BgManager& AddThemeBackground(engine::GameObject& parent);

// A screen's root "Canvas", the size of the canvas, with the theme background as its first child,
// so everything added after it draws above it.
engine::GameObject& CreateThemedCanvas(engine::World& world);

}  // namespace tilemoor
