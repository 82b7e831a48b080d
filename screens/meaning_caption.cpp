/*
 * Looks up the meaning of a solved entry and fades it in on a plate over the game canvas.
 * BuildMeaningCaption makes the hidden node once and hands its text and plate to the controller.
 * Each Show then ends the fade under way and either hides the node or rewrites the text and fades
 * in again from zero.
 */
#include "screens/meaning_caption.h"

#include "data/constant.h"
#include "platform/engine/tween.h"
#include "screens/ui.h"

namespace tilemoor {

std::string MeaningCaption::CaptionText(const WordMeaning& meaning, bool english) {
    std::string text(meaning.word);
    if (english) text += " (" + std::string(meaning.translation) + ")";
    return text + ": " + std::string(meaning.meaning);
}

void MeaningCaption::Show(std::string_view entry, bool english) {
    engine::GameObject& caption = gameObject();
    const WordMeaning* meaning = FindMeaning(entry, english);
    // Done ahead of both exits, so a fade left from the previous word cannot go on writing its
    // alphas over the new one.
    engine::Tweens::Current().Cancel(caption);
    if (!Constant::SHOW_MEANINGS || meaning == nullptr) {
        caption.SetActive(false);
        return;
    }
    textMeaning->text = CaptionText(*meaning, english);
    textMeaning->color.a = 0;
    plate->color.a = 0;
    caption.SetActive(true);
    // One value drives both alphas: when it reaches 0.5 the text is at 0.5 and the plate at 0.41.
    engine::Tweens::Current().Value(caption, 0, 1, kFadeSeconds).OnUpdate([this](float shown) {
        textMeaning->color.a = shown;
        plate->color.a = shown * kPlateAlpha;
    });
}

MeaningCaption& BuildMeaningCaption(engine::GameObject& canvas) {
    // Between the word slots (down to y 230) and the top letter button (up from y 77).
    engine::GameObject& caption = ui::Node(canvas, "MeaningCaption", {0, 154}, {980, 140});
    auto& controller = caption.AddComponent<MeaningCaption>();
    controller.plate = &ui::Block(caption, "MeaningPlate", {0, 0}, {980, 140}, {1, 1, 1, 0}, 40);
    // Block leaves this flag as the Image has it, so it is cleared here to let presses through the
    // plate.
    controller.plate->raycastTarget = false;
    engine::Text& text = ui::Label(caption, "textMeaning", "", {0, 0}, {920, 124}, 44, ui::kInk,
                                   Constant::FONT_FILES[1]);
    text.fallbackFont = Constant::FONT_FILES[0];
    text.wrap = true;
    text.shrinkToFit = true;
    text.richText = false;
    controller.textMeaning = &text;
    caption.SetActive(false);
    return controller;
}

}  // namespace tilemoor
