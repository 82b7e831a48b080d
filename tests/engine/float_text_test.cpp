// Floats to and from text: the shortest round trip, and whole-text parsing that refuses what the
// standard's from_chars refuses (whatever the standard library underneath).

#include "platform/engine/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FloatTextTest, ShortestTextIsTheFewestDigitsThatReadBack) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{1.f, "1"},
                 {0.5f, "0.5"},
                 {0.1f, "0.1"},
                 {-2.25f, "-2.25"},
                 {3.f / 7.f, "0.42857143"},
                 {1e-7f, "1e-07"},
                 {0.f, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::ShortestText(c.value), c.text) << c.text;
        // Whatever the form, it reads back as the very same float.
        EXPECT_EQ(engine::ParseFloat(engine::ShortestText(c.value)), c.value) << c.text;
    }
}

TEST(FloatTextTest, AppendFixedTextWritesAsPrintfDoes) {
    std::string out = "key|";
    for (auto [value, decimals] : {std::pair{1.5f, 1}, {2.f, 0}, {0.125f, 2}, {-3.25f, 3}}) {
        engine::AppendFixedText(out, value, decimals);
        out += ',';
    }
    EXPECT_EQ(out, "key|1.5,2,0.12,-3.250,");
}

TEST(FloatTextTest, ParseFloatTakesOnlyAWholeDecimalNumber) {
    EXPECT_EQ(engine::ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(engine::ParseFloat("-2"), -2.f);
    EXPECT_EQ(engine::ParseFloat("3e2"), 300.f);
    EXPECT_EQ(engine::ParseFloat(".25"), 0.25f);
    for (const char* bad : {"", " 1", "1 ", "+1", "1.5px", "px", "--1", "1e", "0x"})
        EXPECT_FALSE(engine::ParseFloat(bad).has_value()) << "'" << bad << "'";
}

}  // namespace
