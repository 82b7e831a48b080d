#pragma once
// Interface widgets: components that the front end draws and that presses reach. Each draws into
// its object's rectangle (GameObject::size, centred on the object). A press goes to the topmost
// object, in drawing order, that takes presses (a raycast-target image or text, or a button); the
// nearest button on it or its ancestors gets the click if it is pressable. So a mask or blur image
// over a button blocks it, and an inactive one does not.

#include <functional>
#include <string>

#include "platform/engine/audio_backend.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

enum class TextAlign { Center, Left, Right };

// A text label. Rich-text tags: <b>...</b>, <color=#RRGGBB>...</color>, <size=N>...</size>
// (tag names are case-insensitive). Font is an asset path under assets/, e.g. "fonts/X.ttf";
// the characters it has no glyph for are drawn with `fallbackFont` when that has them, so one
// label can mix scripts. With `wrap`, lines break at spaces to keep within the object's width;
// with `shrinkToFit`, a block larger than the object's rectangle is drawn smaller to fit (never
// larger than its font size).
class Text : public Component {
public:
    std::string text;
    std::string font;
    std::string fallbackFont;
    float fontSize = 40;
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool richText = true;
    bool raycastTarget = false;
    bool dimsUnderButton = true;  // drawn dimmed while a button above it is not pressable
    bool wrap = false;
    bool shrinkToFit = false;

    bool TakesPresses() const override { return raycastTarget; }
    void Draw(Painter& painter) const override { painter.Label(*this); }
    void Describe(Description& description) const override;
};

// A picture or a plain (optionally rounded) rectangle when no sprite is set.
class Image : public Component {
public:
    std::string sprite;  // asset path of an SVG or PNG under assets/, or empty
    Color color = Color::White();
    float cornerRadius = 0;  // for a plain rectangle
    bool raycastTarget = true;
    bool preserveAspect = false;
    bool dimsUnderButton = true;  // drawn dimmed while a button above it is not pressable

    bool TakesPresses() const override { return raycastTarget; }
    void Draw(Painter& painter) const override;
    void Describe(Description& description) const override;
};

// A pressable button. While not pressable, its images draw dimmed and presses do nothing.
class Button : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;
    void Click() {
        if (interactable && IsLive() && onClick) onClick();
    }

    bool TakesPresses() const override { return true; }
    void Describe(Description& description) const override;
};

// A horizontal bar whose fill object stretches from the left edge to `value` of the width.
class Slider : public Component {
public:
    GameObject* fillRect = nullptr;  // a child whose width follows the value
    float minValue = 0, maxValue = 1;
    float value() const { return value_; }
    void SetValue(float v);
    void Describe(Description& description) const override;

private:
    float value_ = 1;
};

// A picture in the scene behind the interface (theme backgrounds).
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color = Color::White();

    void Draw(Painter& painter) const override;
};

// The content of a scroll view: its children move with the anchored position.
class ScrollContent : public Component {
public:
    Vec2 anchoredPosition{};
    void SetAnchoredPosition(Vec2 p);
};

// A sound source, played through the host's sound device (engine::HostScope). Play starts the
// clip (looping when `loop` is set); `mute` silences it while it keeps its place in the loop.
class AudioSource : public Component {
public:
    std::string clip;  // asset path, e.g. "audio/music.ogg"
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void Play();
    void Stop();
    void PlayOneShot(const std::string& oneShotClip, float oneShotVolume = 1);
    bool isPlaying() const { return playing_; }
    bool mute() const { return mute_; }
    void SetMute(bool m);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Describe(Description& description) const override;

private:
    bool playing_ = false;
    bool mute_ = false;
};

}  // namespace engine
