// Shapes every Hindi unit and caption with the bundled Hindi font, and every English entry and
// caption with the bundled English font, as the game draws them: a missing glyph (glyph 0) or a
// dotted circle (the mark of a syllable the shaper could not build) fails, naming the text. The
// words' meanings are drawn in both fonts, each script with its own: the Devanagari words with
// the Hindi font, the English definitions and glosses with the English one.
#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "data/constant.h"
#include "data/meanings.h"

namespace {

using tilemoor::Constant;

class ShapingFont {
public:
    explicit ShapingFont(const std::string& path) {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
        if (blob == nullptr) return;
        hb_face_t* face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        if (hb_face_get_glyph_count(face) > 0) font_ = hb_font_create(face);
        hb_face_destroy(face);
        if (font_ != nullptr) hb_font_get_nominal_glyph(font_, 0x25CC, &dotted_circle_);
    }
    ~ShapingFont() { hb_font_destroy(font_); }
    ShapingFont(const ShapingFont&) = delete;
    ShapingFont& operator=(const ShapingFont&) = delete;

    bool loaded() const { return font_ != nullptr; }

    // Empty when the text shapes into real glyphs only; else what went wrong.
    std::string Fault(const std::string& text) const {
        if (text.empty()) return "empty text";
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.c_str(), static_cast<int>(text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font_, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
        std::string fault;
        for (unsigned i = 0; i < count && fault.empty(); ++i) {
            if (glyphs[i].codepoint == 0)
                fault = "missing glyph at byte " + std::to_string(glyphs[i].cluster);
            if (dotted_circle_ != 0 && glyphs[i].codepoint == dotted_circle_) {
                fault = "broken syllable at byte " + std::to_string(glyphs[i].cluster);
            }
        }
        hb_buffer_destroy(buffer);
        return fault;
    }

private:
    hb_font_t* font_ = nullptr;
    hb_codepoint_t dotted_circle_ = 0;
};

std::string FontPath(std::size_t lang) {
    return std::string(TM_ASSET_DIR) + "/" + Constant::FONT_FILES[lang];
}

// Every unit of every entry, and every entry as the whole word it builds.
template <std::size_t N>
void ExpectListShapes(const ShapingFont& font, const std::array<std::string, N>& list, bool english,
                      const char* name) {
    for (std::size_t i = 0; i < N; ++i) {
        std::vector<std::string> texts = Constant::Units(list[i], english);
        texts.push_back(Constant::Word(list[i], english));
        for (const std::string& text : texts) {
            const std::string fault = font.Fault(text);
            EXPECT_TRUE(fault.empty())
                << name << " " << i << " \"" << list[i] << "\", \"" << text << "\": " << fault;
        }
    }
}

template <std::size_t N>
void ExpectCaptionsShape(const ShapingFont& font, const std::array<std::string, N>& table,
                         const char* name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].empty()) continue;
        const std::string fault = font.Fault(table[i]);
        EXPECT_TRUE(fault.empty()) << name << " row " << i << " \"" << table[i] << "\": " << fault;
    }
}

TEST(FontCoverageTest, HindiFontShapesEveryHindiUnitAndCaption) {
    const ShapingFont font(FontPath(0));
    ASSERT_TRUE(font.loaded()) << FontPath(0);
    ExpectListShapes(font, Constant::WORDS_HINDI, false, "WORDS_HINDI");
    ExpectListShapes(font, Constant::WORDS_HINDI_HARD, false, "WORDS_HINDI_HARD");
    ExpectCaptionsShape(font, Constant::HOME_HINDI, "HOME_HINDI");
    ExpectCaptionsShape(font, Constant::MAIN_HINDI, "MAIN_HINDI");
    EXPECT_EQ(font.Fault(Constant::FINISH_HINDI), "");
    ExpectCaptionsShape(font, Constant::SAVE_PROBLEM_HINDI, "SAVE_PROBLEM_HINDI");
    ExpectCaptionsShape(font, Constant::START_NOTICE_HINDI, "START_NOTICE_HINDI");
}

TEST(FontCoverageTest, EnglishFontShapesEveryEnglishEntryAndCaption) {
    const ShapingFont font(FontPath(1));
    ASSERT_TRUE(font.loaded()) << FontPath(1);
    ExpectListShapes(font, Constant::WORDS_ENGLISH, true, "WORDS_ENGLISH");
    ExpectListShapes(font, Constant::WORDS_ENGLISH_HARD, true, "WORDS_ENGLISH_HARD");
    ExpectCaptionsShape(font, Constant::HOME_ENGLISH, "HOME_ENGLISH");
    ExpectCaptionsShape(font, Constant::MAIN_ENGLISH, "MAIN_ENGLISH");
    EXPECT_EQ(font.Fault(Constant::FINISH_ENGLISH), "");
    ExpectCaptionsShape(font, Constant::SAVE_PROBLEM_ENGLISH, "SAVE_PROBLEM_ENGLISH");
    ExpectCaptionsShape(font, Constant::START_NOTICE_ENGLISH, "START_NOTICE_ENGLISH");
}

TEST(FontCoverageTest, EachScriptOfEveryMeaningShapesWithItsFont) {
    const ShapingFont hindi(FontPath(0));
    const ShapingFont english(FontPath(1));
    ASSERT_TRUE(hindi.loaded() && english.loaded());
    for (bool inEnglish : {true, false}) {
        for (const tilemoor::WordMeaning& row : tilemoor::Meanings(inEnglish)) {
            const std::string word(row.word), meaning(row.meaning), hindiWord(row.translation);
            EXPECT_EQ((inEnglish ? english : hindi).Fault(word), "") << word;
            EXPECT_EQ(english.Fault(meaning), "") << word << ": " << meaning;
            if (inEnglish) {
                EXPECT_EQ(hindi.Fault(hindiWord), "") << word << ": " << hindiWord;
            }
        }
    }
}

TEST(FontCoverageTest, ShaperFlagsTextTheFontCannotDraw) {
    // The check itself: a Cyrillic letter is missing from the Hindi font, and a vowel sign with
    // no consonant is a broken syllable there.
    const ShapingFont hindi(FontPath(0));
    ASSERT_TRUE(hindi.loaded());
    EXPECT_NE(hindi.Fault("\u0416"), "");  // Cyrillic Zhe: no glyph in the Devanagari font
    EXPECT_NE(hindi.Fault("\u093F"), "");  // a lone vowel sign i
    EXPECT_EQ(hindi.Fault("\u0915\u093F"), "");
}

}  // namespace
