/*
 * Shows the stored theme on background objects and builds those objects for a scene. The choice is
 * read from the record at each refresh, so the change event carries no theme number.
 */
#include "screens/bg_manager.h"

#include "platform/engine/world.h"
#include "record/user_record.h"
#include "screens/home_event.h"
#include "services/ads.h"

namespace tilemoor {

int StoredTheme() {
    int theme = UserRecord::GetBg();
    // Keeps the result a valid index into bg: a stored 6 or -1 becomes 0.
    return theme >= 0 && theme < kThemeCount ? theme : 0;
}

void BgManager::Awake() { sprite->sprite = bg[static_cast<size_t>(StoredTheme())]; }

void BgManager::OnEnable() { HomeEvent::OnBgChange.Subscribe(this, &BgManager::UpdateBg); }

void BgManager::OnDisable() { HomeEvent::OnBgChange.Unsubscribe(this, &BgManager::UpdateBg); }

void BgManager::UpdateBg() {
    Ads::instance->UABgChange();
    sprite->sprite = bg[static_cast<size_t>(StoredTheme())];
}

BgManager& AddThemeBackground(engine::GameObject& parent) {
    engine::GameObject& object = parent.AddChild("Background");
    object.size = {engine::kCanvasWidth, engine::kCanvasHeight};
    auto& renderer = object.AddComponent<engine::SpriteRenderer>();
    auto& manager = object.AddComponent<BgManager>();
    // Awake dereferences sprite and indexes bg, so both must be filled before it runs.
    manager.sprite = &renderer;
    for (size_t i = 0; i < kThemeArt.size(); ++i) manager.bg[i] = kThemeArt[i];
    return manager;
}

engine::GameObject& CreateThemedCanvas(engine::World& world) {
    engine::GameObject& canvas = world.Create("Canvas");
    canvas.size = {engine::kCanvasWidth, engine::kCanvasHeight};
    AddThemeBackground(canvas);
    return canvas;
}

}  // namespace tilemoor
