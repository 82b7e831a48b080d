/*
 * Builds the waiting popup at full canvas size and leaves both it and its spinner inactive, with a
 * Loading controller attached that holds the spinner and a way back to the home screen.
 */
#include "screens/popup_loading.h"

#include "screens/home_event.h"
#include "screens/ui.h"
#include "services/loading.h"

namespace tilemoor {

engine::GameObject& BuildPopupLoading(engine::GameObject& layer) {
    engine::GameObject& popup =
        ui::Node(layer, "PopupLoading", {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    ui::Block(popup, "Shade", {0, 0}, popup.size, ui::kShade);
    ui::Block(popup, "Card", {0, 0}, {300, 300}, {0.12f, 0.10f, 0.16f, 0.96f}, 60);
    engine::GameObject& bar =
        ui::Picture(popup, "Bar", "art/spinner.svg", {0, 0}, {180, 180}).gameObject();
    bar.SetActive(false);
    auto& loading = popup.AddComponent<Loading>();
    loading.Bar = &bar;
    // The home screen is looked up when the callback runs, not when the popup is built, so a call
    // without a live HomeEvent does nothing.
    loading.homeBtnPlay = [](int mode) {
        if (HomeEvent::instance) HomeEvent::instance->BtnPlay(mode);
    };
    popup.SetActive(false);
    return popup;
}

}  // namespace tilemoor
