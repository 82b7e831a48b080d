/*
 * Pins the contents of the two English word lists, and at compile time the sizes of the English
 * and Hindi ones. The tests read the lists without changing them and compare their ends,
 * duplicates, repeated letters and grouping with literal values, so many edits to a list need
 * matching edits here. Indices count from zero within the main list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/constant.h"

namespace {

using tilemoor::Constant;

// A set keeps one of each byte: POOR leaves P, O and R, three against four, so it repeats. A byte
// is a letter only in ASCII words.
bool RepeatsLetter(const std::string& word) {
    return std::set<char>(word.begin(), word.end()).size() < word.size();
}

static_assert(std::tuple_size_v<decltype(Constant::WORDS_ENGLISH)> == 550);
static_assert(std::tuple_size_v<decltype(Constant::WORDS_ENGLISH_HARD)> == 50);
static_assert(std::tuple_size_v<decltype(Constant::WORDS_HINDI)> == 551);
static_assert(std::tuple_size_v<decltype(Constant::WORDS_HINDI_HARD)> == 50);

TEST(EnglishListsTest, MainListBeginsAndEndsWithTheStatedWords) {
    const auto& words = Constant::WORDS_ENGLISH;
    const std::vector<std::string> first = {"WORD", "DENY", "FISH", "SOUL", "SAVE", "FUND",
                                            "DIET", "POOR", "RISE", "AXEL", "ARTY", "BHUT"};
    const std::vector<std::string> last = {"SHOT", "FORM", "WOOD", "FILM", "CARD"};
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 12), first);
    EXPECT_EQ(std::vector<std::string>(words.end() - 5, words.end()), last);
}

TEST(EnglishListsTest, MainListRepeatsExactlyTheEightWordsAtTheirIndices) {
    std::map<std::string, std::vector<std::size_t>> at;
    // Walking upwards leaves each word's indices in ascending order, as the expected pairs are
    // written.
    for (std::size_t i = 0; i < Constant::WORDS_ENGLISH.size(); ++i) {
        at[Constant::WORDS_ENGLISH[i]].push_back(i);
    }
    std::map<std::string, std::vector<std::size_t>> repeated;
    for (const auto& [word, indices] : at) {
        if (indices.size() > 1) repeated[word] = indices;
    }
    const std::map<std::string, std::vector<std::size_t>> expected = {
        {"EAST", {69, 312}},  {"SANE", {115, 194}}, {"HOST", {123, 423}}, {"YARD", {154, 228}},
        {"DEAR", {179, 288}}, {"ELSE", {220, 491}}, {"WAGE", {250, 463}}, {"READ", {357, 427}},
    };
    EXPECT_EQ(repeated, expected);
}

TEST(EnglishListsTest, MainListHas103WordsWithARepeatedLetter) {
    const auto& words = Constant::WORDS_ENGLISH;
    // Counts entries, not distinct words: ELSE stands at 220 and 491 and so adds two.
    EXPECT_EQ(std::count_if(words.begin(), words.end(), RepeatsLetter), 103);
    for (const char* word : {"POOR", "FEED", "AREA", "DEEP"}) {
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
    }
}

TEST(EnglishListsTest, HardListIsGroupedByFirstLetterAndStandsInTheMainList) {
    const auto& hard = Constant::WORDS_ENGLISH_HARD;
    const auto& words = Constant::WORDS_ENGLISH;
    const std::vector<std::string> first = {"AXEL", "ARTY", "BHUT", "BISK",
                                            "CAMO", "CARP", "CION", "COZY"};
    const std::vector<std::string> last = {"VIAL", "WEKA", "YELP", "YARD", "ZINC"};
    EXPECT_EQ(std::vector<std::string>(hard.begin(), hard.begin() + 8), first);
    EXPECT_EQ(std::vector<std::string>(hard.end() - 5, hard.end()), last);
    // Only first letters are compared, so YELP may stand before YARD.
    EXPECT_TRUE(
        std::is_sorted(hard.begin(), hard.end(),
                       [](const std::string& a, const std::string& b) { return a[0] < b[0]; }));
    EXPECT_EQ(std::set<std::string>(hard.begin(), hard.end()).size(), hard.size());
    // Starts one past the last index. A word that is not found gives the same value, so it can't
    // lower the minimum.
    std::size_t earliest = words.size();
    for (const std::string& word : hard) {
        const auto it = std::find(words.begin(), words.end(), word);
        EXPECT_NE(it, words.end()) << word;
        earliest = std::min<std::size_t>(earliest, it - words.begin());
    }
    // Index 9 is AXEL, so none of the nine words before it is in the hard list.
    EXPECT_EQ(earliest, 9u);
}

TEST(EnglishListsTest, SixHardWordsRepeatALetter) {
    std::vector<std::string> repeating;
    for (const std::string& word : Constant::WORDS_ENGLISH_HARD) {
        if (RepeatsLetter(word)) repeating.push_back(word);
    }
    // The names must stand in list order. The parentheses around the vector keep the macro from
    // splitting it at its commas.
    EXPECT_EQ(repeating,
              (std::vector<std::string>{"GEEK", "GOOS", "INTI", "PAPS", "PEEL", "RAZZ"}));
}

}  // namespace
