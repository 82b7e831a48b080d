/*
 * Checks the decoding of UTF-8 text to code points and the cutting of those code points into
 * Devanagari syllables. Split chains the two steps and encodes each unit back to UTF-8, so
 * expected values can be written as plain strings. The other tests call the decoder and the
 * single-syllable check directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/wordlists/akshara.h"

namespace {

namespace wl = tilemoor::wordlists;

// Gives nullopt when either step refuses, so the result alone does not tell bad UTF-8 from text
// with no syllable split.
std::optional<std::vector<std::string>> Split(const std::string& text) {
    const auto decoded = wl::DecodeUtf8(text);
    if (!decoded) return std::nullopt;
    const auto units = wl::SplitAksharas(*decoded);
    if (!units) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& unit : *units) out.push_back(wl::EncodeUtf8(unit));
    return out;
}

TEST(AksharaTest, SplitsWordsIntoSyllables) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"परिवार", {"प", "रि", "वा", "र"}},
        {"अंतरिक्ष", {"अं", "त", "रि", "क्ष"}},    // anusvara on a vowel, final conjunct
        {"पहुँचना", {"प", "हुँ", "च", "ना"}},      // vowel sign then candrabindu
        {"ज़िम्मेदार", {"ज़ि", "म्मे", "दा", "र"}},  // nukta, geminate conjunct
        {"आशीर्वाद", {"आ", "शी", "र्वा", "द"}},  // reph
        {"स्त्री", {"स्त्री"}},                    // three consonants, one syllable
        {"जगत्", {"ज", "ग", "त्"}},              // closing virama
        {"दुःख", {"दुः", "ख"}},                  // visarga
    };
    for (const auto& [word, units] : cases) {
        EXPECT_EQ(Split(word), units) << word;
    }
}

TEST(AksharaTest, RefusesTextThatIsNotDevanagariSyllables) {
    // Each text is valid UTF-8, so the refusal comes from SplitAksharas: a leading vowel sign, a
    // space, a Latin letter, a Devanagari digit, a danda and a leading zero-width joiner.
    for (const std::string text : {"\u093F\u0915", " क", "कa", "क१", "क।", "\u200Dक"}) {
        EXPECT_EQ(Split(text), std::nullopt) << text;
    }
}

TEST(AksharaTest, IsAksharaTakesExactlyOneSyllable) {
    EXPECT_TRUE(wl::IsAkshara(*wl::DecodeUtf8("क्ष")));
    EXPECT_TRUE(wl::IsAkshara(*wl::DecodeUtf8("हुँ")));
    EXPECT_FALSE(wl::IsAkshara(*wl::DecodeUtf8("कख")));
    EXPECT_FALSE(wl::IsAkshara(*wl::DecodeUtf8("")));
}

TEST(AksharaTest, DecodesStrictUtf8Only) {
    const std::string hindi = "शाबाश! आपने";
    ASSERT_TRUE(wl::DecodeUtf8(hindi));
    EXPECT_EQ(wl::EncodeUtf8(*wl::DecodeUtf8(hindi)), hindi);
    EXPECT_EQ(wl::DecodeUtf8("\xF0\x9F\x98\x80")->size(), 1u);
    // In order: an overlong slash, a surrogate, a cut-off sequence, a lone continuation byte and a
    // value above U+10FFFF.
    for (const std::string bad :
         {"\xC0\xAF", "\xED\xA0\x80", "\xE0\xA4", "\xA4", "\xF4\x90\x80\x80"}) {
        EXPECT_EQ(wl::DecodeUtf8(bad), std::nullopt);
    }
}

}  // namespace
