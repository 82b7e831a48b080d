#pragma once
// The full-screen card of the house video, drawn over every scene: a short animated promotion of
// the game's themes, a countdown to the reward and a close button. It is a view: the network that
// owns it says when it plays, what the countdown shows and when the reward is earned, and learns of
// the close button through onClose. While it shows, the card blocks every press to the game
// beneath it and holds the back key, which acts as the close button (so nothing beneath sees it).
//
// Create builds it once as a root object that survives scene loads (hidden until Play). Its
// component also offers the owning network a frame hook (onFrame), so a network that runs on the
// game clock needs no object of its own.

#include <functional>
#include <string>

#include "platform/engine/routine.h"
#include "platform/engine/widgets.h"
#include "platform/engine/world.h"

namespace ads {

class HouseVideoCard : public engine::Component {
public:
    static constexpr const char* kObjectName = "HouseVideo";
    // Above the scenes, below the toast.
    static constexpr int kSortOrder = 900;

    static HouseVideoCard& Create(engine::World& world);

    std::function<void()> onClose;             // the close button or the back key was pressed
    std::function<void()> onFrame;             // every frame, shown or not
    std::function<void(bool paused)> onPause;  // the application was paused or resumed

    // Shows the card from the start of the promotion with `seconds` on the countdown.
    void Play(int seconds);
    void SetRemaining(int seconds);
    // The countdown has ended: the card says the reward is earned.
    void SetRewarded();
    void Hide();
    bool showing() const;

    void Update() override;
    void OnApplicationPause(bool paused) override;
    bool TakesBackKey() const override { return showing(); }
    bool CoversScreen() const override { return showing(); }
    void OnBackKey() override;

    // The countdown's caption for a number of seconds left (and once the reward is earned).
    static std::string CountdownText(int seconds);
    static std::string RewardedText();

private:
    void Build();
    engine::Routine Promote();
    void ShowTheme(size_t index);

    engine::GameObject* card_ = nullptr;
    engine::Text* countdown_ = nullptr;
    engine::Image* themeFront_ = nullptr;
    engine::Image* themeBack_ = nullptr;
    engine::Text* themeName_ = nullptr;
    engine::GameObject* tiles_[4] = {};
    engine::GameObject* closeButton_ = nullptr;
    engine::RoutineHandle promotion_;
};

}  // namespace ads
