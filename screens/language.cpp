/*
 * Switches a screen's captions and font in one pass: the stored language picks both, and a shared
 * template writes them in label by label.
 */
#include "screens/language.h"

#include "data/constant.h"
#include "record/user_record.h"

namespace tilemoor {

namespace {

template <size_t N>
void Apply(const std::vector<engine::Text*>& labels, const std::string& font,
           const std::array<std::string, N>& rows) {
    // Stops at the shorter of list and table, so an empty list changes nothing.
    for (size_t i = 0; i < labels.size() && i < N; ++i) {
        if (!labels[i]) continue;
        labels[i]->font = font;
        labels[i]->text = rows[i];
    }
}

}  // namespace

Language::Language() : Font(Constant::FONT_FILES) {}

void Language::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Language::SetTTFHome() {
    int lang = UserRecord::GetLang();
    Apply(HomeText, Font[lang != 0], lang != 0 ? Constant::HOME_ENGLISH : Constant::HOME_HINDI);
}

void Language::SetTTFMain() {
    int lang = UserRecord::GetLang();
    Apply(MainText, Font[lang != 0], lang != 0 ? Constant::MAIN_ENGLISH : Constant::MAIN_HINDI);
    // The letter labels change font only and keep their text; unlike captions, their entries must
    // not be null.
    for (size_t i = 0; i < AnsText.size(); ++i) {
        AnsText[i]->font = Font[lang != 0];
        if (i < QusText.size()) QusText[i]->font = Font[lang != 0];
    }
}

}  // namespace tilemoor
