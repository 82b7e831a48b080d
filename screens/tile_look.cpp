/*
 * Recolours the tile's face from its button's state on every update, so code that locks a tile
 * only has to set interactable.
 */
#include "screens/tile_look.h"

#include "screens/ui.h"

namespace tilemoor {

void TileLook::Update() { face->color = button->interactable ? ui::kTile : ui::kTileLocked; }

}  // namespace tilemoor
