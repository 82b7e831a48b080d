#include "services/ads.h"

#include "data/constant.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "services/reminders.h"

namespace tilemoor {

namespace {
constexpr int kOverlayOrder = 1000;
constexpr float kToastY = -700;
}  // namespace

void Ads::Awake() {
    if (!engine::ClaimSingleInstance(instance, *this)) return;
    world().SetSortOrder(gameObject(), kOverlayOrder);
    BuildToast();
    engine::AdNetwork::Current().Initialize(appId);
    // The game starts with focus: reminders left by an earlier run that quit out of focus are
    // withdrawn, as every later gain of focus withdraws them.
    Reminders::CancelAll();
}

void Ads::OnDestroy() {
    DetachRewardHandlers();
    // The toast goes with the world that showed it, so a later world starts with none.
    if (instance == this) lastToast_.clear();
    engine::ReleaseSingleInstance(instance, *this);
}

void Ads::BuildToast() {
    toast_ = &gameObject().AddChild("Toast");
    toast_->localPosition = {0, kToastY, 0};
    toast_->size = {860, 120};
    auto& panel = toast_->AddComponent<engine::Image>();
    panel.color = {0.12f, 0.10f, 0.16f, 0.88f};
    panel.cornerRadius = 60;
    panel.raycastTarget = false;
    engine::GameObject& label = toast_->AddChild("ToastText");
    label.size = {820, 110};
    toastText_ = &label.AddComponent<engine::Text>();
    toastText_->font = Constant::FONT_FILES[1];
    toastText_->fallbackFont = Constant::FONT_FILES[0];  // a Hindi message draws in its script
    toastText_->fontSize = 40;
    toastText_->wrap = true;
    toastText_->shrinkToFit = true;
    toastText_->color = engine::Color::White();
    toast_->SetActive(false);
}

void Ads::ShowMsg(std::optional<std::string> msg) {
    std::string text = msg.value_or(kNoInternet);
    lastToast_ = text;
    engine::Log::Info("Toast: " + text);
    toastText_->text = text;
    toast_->SetActive(true);
    toastRoutine_.Start(*this, HideToastLater());
}

engine::Routine Ads::HideToastLater() {
    co_await engine::Wait(kToastSeconds);
    toast_->SetActive(false);
}

void Ads::ShowInterstitial() {
    engine::Log::Info("show full 1");
    UAInterstitialFailed();
}

bool Ads::CheckNetwork() const {
    return engine::Application::InternetReachability() != engine::Reachability::NotReachable;
}

}  // namespace tilemoor
