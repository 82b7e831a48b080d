#pragma once
// What the front end and the automation ask of a component through its widget hooks
// (Component::TakesPresses, Draw and Describe): a painter to draw with and a description to fill.
// A new kind of widget overrides the hooks it needs in its own class; nothing else has to learn
// about it.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class Text;

// A picture over the drawn object's rectangle: art, or a plain rectangle (rounded by
// `cornerRadius`) when `sprite` is empty, tinted by `color`.
struct PictureLook {
    const std::string& sprite;
    Color color;
    float cornerRadius = 0;
    bool preserveAspect = false;
    bool dimsUnderButton = true;  // drawn dimmed under a button that is not interactable
};

// The front end's drawing surface for the object being drawn: its canvas transform, its size and
// whether a button above it is pressable are the painter's business. `who` names the drawer
// across frames (the painter keeps per-drawer raster state while a size animates).
class Painter {
public:
    virtual ~Painter() = default;
    virtual void Picture(const PictureLook& picture, const void* who) = 0;
    virtual void Label(const Text& label) = 0;
};

// What a component tells the automation about itself: named sections of named values, in the
// order added. A later section of the same name replaces an earlier one.
class Description {
public:
    using Value = std::variant<bool, double, std::string, Color>;
    using Fields = std::vector<std::pair<std::string, Value>>;
    void Add(std::string section, Fields fields) {
        sections_.emplace_back(std::move(section), std::move(fields));
    }
    const std::vector<std::pair<std::string, Fields>>& sections() const { return sections_; }

private:
    std::vector<std::pair<std::string, Fields>> sections_;
};

}  // namespace engine
