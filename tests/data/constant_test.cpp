/*
 * Checks the static settings, word lists and caption tables of Constant, and the functions that
 * cut a list entry into units and join them into a word. The settings and word lists are mutable
 * and shared by the whole process, so a test that changes them must call ResetDefaults before
 * later tests read them. Lists are compared with text files under TM_WORDS_DIR, English captions
 * with literals, and Hindi captions row by row with the English tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "data/constant.h"

namespace {

using tilemoor::Constant;

// Holds only while nothing in the process has changed the settings, or once ResetDefaults has put
// them back.
TEST(ConstantTest, FreshProcessHoldsTheDefaults) {
    EXPECT_EQ(Constant::cMode, Constant::CLASSIC);
    EXPECT_EQ(Constant::CRT_COUNT, 0);
    EXPECT_EQ(Constant::SHUFFLE_RATE, 1);
    EXPECT_EQ(Constant::REWARD_DELAY, 20);
    EXPECT_EQ(Constant::CHAL_COST, 20);
    EXPECT_EQ(Constant::REMOTE_REWARD_DELAY, 20);
    EXPECT_EQ(Constant::REMOTE_CHAL_COST, 20);
    EXPECT_TRUE(Constant::BACK_KEY);
    EXPECT_TRUE(Constant::CONFIG);
    EXPECT_FALSE(Constant::URL_RATE.empty());
    static_assert(sizeof(Constant::MODE) == 4 && Constant::CLASSIC == 0 && Constant::TIME == 1);
}

TEST(ConstantTest, ResetDefaultsRestoresScalarsAndTheBuiltListOrder) {
    // These are copies, not references, so they keep the built order while the lists themselves
    // are reversed below.
    const auto hindi_hard = Constant::WORDS_HINDI_HARD;
    const auto english_hard = Constant::WORDS_ENGLISH_HARD;
    const std::string url = Constant::URL_RATE;
    Constant::cMode = Constant::TIME;
    Constant::CRT_COUNT = -1;
    Constant::SHUFFLE_RATE = 5;
    Constant::REWARD_DELAY = 3;
    Constant::CHAL_COST = 99;
    Constant::BACK_KEY = false;
    Constant::CONFIG = false;
    Constant::REMOTE_REWARD_DELAY = 7;
    Constant::REMOTE_CHAL_COST = 8;
    Constant::URL_RATE = "elsewhere";
    // A reversed list still holds the same words, so only a comparison in order can show whether
    // the reset worked.
    std::reverse(Constant::WORDS_HINDI_HARD.begin(), Constant::WORDS_HINDI_HARD.end());
    std::reverse(Constant::WORDS_ENGLISH_HARD.begin(), Constant::WORDS_ENGLISH_HARD.end());
    Constant::WORDS_HINDI[0].clear();
    Constant::WORDS_ENGLISH[0].clear();

    Constant::ResetDefaults();

    EXPECT_EQ(Constant::cMode, Constant::CLASSIC);
    EXPECT_EQ(Constant::CRT_COUNT, 0);
    EXPECT_EQ(Constant::SHUFFLE_RATE, 1);
    EXPECT_EQ(Constant::REWARD_DELAY, 20);
    EXPECT_EQ(Constant::CHAL_COST, 20);
    EXPECT_TRUE(Constant::BACK_KEY);
    EXPECT_TRUE(Constant::CONFIG);
    EXPECT_EQ(Constant::REMOTE_REWARD_DELAY, 20);
    EXPECT_EQ(Constant::REMOTE_CHAL_COST, 20);
    EXPECT_EQ(Constant::URL_RATE, url);
    EXPECT_EQ(Constant::WORDS_HINDI_HARD, hindi_hard);
    EXPECT_EQ(Constant::WORDS_ENGLISH_HARD, english_hard);
    EXPECT_EQ(Constant::WORDS_HINDI[0], "प;रि;वा;र");
    EXPECT_EQ(Constant::WORDS_ENGLISH[0], "WORD");
}

struct EntryCase {
    std::string entry;
    bool english;
    std::vector<std::string> units;
    // True for exactly four units in these cases, whatever the units hold: the empty one in
    // "क;;ख;ग" counts.
    bool well_formed;
    std::string word;
};

TEST(ConstantTest, SplitsEntriesIntoUnitsAndWords) {
    // Hindi entries are cut at each semicolon, and nothing is trimmed or dropped. "क;ख;ग;घ;" gives
    // five units, the last one empty, so it is not well formed, although its word is the same as
    // that of the first four. An empty Hindi entry gives one empty unit, not none.
    const std::vector<EntryCase> cases = {
        {"WORD", true, {"W", "O", "R", "D"}, true, "WORD"},
        {"ABC", true, {"A", "B", "C"}, false, "ABC"},
        {"ABCDE", true, {"A", "B", "C", "D", "E"}, false, "ABCDE"},
        // characters, not bytes: "Ä" is two bytes and one unit
        {"ÄBCD", true, {"Ä", "B", "C", "D"}, true, "ÄBCD"},
        {"प;रि;वा;र", false, {"प", "रि", "वा", "र"}, true, "परिवार"},
        {"अं;त;रि;क्ष", false, {"अं", "त", "रि", "क्ष"}, true, "अंतरिक्ष"},
        {"क;;ख;ग", false, {"क", "", "ख", "ग"}, true, "कखग"},
        {" क;ख;ग;घ", false, {" क", "ख", "ग", "घ"}, true, " कखगघ"},
        {"क;ख;ग", false, {"क", "ख", "ग"}, false, "कखग"},
        {"क;ख;ग;घ;", false, {"क", "ख", "ग", "घ", ""}, false, "कखगघ"},
        {"", false, {""}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("entry \"" + c.entry + "\"");
        EXPECT_EQ(Constant::Units(c.entry, c.english), c.units);
        EXPECT_EQ(Constant::IsWellFormed(c.entry, c.english), c.well_formed);
        EXPECT_EQ(Constant::Word(c.entry, c.english), c.word);
    }
}

// getline drops the newline, so a final newline adds no extra entry. A file that can't be opened
// gives an empty vector, which then fails the comparison with a filled list.
std::vector<std::string> ReadLines(const std::string& name) {
    std::ifstream in(std::string(TM_WORDS_DIR) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// As vectors, a list and its file can differ in length and still be compared, so a missing line
// shows as a test failure.
template <std::size_t N>
std::vector<std::string> AsVector(const std::array<std::string, N>& list) {
    return {list.begin(), list.end()};
}

TEST(ConstantTest, BuiltListsHoldTheListFilesByteForByte) {
    EXPECT_EQ(AsVector(Constant::WORDS_ENGLISH), ReadLines("english.txt"));
    EXPECT_EQ(AsVector(Constant::WORDS_ENGLISH_HARD), ReadLines("english_hard.txt"));
    EXPECT_EQ(AsVector(Constant::WORDS_HINDI), ReadLines("hindi.txt"));
    EXPECT_EQ(AsVector(Constant::WORDS_HINDI_HARD), ReadLines("hindi_hard.txt"));
}

TEST(ConstantTest, EnglishCaptionsStandAtTheirRowsLetterForLetter) {
    const std::vector<std::pair<std::size_t, std::string>> home = {
        {0, "Are you sure you want to exit?"},
        {10, "Select Language"},
        {11, "Music"},
        {12, "Language"},
        {13, "Rate"},
        {14, "Share"},
        {15, "Credits"},
        {16, "Challenge"},
        {17, "Not enough stars"},
        {18, "Watch Ad & Play"},
        {19, "Watch"},
        {20, "Theme"},
        {21, "Theme"},
    };
    const std::vector<std::pair<std::size_t, std::string>> main = {
        {0, "Congratulations"}, {1, "+2 Reward Hint"}, {11, "Game Over"},
        {12, "Current Score"},  {13, "Best Score"},
    };
    // Rows not named above stay empty strings, so the comparisons also demand that rows 1 to 9 of
    // the home table and rows 2 to 10 of the main one are empty.
    std::array<std::string, 22> expected_home;
    for (const auto& [row, text] : home) expected_home[row] = text;
    std::array<std::string, 14> expected_main;
    for (const auto& [row, text] : main) expected_main[row] = text;
    EXPECT_EQ(Constant::HOME_ENGLISH, expected_home);
    EXPECT_EQ(Constant::MAIN_ENGLISH, expected_main);
}

// A Hindi row exists exactly where the English row does, and is written in Devanagari rather than
// left in English.
template <std::size_t N>
void ExpectHindiRowsMatch(const std::array<std::string, N>& english,
                          const std::array<std::string, N>& hindi, const char* table) {
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(std::string(table) + " row " + std::to_string(i));
        EXPECT_EQ(english[i].empty(), hindi[i].empty());
        // The bytes of a multi-byte UTF-8 character are 0x80 or above, so testing single bytes for
        // ASCII letters can't hit part of a Devanagari letter. Digits and punctuation pass.
        const bool latin = std::any_of(hindi[i].begin(), hindi[i].end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
        EXPECT_FALSE(latin) << hindi[i];
    }
}

TEST(ConstantTest, HindiCaptionsFollowTheEnglishRows) {
    // Both arguments bind to the same N, so tables with different row counts would not compile.
    ExpectHindiRowsMatch(Constant::HOME_ENGLISH, Constant::HOME_HINDI, "HOME");
    ExpectHindiRowsMatch(Constant::MAIN_ENGLISH, Constant::MAIN_HINDI, "MAIN");
}

}  // namespace
