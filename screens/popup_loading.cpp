#include "screens/popup_loading.h"

#include "data/constant.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "screens/ui.h"
#include "services/ads.h"

namespace tilemoor {

void PopupLoadingStandIn::OnEnable() {
    Constant::BACK_KEY = false;
    Bar->SetActive(true);
    RotateRay();
    StartCoroutine(GiveUp());
}

void PopupLoadingStandIn::OnDisable() {
    Bar->SetActive(false);
    engine::Tweens::Current().Cancel(*Bar);
    Constant::BACK_KEY = true;
}

engine::Routine PopupLoadingStandIn::GiveUp() {
    co_await engine::Wait(kGiveUpSeconds);
    Ads::instance->ShowMsg(kNoAds);
    gameObject().SetActive(false);
}

void PopupLoadingStandIn::RotateRay() {
    Bar->localRotationZ = 0;
    engine::Tweens::Current().RotateZ(*Bar, -180, 0.5f).OnComplete([this] {
        engine::Tweens::Current().RotateZ(*Bar, -360, 0.5f).OnComplete([this] {
            if (Bar->activeInHierarchy()) RotateRay();
        });
    });
}

engine::GameObject& BuildPopupLoading(engine::GameObject& layer) {
    engine::GameObject& popup =
        ui::Node(layer, "PopupLoading", {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    ui::Block(popup, "Shade", {0, 0}, popup.size, ui::kShade);
    ui::Block(popup, "Card", {0, 0}, {300, 300}, {0.12f, 0.10f, 0.16f, 0.85f}, 60);
    engine::GameObject& bar =
        ui::Picture(popup, "Bar", "art/spinner.svg", {0, 0}, {180, 180}).gameObject();
    bar.SetActive(false);
    popup.AddComponent<PopupLoadingStandIn>().Bar = &bar;
    popup.SetActive(false);
    return popup;
}

}  // namespace tilemoor
