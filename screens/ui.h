#pragma once
// Small builders for the scenes written in code: a positioned node, a picture, a label, a
// button. They keep the scene builders short and every screen consistent in its look.

#include <functional>
#include <string>

#include "platform/engine/widgets.h"

namespace tilemoor::ui {

// The palette shared by the screens.
inline constexpr engine::Color kInk{0.23f, 0.18f, 0.29f, 1};  // dark plum text
// The accents carry white captions and icons at WCAG AA contrast (4.5:1): see
// tests/game/drawn_contrast_test.cpp, which measures every caption as drawn.
inline constexpr engine::Color kTeal{0.114f, 0.478f, 0.435f, 1};  // calm accent
inline constexpr engine::Color kCoral{0.80f, 0.30f, 0.24f, 1};    // warm accent
// The warm accent as text on the light cards, a shade deeper so that it reads as well.
inline constexpr engine::Color kCoralText{0.75f, 0.294f, 0.231f, 1};
inline constexpr engine::Color kTile{0.97f, 0.64f, 0.36f, 1};  // letter tiles
// A letter tile waiting behind the lesson's lock: pale, its letter still readable.
inline constexpr engine::Color kTileLocked{0.99f, 0.87f, 0.76f, 1};
// Letters on the tiles (both looks) keep WCAG AA contrast: see tests/game/contrast_test.cpp.
inline constexpr engine::Color kTileText = kInk;
inline constexpr engine::Color kShade{0.08f, 0.06f, 0.12f, 0.6f};  // dimming behind popups

engine::GameObject& Node(engine::GameObject& parent, const std::string& name, engine::Vec2 pos,
                         engine::Vec2 size);
engine::Image& Picture(engine::GameObject& parent, const std::string& name,
                       const std::string& sprite, engine::Vec2 pos, engine::Vec2 size,
                       engine::Color color = engine::Color::White());
// A plain rectangle, optionally rounded, in one colour.
engine::Image& Block(engine::GameObject& parent, const std::string& name, engine::Vec2 pos,
                     engine::Vec2 size, engine::Color color, float cornerRadius = 0);
engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vec2 pos, engine::Vec2 size, float fontSize, engine::Color color = kInk,
                    const std::string& font = {});
// Makes the object a button that calls `onClick`.
engine::Button& MakeButton(engine::GameObject& object, std::function<void()> onClick);
// A round button with an icon on it, named after its handler.
engine::Button& IconButton(engine::GameObject& parent, const std::string& name,
                           const std::string& icon, engine::Vec2 pos, float diameter,
                           engine::Color face, std::function<void()> onClick);

// The game's name spelled on letter tiles and word slots, as a word is built in the game: the
// object "Title" with the letters "Title0" … "Title7", at the same place on every screen.
engine::GameObject& GameTitle(engine::GameObject& canvas);

}  // namespace tilemoor::ui
