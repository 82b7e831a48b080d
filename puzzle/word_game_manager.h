#pragma once
// The puzzle engine of the game scene. It deals the word in play onto four letter buttons, moves
// each pressed unit into the next word slot, compares the full attempt with the word, pays the
// word's stars and animates the next deal; it also runs hints, shuffles, the challenge countdown
// and the first-play lesson. One lives in each game scene, reachable through `instance`; the
// screen around it (star balance, popups) is reached through the GameScreen it is given.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/engine/widgets.h"
#include "puzzle/typed_units.h"

namespace tilemoor {

// Marks a word slot, or a letter button, whose unit a hint placed.
class TileInfo : public engine::Component {
public:
    bool IsHintUse = false;
};

// What the puzzle asks of the screen it sits in.
class GameScreen {
public:
    virtual ~GameScreen() = default;
    virtual void SetTotalStar() = 0;
    virtual void SetTotalHint() = 0;
    virtual void ShowFinish() = 0;
    virtual void GameOverScreen(int crtBest) = 0;
    // The entry in play was just solved (as its reward star goes up).
    virtual void WordSolved(const std::string& entry) { (void)entry; }
};

class WordGameManager : public engine::Component {
public:
    static inline WordGameManager* instance = nullptr;

    // Scene wiring.
    std::array<engine::Text*, 4> textAns{};
    std::array<engine::Text*, 4> textQus{};
    std::array<engine::Button*, 4> buttonAns{};
    std::array<engine::GameObject*, 4> tileQus{};
    std::array<engine::GameObject*, 4> buttonMask{};
    engine::Text* textRewardStar = nullptr;
    engine::Slider* timeSlider = nullptr;
    engine::Image* ImageFill = nullptr;

    int WORD_COUNT = 0;
    int BEST_SCORE = 0;
    std::string mainString;
    engine::GameObject* rewardStar = nullptr;
    engine::GameObject* rewardPopup = nullptr;
    engine::GameObject* maskMain = nullptr;
    engine::GameObject* hand = nullptr;
    bool FLAG_SHUFFLE = false;
    bool FLAG_HINT = false;
    bool FRESH_WORD = true;
    int firstIndex = 0;
    int starReward = 3;
    bool REWARD_STAR_HINT = false;
    bool REWARD_STAR_WRONG = false;
    bool IS_RESULT = false;

    GameScreen* screen = nullptr;

    // Home positions of the letter buttons, and where the lesson's hand stands over each.
    static constexpr std::array<engine::Vec3, 4> kButtonHome = {
        engine::Vec3{0, -125, 0}, {-125, 0, 0}, {125, 0, 0}, {0, 125, 0}};
    static constexpr std::array<engine::Vec3, 4> kHandAt = {
        engine::Vec3{0, 62, 0}, {-125, -62, 0}, {125, -62, 0}, {0, -184, 0}};
    static constexpr float kSecondsPerWord = 10;

    void Start() override;  // the game scene start
    void Update() override;
    // While live it plays typed letters, so typing is wanted (World::textWanted).
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- dealing
    void SetSize();
    void ClearQusValue();
    static void Shuffle(std::span<std::string> texts);
    void LoadWord();
    void CheckEnglish();
    void CheckHindi();
    void SplitAndShuffleWord();
    void SetAllAnsBtn(bool flag);

    // --- answer entry
    void OnClickWordBtn(int index);
    void SetAnsValue(int index);
    engine::Routine CheckResult();
    void AddCoin();
    engine::Routine LoadNextWord();
    void ClearTileInfo();

    // --- hints and shuffles
    void HintLogic();
    engine::Routine UiHintLogic();
    void OnHint() { FLAG_HINT = false; }
    void ShuffleLogic();
    engine::Routine UiSuffleLogic();
    engine::Routine UiSuffleLogicAfterHint();
    void OnSuffule() { FLAG_SHUFFLE = false; }
    void UpdateAnsBtn();
    void UpdateAnsBtnAferHint();

    // --- challenge timer
    engine::Routine StartTimer(float delay, bool flag);
    void TimerPause(bool flag);
    void TimerFinish();

    // --- lesson
    void TutoLogic();

    // Whether the index in play names a word to deal (inside the list and before the finish).
    static bool WordInPlay();
    // The entry in play ("" for an index outside the list) and its four units in word order.
    const std::string& EntryInPlay() const;
    std::vector<std::string> UnitsInPlay() const;
    static bool English();

private:
    engine::Routine ShuffleAnimation(bool afterHint);
    void MaskPlacedUnits();
    int FirstEmptySlot() const;
    void SetButton(int index, bool pressable);
    bool IsKeptByHint(const engine::GameObject& o) const;
    static TileInfo& Info(const engine::GameObject& o);
    void PressTypedLetters();
    // Whether typing may press letter button i now: pressable, and no overlay over it.
    bool TypingReaches(int i) const;
    // A fresh deal: no key may land where the player aimed before, so the keyboard focus is
    // cleared and its next key starts on the pressable letter tile that reads first.
    void ResetFocusForDeal();
    TypedUnits typedUnits_;  // Devanagari typed so far towards a unit
};

}  // namespace tilemoor
