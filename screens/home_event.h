#pragma once
// The home screen's controller: the star, hint and challenge-price labels, the mode buttons
// (a classic game, a challenge paid with stars, the watch-ad offer when the stars fall short),
// the language, music, theme, rating, share and credits buttons, and the back key, which closes
// the open popup or asks whether to quit. Each load of "Home" creates one, which registers itself
// in `instance`. Every popup opens with the pop-in behind the one shared blur layer.

#include <array>
#include <string>

#include "platform/engine/event.h"
#include "platform/engine/widgets.h"
#include "screens/popup.h"

namespace tilemoor {

class HomeEvent : public engine::Component {
public:
    // Set at each start of the screen; cleared when its controller goes with the scene.
    static inline HomeEvent* instance = nullptr;
    // The theme-changed event, fired at every close of the theme popup.
    static inline engine::StaticEvent<> OnBgChange;

    engine::Text* textCredit = nullptr;
    engine::Text* textStar = nullptr;
    engine::Text* textHint = nullptr;
    engine::Text* textChalCost = nullptr;
    engine::GameObject* PopupCredit = nullptr;
    engine::GameObject* PopupExit = nullptr;
    engine::GameObject* PopupBlur = nullptr;
    engine::GameObject* MusicOnOff = nullptr;
    engine::GameObject* LSelection = nullptr;
    engine::GameObject* WatchAd = nullptr;
    engine::GameObject* PopupLoading = nullptr;
    engine::GameObject* PopupBg = nullptr;
    std::array<engine::GameObject*, 2> buttonMark{};  // 0 marks Hindi, 1 English
    std::string icon;  // asset path of the picture attached to a share

    void Start() override;
    void Update() override;  // the back key
    void OnDestroy() override;

    // 0 classic, 1 a challenge paid with stars, 2 a challenge admitted after a rewarded video.
    void BtnPlay(int mode);
    void ShowWatchAd();
    void BtnWatchAd();
    void BtnWatchAdCancel();
    void BtnLanguageSelection();
    void SelectLanguage(int i);  // 1 English, 0 Hindi
    void BtnLSelectionCancel();
    void BtnMusic();
    void BtnRate();
    void BtnShare();
    void BtnAbout();
    void BtnAboutCancel();
    void BtnExitYes();
    void BtnExitNo();
    void BtnBg();
    void BtnBgCancel();

    void LButtonLogic();
    void SetAllText();
    void SetMusicUI();
    engine::Routine EffectPopup(engine::GameObject& popup) { return PopIn(popup); }

    // The credits text: the version, the local year, the contact address and the art site.
    static std::string CreditsText();

private:
    engine::Routine ShareLink();
    // The popup-opening steps: stop a running pop-in, show the blur, grow the popup from nothing.
    void OpenPopup(engine::GameObject& popup);
    // The popup-closing steps (after the tap): hide the blur, then the popup.
    void ClosePopup(engine::GameObject& popup);

    PopIns popIns_;
};

}  // namespace tilemoor
