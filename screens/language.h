#pragma once
// Puts the stored language's captions and font into a screen's labels: the home screen's with
// SetTTFHome, the game screen's (and the font of its letter buttons and word slots) with
// SetTTFMain. The label at position i of a list shows row i of its table; null positions are
// rows that screen does not show. One lives in each of the two scenes, reached through `instance`.

#include <array>
#include <string>
#include <vector>

#include "platform/engine/widgets.h"

namespace tilemoor {

class Language : public engine::Component {
public:
    static inline Language* instance = nullptr;

    std::vector<engine::Text*> HomeText;
    std::vector<engine::Text*> MainText;
    std::vector<engine::Text*> AnsText;
    std::vector<engine::Text*> QusText;
    std::array<std::string, 2> Font;  // 0: Hindi display font, 1: English font

    Language();
    void Awake() override { instance = this; }
    void OnDestroy() override;

    void SetTTFHome();
    void SetTTFMain();
};

}  // namespace tilemoor
