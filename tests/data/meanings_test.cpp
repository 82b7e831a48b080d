// Every entry of the four lists, as the game holds them, has a meaning the caption can show.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "data/constant.h"
#include "data/meanings.h"

namespace {

using tilemoor::Constant;
using tilemoor::FindMeaning;

// The array length is a template parameter, so one helper serves lists of different sizes. A
// missing meaning returns from this helper only: the rest of that list is skipped, but the caller
// goes on to the next list.
template <std::size_t N>
void ExpectEveryEntryHasAMeaning(const std::array<std::string, N>& list, bool english,
                                 const char* name) {
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(i) + " \"" + list[i] + "\"");
        const tilemoor::WordMeaning* found = FindMeaning(list[i], english);
        ASSERT_NE(found, nullptr);
        // The row must carry the joined word, not the entry with its unit separators.
        EXPECT_EQ(found->word, Constant::Word(list[i], english));
        EXPECT_FALSE(found->meaning.empty());
        EXPECT_LE(found->meaning.size(), 60u);
        // English rows must have a translation and Hindi rows must not.
        EXPECT_EQ(found->translation.empty(), !english);
    }
}

TEST(MeaningsTest, EveryEntryOfEveryListHasAMeaningWithinTheBounds) {
    ExpectEveryEntryHasAMeaning(Constant::WORDS_ENGLISH, true, "WORDS_ENGLISH");
    ExpectEveryEntryHasAMeaning(Constant::WORDS_ENGLISH_HARD, true, "WORDS_ENGLISH_HARD");
    ExpectEveryEntryHasAMeaning(Constant::WORDS_HINDI, false, "WORDS_HINDI");
    ExpectEveryEntryHasAMeaning(Constant::WORDS_HINDI_HARD, false, "WORDS_HINDI_HARD");
}

TEST(MeaningsTest, LooksUpByTheJoinedWordAndFindsNothingForOtherText) {
    const tilemoor::WordMeaning* family = FindMeaning("प;रि;वा;र", false);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->word, "परिवार");
    EXPECT_EQ(family->meaning, "family");
    const tilemoor::WordMeaning* word = FindMeaning("WORD", true);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->translation, "शब्द");
    // The flag selects the language searched: WORD is found as English but not as Hindi. Unknown
    // and empty text give a null pointer, which callers must check.
    EXPECT_EQ(FindMeaning("WORD", false), nullptr);
    EXPECT_EQ(FindMeaning("QQQQ", true), nullptr);
    EXPECT_EQ(FindMeaning("", true), nullptr);
}

}  // namespace
