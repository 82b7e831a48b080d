/*
 * Implements how widgets draw, describe themselves and change state: pictures and named fields go
 * to the Painter or Description passed in, slider and scroll changes are written into scene
 * objects, and sound goes to the host's audio. An AudioSource passes its own address to identify
 * its loop when starting, stopping or changing volume, and playing_ is true only between the start
 * and stop of a loop, never for a one-shot.
 */
#include "platform/engine/widgets.h"

#include <algorithm>

#include "platform/engine/host.h"

namespace engine {

void Text::Describe(Description& description) const {
    description.Add("text", {{"text", text},
                             {"font", font},
                             {"size", static_cast<double>(fontSize)},
                             {"color", color}});
}

void Image::Draw(Painter& painter) const {
    painter.Picture({sprite, color, cornerRadius, preserveAspect, dimsUnderButton}, this);
}

void Image::Describe(Description& description) const {
    description.Add("image", {{"sprite", sprite}, {"color", color}, {"enabled", enabled()}});
}

void Button::Describe(Description& description) const {
    description.Add("button", {{"interactable", interactable}});
}

void Slider::Describe(Description& description) const {
    description.Add("slider", {{"value", static_cast<double>(value())}});
}

void SpriteRenderer::Draw(Painter& painter) const {
    painter.Picture({sprite, color, 0, false, /*dimsUnderButton=*/false}, this);
}

void Slider::SetValue(float v) {
    value_ = std::clamp(v, minValue, maxValue);
    if (!fillRect) return;
    float span = maxValue - minValue;
    // An empty range gives an empty fill instead of dividing by zero.
    float t = span > 0 ? (value_ - minValue) / span : 0;
    float width = gameObject().size.x;
    fillRect->size.x = width * t;
    // Keeps the fill's left edge on the bar's: with width 200 and t 0.25 the fill is 50 wide and
    // centred at -75, so it starts at -100.
    fillRect->localPosition.x = -width / 2 + fillRect->size.x / 2;
}

void ScrollContent::SetAnchoredPosition(Vec2 p) {
    anchoredPosition = p;
    gameObject().localPosition.x = p.x;
    gameObject().localPosition.y = p.y;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (clip.empty()) return;
    if (!loop) {
        PlayOneShot(clip, volume);
        return;
    }
    playing_ = true;
    // A muted loop still starts, at volume 0, so SetMute(false) can bring it up later.
    HostAudio().StartLoop(this, clip, mute_ ? 0 : volume);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    HostAudio().StopLoop(this);
}

void AudioSource::PlayOneShot(const std::string& oneShotClip, float oneShotVolume) {
    if (mute_ || oneShotClip.empty()) return;
    HostAudio().PlayOneShot(oneShotClip, oneShotVolume * volume);
}

void AudioSource::SetMute(bool m) {
    if (mute_ == m) return;
    mute_ = m;
    if (playing_) HostAudio().SetLoopVolume(this, mute_ ? 0 : volume);
}

void AudioSource::Describe(Description& description) const {
    description.Add("audio", {{"clip", clip}, {"playing", isPlaying()}, {"mute", mute()}});
}

// Disabling and destroying may both call Stop; the second call finds playing_ false and does
// nothing.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
