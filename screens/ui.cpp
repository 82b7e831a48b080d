/*
 * Builds the pieces of a screen as children of a given object. Each piece starts from Node, which
 * adds the child and sets its place and size; the widget builders then put a component on that
 * node and return the component, so a caller reaches the object through gameObject(). The round
 * icon button and the game title are nested from these same builders.
 */
#include "screens/ui.h"

#include "data/constant.h"

namespace tilemoor::ui {

engine::GameObject& Node(engine::GameObject& parent, const std::string& name, engine::Vec2 pos,
                         engine::Vec2 size) {
    engine::GameObject& o = parent.AddChild(name);
    o.localPosition = {pos.x, pos.y, 0};
    o.size = size;
    return o;
}

engine::Image& Picture(engine::GameObject& parent, const std::string& name,
                       const std::string& sprite, engine::Vec2 pos, engine::Vec2 size,
                       engine::Color color) {
    auto& image = Node(parent, name, pos, size).AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = color;
    // Pictures are decoration and let presses through, so one can lie on top of a button. Block
    // leaves the flag alone, and its callers clear it where a press must pass.
    image.raycastTarget = false;
    return image;
}

engine::Image& Block(engine::GameObject& parent, const std::string& name, engine::Vec2 pos,
                     engine::Vec2 size, engine::Color color, float cornerRadius) {
    auto& image = Node(parent, name, pos, size).AddComponent<engine::Image>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    return image;
}

engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vec2 pos, engine::Vec2 size, float fontSize, engine::Color color,
                    const std::string& font) {
    auto& label = Node(parent, name, pos, size).AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    // An empty font name falls back to the second entry of the font table.
    label.font = font.empty() ? Constant::FONT_FILES[1] : font;
    return label;
}

engine::Button& MakeButton(engine::GameObject& object, std::function<void()> onClick) {
    auto& button = object.AddComponent<engine::Button>();
    button.onClick = std::move(onClick);
    return button;
}

engine::Button& IconButton(engine::GameObject& parent, const std::string& name,
                           const std::string& icon, engine::Vec2 pos, float diameter,
                           engine::Color face, std::function<void()> onClick) {
    engine::GameObject& o = Node(parent, name, pos, {diameter, diameter});
    // Added directly and not through Picture, which would switch off raycastTarget on the very
    // image that is the button's face.
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = "art/btn_round.svg";
    image.color = face;
    // The icon takes 55 percent of the face, so a button 100 across carries an icon of 55.
    Picture(o, "Icon", icon, {0, 0}, {diameter * 0.55f, diameter * 0.55f});
    return MakeButton(o, std::move(onClick));
}

engine::GameObject& GameTitle(engine::GameObject& canvas) {
    engine::GameObject& title = Node(canvas, "Title", {0, 500}, {900, 320});
    const std::string rows[2] = {"TILE", "MOOR"};
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 4; ++i) {
            // The centres fall at -255, -85, 85 and 255, which centres the row and leaves 20
            // between tiles 150 wide; the two rows are the same 170 apart.
            engine::Vec2 pos{-255.f + 170.f * i, r == 0 ? 85.f : -85.f};
            std::string name = "Title" + std::to_string(r * 4 + i);
            auto& face = r == 0 ? Picture(title, name, "art/tile.svg", pos, {150, 150}, kTile)
                                : Picture(title, name, "art/slot.svg", pos, {150, 150});
            // The tilt alternates along a row and flips between rows: 3, -3, 3, -3 above and -3,
            // 3, -3, 3 below, so tiles one above the other lean opposite ways.
            face.gameObject().localRotationZ = (i % 2 == 0 ? 3.f : -3.f) * (r == 0 ? 1.f : -1.f);
            // The letter is a child of its tile, not of the title, so it tilts along with it.
            Label(face.gameObject(), "Letter", std::string(1, rows[r][static_cast<size_t>(i)]),
                  {0, 4}, {150, 150}, 92, r == 0 ? kTileText : engine::Color::White());
        }
    }
    return title;
}

}  // namespace tilemoor::ui
