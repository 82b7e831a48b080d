#pragma once
// Rich-text markup of text labels, parsed into lines of styled runs for layout. Tags:
//   <b>...</b>             bold
//   <color=#RRGGBB>...</color>  (or #RRGGBBAA; the value may be quoted) the run's colour, replacing
//                          the label's colour
//   <size=N>...</size>     font size N in canvas pixels (N > 0, decimals allowed)
// Tag names are case-insensitive and tags nest. A closing tag closes the innermost open tag of its
// kind; a closing tag with none open, an unknown tag or a malformed one is kept as literal text,
// and tags left open run to the end. '\n' breaks lines whether or not markup is on.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace frontend {

struct TextStyle {
    engine::Color color = engine::Color::White();
    float size = 40;
    bool bold = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
    std::string text;
    TextStyle style;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// One line of text: adjacent runs of equal style are merged, runs are never empty except that an
// empty line holds a single empty run carrying the style in force there (it sets the line height).
struct TextLine {
    std::vector<TextRun> runs;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Splits `text` into lines and runs; with `richText` false, tags are plain text.
std::vector<TextLine> ParseRichText(std::string_view text, const TextStyle& base, bool richText);

}  // namespace frontend
