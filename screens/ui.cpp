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
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = "art/btn_round.svg";
    image.color = face;
    Picture(o, "Icon", icon, {0, 0}, {diameter * 0.55f, diameter * 0.55f});
    return MakeButton(o, std::move(onClick));
}

}  // namespace tilemoor::ui
