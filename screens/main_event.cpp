/*
 * Keeps the game screen's counters, buttons and popups in step with the stored record. Hint and
 * shuffle presses go to the puzzle first, then the matching counter is redrawn. The puzzle drives
 * the screen in return through the GameScreen overrides, whose two popups share one set of
 * pop-ins. The reward popup runs apart from these, opening whenever its object is enabled.
 */
#include "screens/main_event.h"

#include <cmath>
#include <cstdlib>

#include "data/constant.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "record/user_record.h"
#include "screens/language.h"
#include "screens/meaning_caption.h"
#include "screens/scenes.h"
#include "screens/sound.h"
#include "services/ads.h"

namespace tilemoor {

// Widening before the absolute value keeps the lowest int from overflowing. The sign is added
// after padding and is not counted as a digit: with 3 digits, 7 gives "007" and -7 gives "-007".
std::string ZeroPad(int value, int digits) {
    std::string s = std::to_string(std::abs(static_cast<long long>(value)));
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

// ------------------------------------------------------------------------- MainEvent

void MainEvent::Awake() {
    instance = this;
    SetTotalStar();
    SetTotalHint();
    SetShuffleRate();
    // Must come last, because the star and hint setters above can enable the very buttons this
    // locks.
    ShowTutoBtnLogic();
}

// Waits for Start because Language fills its instance in its own Awake.
void MainEvent::Start() { Language::instance->SetTTFMain(); }

void MainEvent::OnDestroy() {
    // The test keeps a newer controller registered if the old one is destroyed after it.
    if (instance == this) instance = nullptr;
}

void MainEvent::Update() {
    if (!engine::Input::BackKeyDown() || !Constant::BACK_KEY) return;
    // The reward notice is tested first, so back closes it and stays in the game; on an ended game
    // the key is refused and the player must use the popup's buttons.
    if (Reward->activeInHierarchy()) {
        Reward->GetComponent<RewardPopup>()->BtnCancel();
    } else if (Finish->activeInHierarchy() || GameOver->activeInHierarchy()) {
        Ads::instance->ShowMsg(kBackRefused);
    } else {
        BtnBack();
    }
}

void MainEvent::SetTotalStar() {
    int stars = UserRecord::GetStar();
    ButtonShuffle->interactable = stars > 0;
    MaskShuffle->SetActive(stars <= 0);
    textTotalStar->text = ZeroPad(stars, 3);
}

void MainEvent::SetTotalHint() {
    textTotalHint->text = "∞";
    ButtonHint->interactable = true;
    NoteCount->SetActive(true);
    MaskHint->SetActive(false);
    NoteAd->SetActive(false);
}

void MainEvent::SetShuffleRate() {
    textShufflePrice->text = std::to_string(Constant::SHUFFLE_RATE);
}

// Locks both helps in a classic game while the lesson flag is 0. A later SetTotalHint lifts the
// hint lock, and SetTotalStar the shuffle lock if there are stars.
void MainEvent::ShowTutoBtnLogic() {
    if (UserRecord::GetTuto() != 0 || Constant::cMode != Constant::CLASSIC) return;
    ButtonShuffle->interactable = false;
    ButtonHint->interactable = false;
    MaskShuffle->SetActive(true);
    MaskHint->SetActive(true);
}

// Before the puzzle's first frame (a press queued while the scene loads) there is no word to
// help with: the press only taps.
void MainEvent::BtnHint() {
    Sound::Tap();
    if (!WordGameManager::instance) return;
    WordGameManager::instance->HintLogic();
    SetTotalHint();
}

void MainEvent::BtnShuffle() {
    Sound::Tap();
    if (!WordGameManager::instance) return;
    WordGameManager::instance->ShuffleLogic();
    SetTotalStar();
}

void MainEvent::BtnBack() {
    Sound::Tap();
    if (Constant::cMode == Constant::TIME)
        Ads::instance->UAChallengeScore(Constant::CRT_COUNT);
    else
        Ads::instance->UAClassicScore(Constant::CRT_COUNT);
    // The screen's tweens stop only when the home screen will replace it.
    if (world().LoadScene(kHomeScene)) engine::Tweens::Current().CancelAll();
}

void MainEvent::BtnReplay() {
    Sound::Tap();
    world().LoadScene(kMainScene);
}

void MainEvent::BtnReset() {
    Sound::Tap();
    UserRecord::SetWordCount(0);
    if (world().LoadScene(kHomeScene)) engine::Tweens::Current().CancelAll();
}

void MainEvent::GameOverScreen(int crtBest) {
    // Saved before the best is read back, so the label reflects the record after this game.
    UserRecord::SetBest(crtBest);
    textScoreBest->text = ZeroPad(UserRecord::GetBest(), 3);
    textScoreCrt->text = ZeroPad(crtBest, 3);
    OpenPopup(*Blur, *GameOver);
}

void MainEvent::ShowFinish() {
    Ads::instance->UAGameOver();
    bool english = UserRecord::GetLang() != 0;
    HindiFinsh->SetActive(!english);
    EnglishFinish->SetActive(english);
    OpenPopup(*FinishBack, *Finish);
}

void MainEvent::WordSolved(const std::string& entry) {
    if (meaningCaption) meaningCaption->Show(entry, WordGameManager::English());
}

void MainEvent::OpenPopup(engine::GameObject& backdrop, engine::GameObject& popup) {
    popIns_.Open(*this, backdrop, popup);
}

// ------------------------------------------------------------------------- RewardPopup

void RewardPopup::ShowPopup() {
    popIns_.Stop(*this, *Popup);
    Blur->SetActive(true);
    Ray->SetActive(true);
    RotateRay();
    popIns_.Start(*this, *Popup);
}

// With the default angle of 180, a cycle turns from 0 to 180, then to 360, which the remainder
// brings back to 0. The chain ends when a cycle completes with the ray inactive.
void RewardPopup::RotateRay() {
    // The turn is read modulo 360, so each cycle starts again from the same place and the ray
    // keeps turning one way.
    Ray->localRotationZ = std::fmod(Ray->localRotationZ, 360.f);
    auto& tweens = engine::Tweens::Current();
    tweens.RotateZ(*Ray, angle, speed).OnComplete([this] {
        engine::Tweens::Current().RotateZ(*Ray, angle * 2, speed).OnComplete([this] {
            if (Ray->activeInHierarchy()) RotateRay();
        });
    });
}

void RewardPopup::BtnCancel() {
    Sound::Tap();
    popIns_.Stop(*this, *Popup);  // a pop-in cut short must not grow the closed popup again
    Ray->SetActive(false);
    engine::Tweens::Current().Cancel(*Ray);
    Blur->SetActive(false);
    Popup->SetActive(false);
    // Back to nothing, so the next opening grows from zero.
    Popup->localScale = {0, 0, 0};
}

}  // namespace tilemoor
