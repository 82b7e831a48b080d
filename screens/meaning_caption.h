#pragma once
// The caption that tells what the word just solved means: the joined word and its meaning, the
// Hindi word of an English one, drawn in both scripts. It fades in with the reward star and stays,
// to be read at leisure, until the next solved word replaces it or the scene ends. It takes no
// presses and changes nothing in play; Constant::SHOW_MEANINGS (the show_meanings setting) turns
// it off.

#include <string>
#include <string_view>

#include "data/meanings.h"
#include "platform/engine/widgets.h"

namespace tilemoor {

class MeaningCaption : public engine::Component {
public:
    static constexpr float kFadeSeconds = 0.5f;  // as long as the reward star's flight
    static constexpr float kPlateAlpha = 0.82f;

    engine::Text* textMeaning = nullptr;
    engine::Image* plate = nullptr;

    // Shows the meaning of the list entry just solved, replacing the one shown; hides the
    // caption for an entry that has none.
    void Show(std::string_view entry, bool english);

    // "DENY (नकारना): declare untrue", "परिवार: family".
    static std::string CaptionText(const WordMeaning& meaning, bool english);
};

// The caption's region of the game screen: a plate between the word slots and the letter
// buttons, hidden until a word is solved.
MeaningCaption& BuildMeaningCaption(engine::GameObject& canvas);

}  // namespace tilemoor
