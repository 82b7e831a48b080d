/*
 * Plays the word puzzle: it deals the four shuffled units of a word onto buttons, gathers presses
 * into four slots and compares the joined slots with the word. LoadWord picks the entry and deals
 * it; each press, tapped, typed or hinted, runs through OnClickWordBtn to SetAnsValue, which
 * starts CheckResult once the slots are full. A right word goes on through AddCoin and
 * LoadNextWord back to LoadWord, while a wrong one empties the slots for another try.
 * Constant::CRT_COUNT is the index of the word in play, and FRESH_WORD with the IsHintUse marks
 * decides what survives such a clearing.
 */
#include "puzzle/word_game_manager.h"

#include <algorithm>
#include <cctype>

#include "data/constant.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "record/user_record.h"
#include "services/ads.h"

namespace tilemoor {

using engine::Routine;
using engine::Tweens;
using engine::Vec3;
using engine::Wait;

namespace {

bool Classic() { return Constant::cMode == Constant::CLASSIC; }
// Read from the record at each call, so the SetTuto(1) in TutoLogic ends the lesson for every
// later check.
bool LessonPending() { return UserRecord::GetTuto() == 0 && Classic(); }

// The span refers to the shared list itself, not a copy: shuffling through it reorders the list
// that CRT_COUNT indexes.
std::span<std::string> ListInPlay() {
    bool english = UserRecord::GetLang() != 0;
    if (Constant::cMode == Constant::TIME)
        return english ? std::span<std::string>(Constant::WORDS_ENGLISH_HARD)
                       : std::span<std::string>(Constant::WORDS_HINDI_HARD);
    return english ? std::span<std::string>(Constant::WORDS_ENGLISH)
                   : std::span<std::string>(Constant::WORDS_HINDI);
}

// Play ends at these indices, whatever the lengths of the lists.
int FinishIndex() { return Classic() ? 550 : 50; }

}  // namespace

bool WordGameManager::English() { return UserRecord::GetLang() != 0; }

// Dereferenced without a check, so each slot and each button passed here must carry a TileInfo.
TileInfo& WordGameManager::Info(const engine::GameObject& o) { return *o.GetComponent<TileInfo>(); }

// The marks count only while FRESH_WORD is false. Once LoadNextWord sets it, ClearQusValue and
// SetAllAnsBtn treat hinted tiles like all others.
bool WordGameManager::IsKeptByHint(const engine::GameObject& o) const {
    return !FRESH_WORD && Info(o).IsHintUse;
}

bool WordGameManager::WordInPlay() {
    // The smaller bound wins: with 600 entries in Classic the last playable index is 549, with 400
    // entries it is 399.
    const int limit = std::min(FinishIndex(), static_cast<int>(ListInPlay().size()));
    return Constant::CRT_COUNT >= 0 && Constant::CRT_COUNT < limit;
}

const std::string& WordGameManager::EntryInPlay() const {
    // Static, because the function returns a reference and an index outside the list still needs a
    // string that outlives the call.
    static const std::string none;
    const auto list = ListInPlay();
    if (Constant::CRT_COUNT < 0 || Constant::CRT_COUNT >= static_cast<int>(list.size()))
        return none;
    return list[Constant::CRT_COUNT];
}

std::vector<std::string> WordGameManager::UnitsInPlay() const {
    std::vector<std::string> units = Constant::Units(EntryInPlay(), English());
    units.resize(4);  // always four, also for an index outside the list
    return units;
}

// Scans from the left instead of counting, since a kept hint can leave a gap. If a tap filled slot
// 0 and a hint slot 1, a wrong answer empties 0 but keeps 1; the next units then go to 0, 2 and 3.
// The result 4 means full.
int WordGameManager::FirstEmptySlot() const {
    for (int i = 0; i < 4; ++i)
        if (textQus[i]->text.empty()) return i;
    return 4;
}

// Keeps the mask the opposite of pressable. The lesson sets interactable directly instead, so its
// locked buttons do not take on the mask of a used one.
void WordGameManager::SetButton(int index, bool pressable) {
    buttonAns[index]->interactable = pressable;
    buttonMask[index]->SetActive(!pressable);
}

// ------------------------------------------------------------------------- scene start

void WordGameManager::Start() {
    engine::Log::Info(std::to_string(Constant::WORDS_ENGLISH.size()) + "x" +
                      std::to_string(Constant::WORDS_HINDI.size()));
    SetSize();
    instance = this;
    // One before the first index, because LoadWord adds 1 in the timed mode before it reads a
    // word. Classic replaces the value with the record's count.
    Constant::CRT_COUNT = -1;
    BEST_SCORE = 0;
    ClearQusValue();
    // Must come before LoadWord, which reads the first entry from the order made here.
    if (Constant::cMode == Constant::TIME)
        Shuffle(English() ? std::span<std::string>(Constant::WORDS_ENGLISH_HARD)
                          : std::span<std::string>(Constant::WORDS_HINDI_HARD));
    if (Classic()) Ads::instance->UAGameStart();
    LoadWord();
    SetAllAnsBtn(true);
    // SetAllAnsBtn has just opened every button, undoing the lock TutoLogic set during LoadWord,
    // so the lock is put back with the index it left in firstIndex.
    if (LessonPending()) {
        for (auto* b : buttonAns) b->interactable = false;
        buttonAns[firstIndex]->interactable = true;
    }
    ResetFocusForDeal();
}

void WordGameManager::OnDestroy() {
    // An instance that has meanwhile been replaced must not clear the pointer to its successor.
    if (instance == this) instance = nullptr;
}

void WordGameManager::OnEnable() { world().TextReaderLive(true); }
void WordGameManager::OnDisable() { world().TextReaderLive(false); }

void WordGameManager::Update() { PressTypedLetters(); }

// A typed letter presses the first pressable button showing it, as a tap on it would: a press
// that an overlay would catch does nothing. Typed Devanagari presses the tile whose unit it spells.
void WordGameManager::PressTypedLetters() {
    const std::string& typed = engine::Input::TypedText();
    for (char c : typed) {
        // The cast matters: a negative char, as the bytes of Devanagari text can be, is undefined
        // input for isalpha.
        if (!std::isalpha(static_cast<unsigned char>(c))) continue;
        std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        for (int i = 0; i < 4; ++i) {
            // Asked afresh for each letter and button, so when a button closes on its press, a
            // second equal letter typed in the same frame goes to another button showing it.
            if (!TypingReaches(i) || textAns[i]->text != letter) continue;
            buttonAns[i]->Click();
            break;
        }
    }
    // TypedUnits calls this again for each match, so it sees the buttons as the previous press
    // left them. A tile that typing cannot reach stays empty and so never matches.
    auto tiles = [this] {
        std::array<std::optional<std::string>, 4> units;
        for (int i = 0; i < 4; ++i)
            if (TypingReaches(i)) units[i] = textAns[i]->text;
        return units;
    };
    auto press = [this](int i) { buttonAns[i]->Click(); };
    if (!typed.empty()) typedUnits_.Type(typed, world().time(), tiles, press);
    // Runs also in frames without typing: a complete unit that could still grow into a longer one
    // is pressed here when its wait runs out.
    typedUnits_.Tick(world().time(), tiles, press);
}

// Chooses the pressable button highest on the canvas, where y grows upward, and the leftmost of
// equals. It reads current positions, so call it once the buttons are home; with none pressable,
// null is passed on.
void WordGameManager::ResetFocusForDeal() {
    engine::Button* first = nullptr;
    engine::Vec2 firstAt{};
    for (engine::Button* b : buttonAns) {
        if (!b->interactable) continue;
        engine::Vec2 at = b->gameObject().CanvasRect().Center();
        if (!first || at.y > firstAt.y || (at.y == firstAt.y && at.x < firstAt.x)) {
            first = b;
            firstAt = at;
        }
    }
    world().ResetFocus(first);
}

bool WordGameManager::TypingReaches(int i) const {
    engine::Button* b = buttonAns[i];
    if (!b->interactable) return false;
    // The topmost object at the centre may be a child of the button, such as its label, hence the
    // search through the parents. Anything else lying over the centre makes the button
    // unreachable.
    engine::GameObject* hit = world().HitTest(b->gameObject().CanvasRect().Center());
    return hit && hit->GetComponentInParent<engine::Button>() == b;
}

// ------------------------------------------------------------------------- dealing

void WordGameManager::SetSize() {
    for (auto* t : textAns) t->fontSize = English() ? 60.f : 70.f;
    timeSlider->gameObject().SetActive(Constant::cMode == Constant::TIME);
}

void WordGameManager::ClearQusValue() {
    for (int i = 0; i < 4; ++i) {
        // A hinted unit stays in its slot after a wrong attempt; with FRESH_WORD set, all four
        // slots are emptied.
        if (IsKeptByHint(*tileQus[i])) continue;
        textQus[i]->text.clear();
        textQus[i]->color = engine::Color::White();
    }
    // The next unit goes into the first empty slot, also when hinted units were kept.
    WORD_COUNT = FirstEmptySlot();
}

void WordGameManager::Shuffle(std::span<std::string> texts) {
    const int n = static_cast<int>(texts.size());
    // Fisher-Yates: position i is swapped with one from i to n - 1, itself included. The upper
    // bound has to be exclusive, since index n lies outside the span.
    for (int i = 0; i < n; ++i) std::swap(texts[i], texts[engine::Random::Range(i, n)]);
}

void WordGameManager::LoadWord() {
    if (Constant::cMode == Constant::TIME)
        Constant::CRT_COUNT = UserRecord::Plus(Constant::CRT_COUNT, 1);
    else  // a damaged record's negative count starts at the first word
        Constant::CRT_COUNT = std::max(0, UserRecord::GetWordCount());

    if (Constant::CRT_COUNT >= 0 && Constant::CRT_COUNT < static_cast<int>(ListInPlay().size())) {
        if (English())
            CheckEnglish();
        else
            CheckHindi();
    }
    // Tested after the check for malformed entries, which may step over one: from 549 in Classic
    // that gives 550, and the finish screen appears. Returning here also keeps a new timer from
    // starting.
    if (Constant::CRT_COUNT >= FinishIndex()) {
        if (screen) screen->ShowFinish();
        return;
    }

    // Help and mistakes are charged once a word. The first hint or shuffle takes one star and the
    // first wrong attempt another, so a solved word pays 3, 2 or 1.
    IS_RESULT = FLAG_SHUFFLE = FLAG_HINT = REWARD_STAR_HINT = REWARD_STAR_WRONG = false;
    starReward = 3;
    ImageFill->color = engine::Color::White();
    timeSlider->SetValue(1);

    mainString = EntryInPlay();
    if (!English()) {
        engine::Log::Error(mainString + "  " + std::to_string(Constant::CRT_COUNT));
        // The slots hold bare units, so the separators must go before CheckResult can compare the
        // joined slots with this string.
        std::erase(mainString, ';');
    }
    SplitAndShuffleWord();
    if (Constant::cMode == Constant::TIME) StartCoroutine(StartTimer(0.5f, true));
}

void WordGameManager::CheckEnglish() {
    if (!Constant::IsWellFormed(EntryInPlay(), true)) ++Constant::CRT_COUNT;
}

void WordGameManager::CheckHindi() {
    if (!Constant::IsWellFormed(EntryInPlay(), false)) ++Constant::CRT_COUNT;
}

// Also redeals the word in play during a shuffle. In the lesson the next unit may then sit on
// another button, so TutoLogic looks for it again; it relies on WORD_COUNT being current, which is
// why ClearQusValue runs before LoadWord.
void WordGameManager::SplitAndShuffleWord() {
    std::vector<std::string> units = UnitsInPlay();
    Shuffle(units);
    for (int i = 0; i < 4; ++i) textAns[i]->text = units[i];
    if (LessonPending()) TutoLogic();
}

void WordGameManager::SetAllAnsBtn(bool flag) {
    for (int i = 0; i < 4; ++i)
        if (!IsKeptByHint(buttonAns[i]->gameObject())) SetButton(i, flag);
}

// ------------------------------------------------------------------------- answer entry

void WordGameManager::OnClickWordBtn(int index) {
    // Closed before the unit is placed, so one button cannot fill two slots. TutoLogic comes last
    // because it needs the WORD_COUNT that SetAnsValue updates.
    SetButton(index, false);
    SetAnsValue(index);
    if (LessonPending()) TutoLogic();
}

void WordGameManager::SetAnsValue(int index) {
    int slot = FirstEmptySlot();
    if (slot < 4) {
        textQus[slot]->text = textAns[index]->text;
        if (FLAG_HINT) {
            // Placed while a hint animates, by the hint or by a tap: kept like a hinted unit,
            // so its button stays masked too and the unit cannot be placed twice.
            textQus[slot]->color = engine::Color::Green();
            Info(*tileQus[slot]).IsHintUse = true;
            Info(buttonAns[index]->gameObject()).IsHintUse = true;
        }
    }
    int filled = static_cast<int>(
        std::count_if(textQus.begin(), textQus.end(), [](auto* t) { return !t->text.empty(); }));
    WORD_COUNT = FirstEmptySlot();
    if (filled >= 4 || WORD_COUNT >= 4) {
        engine::Log::Info(std::to_string(filled) + " x " + std::to_string(WORD_COUNT));
        // Covers the board during the check. A wrong answer lifts it in CheckResult; after a right
        // one it stays until LoadNextWord has dealt the next word.
        maskMain->SetActive(true);
        TimerPause(true);  // a full word is never timed out while it is being checked
        StartCoroutine(CheckResult());
    }
}

Routine WordGameManager::CheckResult() {
    co_await Wait(0.3);
    std::string attempt;
    for (auto* t : textQus) attempt += t->text;
    // Compares text and not buttons, so two equal units may be placed in either order.
    if (attempt == mainString) {
        // Set before the timer is stopped: from here TimerFinish and TimerPause return at once, so
        // a countdown ending now cannot end the game on a solved word.
        IS_RESULT = true;
        StartCoroutine(StartTimer(0, false));
        // The word's count and its stars are stored together now; the star's flight only shows
        // the payment, so leaving or being killed during it loses nothing.
        UserRecord::PaySolvedWord(starReward);
        textRewardStar->text = "+" + std::to_string(starReward);
        rewardStar->SetActive(true);
        rewardStar->localPosition = {186, 220, 0};
        Tweens::Current().MoveLocalY(*rewardStar, 386, 0.5f).OnComplete([this] { AddCoin(); });
        if (screen) screen->WordSolved(EntryInPlay());
    } else {
        if (!REWARD_STAR_WRONG) {
            REWARD_STAR_WRONG = true;
            --starReward;
        }
        ClearQusValue();
        SetAllAnsBtn(true);
        maskMain->SetActive(false);
        // The countdown goes on from where it was paused; a wrong attempt does not restart it.
        TimerPause(false);
    }
}

void WordGameManager::AddCoin() {
    rewardStar->SetActive(false);
    // The stars are already in the record; this sum is the score of the current run, which
    // TimerFinish hands to the game over screen.
    BEST_SCORE = UserRecord::Plus(BEST_SCORE, starReward);
    if (screen) screen->SetTotalStar();
    StartCoroutine(LoadNextWord());
}

Routine WordGameManager::LoadNextWord() {
    constexpr float t = 0.15f;
    auto& tweens = Tweens::Current();
    auto button = [this](int i) -> engine::GameObject& { return buttonAns[i]->gameObject(); };

    // Must precede ClearQusValue, or hinted units of the solved word would stay in their slots.
    FRESH_WORD = true;
    ClearTileInfo();
    co_await Wait(t);
    // Collect: slots shrink from the last, buttons fly to the centre turning away.
    for (int i = 0; i < 4; ++i) {
        tweens.Scale(*tileQus[3 - i], {0, 0, 0}, t);
        tweens.Move(button(i), {0, 0, 0}, t);
        tweens.RotateZ(button(i), -150, t);
        co_await Wait(t);
    }
    // The texts change while the slots are shrunk to nothing and the buttons are gathered at the
    // centre, so the new word is not seen before it is dealt.
    ClearQusValue();
    LoadWord();
    // Deal out: slots grow from the first, buttons return home upright.
    for (int i = 0; i < 4; ++i) {
        tweens.Scale(*tileQus[i], {1, 1, 1}, t);
        tweens.Move(button(i), kButtonHome[i], t);
        tweens.RotateZ(button(i), 0, t);
        co_await Wait(t);
    }
    SetAllAnsBtn(true);
    maskMain->SetActive(false);
    ResetFocusForDeal();
    if (Classic()) {
        // With REMOTE_REWARD_DELAY at 5, the counter runs 4, 3, 2, 1, 0 and the popup opens at the
        // fifth solved word after the last one.
        if (--Constant::REWARD_DELAY <= 0) {
            Constant::REWARD_DELAY = Constant::REMOTE_REWARD_DELAY;
            rewardPopup->SetActive(true);
        }
    }
}

// Slot and button carry separate marks, one keeping the text and the other keeping the button
// closed, so both are cleared together.
void WordGameManager::ClearTileInfo() {
    for (int i = 0; i < 4; ++i) {
        Info(*tileQus[i]).IsHintUse = false;
        Info(buttonAns[i]->gameObject()).IsHintUse = false;
    }
}

// ------------------------------------------------------------------------- hints and shuffles

void WordGameManager::HintLogic() {
    if (FLAG_HINT) return;
    if (FirstEmptySlot() >= 4) return;  // nothing to place: the request is ignored entirely
    if (!REWARD_STAR_HINT) {
        REWARD_STAR_HINT = true;
        --starReward;
    }
    // Both flags must be set before the coroutine presses a button: SetAnsValue reads FLAG_HINT to
    // colour and mark the unit, and the marks have effect only with FRESH_WORD false.
    FLAG_HINT = true;
    FRESH_WORD = false;
    StartCoroutine(UiHintLogic());
}

Routine WordGameManager::UiHintLogic() {
    constexpr float t = 0.1f;
    // Taken before the press, which fills this slot and moves the first empty one on. With slots 0
    // and 1 filled, p is 2 and the third unit of the word is placed.
    const int p = std::min(FirstEmptySlot(), 3);
    std::vector<std::string> units = UnitsInPlay();
    int chosen = 0;
    for (int i = 0; i < 4; ++i)
        if (textAns[i]->text == units[p]) {
            chosen = i;
            break;
        }
    Info(buttonAns[chosen]->gameObject()).IsHintUse = true;
    OnClickWordBtn(chosen);

    auto& tweens = Tweens::Current();
    engine::GameObject& tile = *tileQus[p];
    tweens.Scale(tile, {0.8f, 0.8f, 0.8f}, t);
    co_await Wait(t);
    tweens.Scale(tile, {1.2f, 1.2f, 1.2f}, t);
    co_await Wait(t);
    tweens.Scale(tile, {1, 1, 1}, t).OnComplete([this] { OnHint(); });
}

void WordGameManager::ShuffleLogic() {
    if (FLAG_SHUFFLE) return;
    // Shares its flag with HintLogic, so a hint and a shuffle on the same word lower the reward by
    // one star together. The SHUFFLE_RATE price is separate and comes off the player's stars.
    if (!REWARD_STAR_HINT) {
        REWARD_STAR_HINT = true;
        --starReward;
    }
    FLAG_SHUFFLE = true;
    UserRecord::AddStar(-int64_t{Constant::SHUFFLE_RATE});
    StartCoroutine(FRESH_WORD ? UiSuffleLogic() : UiSuffleLogicAfterHint());
}

Routine WordGameManager::UiSuffleLogic() { return ShuffleAnimation(false); }
Routine WordGameManager::UiSuffleLogicAfterHint() { return ShuffleAnimation(true); }

Routine WordGameManager::ShuffleAnimation(bool afterHint) {
    constexpr float t = 0.3f;
    auto& tweens = Tweens::Current();
    for (auto* b : buttonAns) {
        tweens.Move(b->gameObject(), {0, 0, 0}, t);
        tweens.RotateZ(b->gameObject(), -150, t);
    }
    // The buttons must have reached the centre before their texts are exchanged. The slots keep
    // their units, so the masks are worked out anew afterwards.
    co_await Wait(t);
    SplitAndShuffleWord();
    if (afterHint)
        UpdateAnsBtnAferHint();
    else
        UpdateAnsBtn();
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& b = buttonAns[i]->gameObject();
        tweens.Move(b, kButtonHome[i], t);
        auto turn = tweens.RotateZ(b, 0, t);
        // Only the last button reports, so OnSuffule runs once for the whole shuffle.
        if (i == 3) turn.OnComplete([this] { OnSuffule(); });
    }
}

void WordGameManager::UpdateAnsBtn() { MaskPlacedUnits(); }

void WordGameManager::UpdateAnsBtnAferHint() { MaskPlacedUnits(); }

// The units moved between buttons: each filled slot takes one button that now carries its unit,
// masked, and a hinted slot's mark goes with it. Only as many buttons of a unit are masked as
// copies of it are placed, so the word stays completable by taps; every other button opens.
void WordGameManager::MaskPlacedUnits() {
    std::array<bool, 4> taken{};
    // The old marks belong to units that have moved to other buttons; the slots did not move, so
    // their marks are the ones to copy from.
    for (auto* b : buttonAns) Info(b->gameObject()).IsHintUse = false;
    for (int s = 0; s < 4; ++s) {
        if (textQus[s]->text.empty()) continue;
        for (int i = 0; i < 4; ++i) {
            // A taken button is passed over, so two slots with equal units claim two buttons. With
            // units A, B, A, C and one A placed, the first A button is masked and the second stays
            // open.
            if (taken[i] || textAns[i]->text != textQus[s]->text) continue;
            taken[i] = true;
            Info(buttonAns[i]->gameObject()).IsHintUse = Info(*tileQus[s]).IsHintUse;
            break;
        }
    }
    for (int i = 0; i < 4; ++i) SetButton(i, !taken[i]);
}

// ------------------------------------------------------------------------- challenge timer

Routine WordGameManager::StartTimer(float delay, bool flag) {
    // A challenge entered by a rewarded video opens under the video's card: its clock starts only
    // once the player has closed the card and sees the word.
    while (flag && world().ScreenCovered()) co_await engine::NextFrame();
    co_await Wait(delay);
    engine::GameObject& bar = timeSlider->gameObject();
    if (!flag) {
        Tweens::Current().Cancel(bar);
        co_return;
    }
    // The countdown is tied to the bar object, through which TimerPause and the cancelling above
    // reach it. LoadWord sets the bar full and white again for the next word.
    Tweens::Current()
        .Value(bar, 1, 0, kSecondsPerWord)
        .OnUpdate([this](float v) {
            timeSlider->SetValue(v);
            if (v < 0.5f) ImageFill->color = engine::Color::Red();
        })
        .OnComplete([this] { TimerFinish(); });
}

void WordGameManager::TimerPause(bool flag) {
    if (IS_RESULT) return;
    if (flag)
        Tweens::Current().Pause(timeSlider->gameObject());
    else
        Tweens::Current().Resume(timeSlider->gameObject());
}

void WordGameManager::TimerFinish() {
    if (IS_RESULT) return;
    Ads::instance->ShowInterstitial();
    if (screen) screen->GameOverScreen(BEST_SCORE);
    // The index starts at 0, so it equals the number of entries passed: running out of time at
    // index 7 reports 7.
    if (Constant::cMode == Constant::TIME) Ads::instance->UAChallengeScore(Constant::CRT_COUNT);
}

// ------------------------------------------------------------------------- lesson

void WordGameManager::TutoLogic() {
    std::vector<std::string> units = UnitsInPlay();
    for (auto* b : buttonAns) b->interactable = false;
    // All four slots are filled, and units[4] would be out of range. The lesson is recorded here,
    // before CheckResult has compared the word.
    if (WORD_COUNT > 3) {
        UserRecord::SetTuto(1);
        hand->SetActive(false);
        if (screen) {
            screen->SetTotalHint();
            screen->SetTotalStar();
        }
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (textAns[i]->text != units[WORD_COUNT]) continue;
        buttonAns[i]->interactable = true;
        // Start uses this index to lock the other buttons again after opening them all.
        firstIndex = i;
        hand->localPosition = kHandAt[i];
        hand->SetActive(true);
        return;
    }
}

}  // namespace tilemoor
