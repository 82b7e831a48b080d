// The rich-text parser: tags, nesting, case, malformed markup and line breaks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/rich_text.h"

namespace {

using frontend::ParseRichText;
using frontend::TextLine;
using frontend::TextRun;
using frontend::TextStyle;

// Feeds a table of strings to ParseRichText and compares each result with lines and runs written
// out by hand. Each row starts from the same base style, so a different style in an expected run
// comes from a tag. The comparison covers how the text is cut into runs as well as its styles, so
// neighbouring runs of equal style must come back joined.
const engine::Color kWhite = engine::Color::White();
const engine::Color kRed{1, 0, 0, 1};
// The eight-digit form carries alpha in its last pair: 40 hex is 64, so alpha is 64 / 255, about
// 0.25. Six digits leave alpha at 1.
const engine::Color kTeal{0, 0x80 / 255.f, 0x80 / 255.f, 0x40 / 255.f};
// Size 40 appears in no tag below, so a size tag that had no effect would show.
const TextStyle kBase{kWhite, 40, false};

TextStyle Style(engine::Color color, float size, bool bold) { return {color, size, bold}; }

struct Case {
    const char* name;
    const char* text;
    // When false, tags stay as literal text, but line breaks still split it.
    bool rich;
    // Outer vector: lines; inner: the runs of one line. An empty line still holds one run, with
    // empty text and the style in force.
    std::vector<std::vector<TextRun>> lines;
};

TEST(RichText, ParsesTagsIntoLinesOfStyledRuns) {
    const TextStyle base = kBase;
    const TextStyle bold = Style(kWhite, 40, true);
    const TextStyle red = Style(kRed, 40, false);
    // In the badly nested row, x is bold and red; the bold closing tag ends only bold, so y stays
    // red, and z is back to base. A rejected tag joins the text around it in one run and changes
    // no style.
    const Case cases[] = {
        {"plain", "HELLO", true, {{{"HELLO", base}}}},
        {"empty", "", true, {{{"", base}}}},
        {"bold", "a<b>b</b>c", true, {{{"a", base}, {"b", bold}, {"c", base}}}},
        {"case-insensitive names",
         "<B>x</B><Color=#FF0000>y</COLOR>",
         true,
         {{{"x", bold}, {"y", red}}}},
        {"colour with alpha, quoted",
         "<color=\"#008080\">q</color><color=#00808040>t</color>",
         true,
         {{{"q", Style({0, 0x80 / 255.f, 0x80 / 255.f, 1}, 40, false)},
           {"t", Style(kTeal, 40, false)}}}},
        {"nested",
         "<color=#ff0000><b><size=36>T</size></b>u</color>v",
         true,
         {{{"T", Style(kRed, 36, true)}, {"u", red}, {"v", base}}}},
        {"inner tag of a kind wins until closed",
         "<size=10>a<size=20>b</size>c</size>",
         true,
         {{{"a", Style(kWhite, 10, false)},
           {"b", Style(kWhite, 20, false)},
           {"c", Style(kWhite, 10, false)}}}},
        {"badly nested closings pair with their own kind",
         "<b><color=#ff0000>x</b>y</color>z",
         true,
         {{{"x", Style(kRed, 40, true)}, {"y", red}, {"z", base}}}},
        {"unclosed tag runs to the end", "<b>x\ny", true, {{{"x", bold}}, {{"y", bold}}}},
        {"stray closing tag is text", "a</b>c", true, {{{"a</b>c", base}}}},
        {"unknown tag is text", "<i>x</i>", true, {{{"<i>x</i>", base}}}},
        {"malformed values are text",
         "<color=red>x<size=-3>y<size=>",
         true,
         {{{"<color=red>x<size=-3>y<size=>", base}}}},
        {"lone angle brackets", "a < b > c <", true, {{{"a < b > c <", base}}}},
        {"adjacent equal styles merge", "a<b></b>b", true, {{{"ab", base}}}},
        {"markup off keeps tags", "<b>x</b>\ny", false, {{{"<b>x</b>", base}}, {{"y", base}}}},
        {"line breaks; empty lines keep the style in force",
         "<size=36>Title</size><size=22>\nINFO\n\nV</size>",
         true,
         {{{"Title", Style(kWhite, 36, false)}},
          {{"INFO", Style(kWhite, 22, false)}},
          {{"", Style(kWhite, 22, false)}},
          {{"V", Style(kWhite, 22, false)}}}},
        {"trailing break makes an empty last line", "a\n", true, {{{"a", base}}, {{"", base}}}},
        {"a tag does not span lines", "<b\n>x", true, {{{"<b", base}}, {{">x", base}}}},
        {"decimal size", "<size=12.5>x</size>", true, {{{"x", Style(kWhite, 12.5f, false)}}}},
        {"UTF-8 passes through", "<b>किताब</b>", true, {{{"किताब", bold}}}},
    };
    for (const Case& c : cases) {
        std::vector<TextLine> want;
        for (auto& runs : c.lines) want.push_back({runs});
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the name tells
        // which row failed.
        EXPECT_EQ(ParseRichText(c.text, base, c.rich), want) << c.name;
    }
}

}  // namespace
