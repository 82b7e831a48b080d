#pragma once
// How a letter tile shows its state, so that pressable, locked and used tiles tell apart at a
// glance: a pressable tile is the warm tile colour; a tile waiting behind the lesson's lock is
// pale, its letter still readable; a used tile is covered by its mask, an empty socket, because
// its unit now sits in a word slot. The tile's art and label are drawn undimmed (opaque), so the
// letter keeps its contrast over every theme background.

#include "platform/engine/widgets.h"

namespace tilemoor {

class TileLook : public engine::Component {
public:
    engine::Button* button = nullptr;
    engine::Image* face = nullptr;
    void Update() override;
};

}  // namespace tilemoor
