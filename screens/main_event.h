#pragma once
// The game screen's controller: the star balance and hint count, the hint and shuffle buttons,
// the back key, leaving for the home screen, and the game-over and finish popups. RewardPopup
// runs the reward notice that the puzzle opens every few classic words.

#include "platform/engine/widgets.h"
#include "puzzle/word_game_manager.h"
#include "screens/popup.h"

namespace tilemoor {

class MeaningCaption;
class RewardPopup;

class MainEvent : public engine::Component, public GameScreen {
public:
    static inline MainEvent* instance = nullptr;
    static constexpr const char* kBackRefused = "Back Key functionality not available here";

    engine::GameObject* MaskShuffle = nullptr;
    engine::GameObject* MaskHint = nullptr;
    engine::GameObject* NoteAd = nullptr;
    engine::GameObject* NoteCount = nullptr;
    engine::GameObject* Reward = nullptr;
    engine::GameObject* FinishBack = nullptr;
    engine::GameObject* Finish = nullptr;
    engine::GameObject* GameOver = nullptr;
    engine::GameObject* Blur = nullptr;
    engine::GameObject* HindiFinsh = nullptr;
    engine::GameObject* EnglishFinish = nullptr;
    engine::Button* ButtonShuffle = nullptr;
    engine::Button* ButtonHint = nullptr;
    engine::Text* textTotalStar = nullptr;
    engine::Text* textTotalHint = nullptr;
    engine::Text* textShufflePrice = nullptr;
    engine::Text* textScoreBest = nullptr;
    engine::Text* textScoreCrt = nullptr;
    MeaningCaption* meaningCaption = nullptr;

    void Awake() override;  // the screen's creation
    void Start() override;
    void Update() override;  // the back key
    void OnDestroy() override;

    void SetTotalStar() override;
    void SetTotalHint() override;
    void SetShuffleRate();
    void ShowTutoBtnLogic();
    void BtnHint();
    void BtnShuffle();
    void BtnBack();
    void BtnReplay();
    void BtnReset();
    void GameOverScreen(int crtBest) override;
    void ShowFinish() override;
    void WordSolved(const std::string& entry) override;  // shows the word's meaning
    engine::Routine EffectPopup(engine::GameObject& popup) { return PopIn(popup); }

private:
    // Shows the backdrop and grows the popup from nothing, restarting a pop-in still running.
    void OpenPopup(engine::GameObject& backdrop, engine::GameObject& popup);
    PopIns popIns_;
};

class RewardPopup : public engine::Component {
public:
    engine::GameObject* Blur = nullptr;
    engine::GameObject* Popup = nullptr;
    engine::GameObject* Ray = nullptr;
    float angle = 180;
    float speed = 5;

    void OnEnable() override { ShowPopup(); }
    void ShowPopup();
    void RotateRay();
    void BtnCancel();
    engine::Routine EffectPopup(engine::GameObject& popup) { return PopIn(popup); }

private:
    PopIns popIns_;
};

// "000"-style numbers: at least `digits` digits, zero-padded on the left, never cut.
std::string ZeroPad(int value, int digits);

}  // namespace tilemoor
