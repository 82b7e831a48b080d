#pragma once
// The waiting popup of a rewarded video ("PopupLoading" of the home screen): a spinning bar on a
// small card over a layer that takes every press. Its controller is the service's Loading, which
// enters the challenge through the home screen's BtnPlay(2) when the video pays its reward.

#include "platform/engine/object.h"

namespace tilemoor {

// Builds the hidden popup under `layer` and returns it.
engine::GameObject& BuildPopupLoading(engine::GameObject& layer);

}  // namespace tilemoor
