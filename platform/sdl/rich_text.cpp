/*
 * Scans the text once from left to right, cutting it at newlines and, with markup on, at '<'. Each
 * piece is added in the style the open tags give at that point, and a tag that is refused goes on
 * as literal text. A line end resets the line but not the open tags, so styles carry over to the
 * next line.
 */
#include "platform/sdl/rich_text.h"

#include <cctype>
#include <optional>

#include "platform/engine/float_text.h"

namespace frontend {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::optional<float> ParseSize(std::string_view v) {
    v = Unquote(v);
    std::optional<float> value = engine::ParseFloat(v);
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!value || !(*value > 0)) return std::nullopt;
    return value;
}

// Tag state while scanning: each kind keeps its own stack, so badly nested closings still pair
// with their own kind.
struct Markup {
    TextStyle base;
    int boldDepth = 0;
    std::vector<engine::Color> colors;
    std::vector<float> sizes;

    // Bold is only ever added, so a label whose base is bold stays bold after a closing tag.
    TextStyle Current() const {
        TextStyle s = base;
        if (boldDepth > 0) s.bold = true;
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        return s;
    }

    // Applies the tag whose inside (between '<' and '>') is `inner`; false when it is no tag.
    bool Apply(std::string_view inner) {
        std::string tag = Lower(inner);
        if (tag == "b") {
            ++boldDepth;
            return true;
        }
        if (tag == "/b") {
            if (boldDepth == 0) return false;
            --boldDepth;
            return true;
        }
        if (tag == "/color") {
            if (colors.empty()) return false;
            colors.pop_back();
            return true;
        }
        if (tag == "/size") {
            if (sizes.empty()) return false;
            sizes.pop_back();
            return true;
        }
        if (tag.starts_with("color=")) {
            // The value is cut from the original text, not the lowercased copy, and copied because
            // Parse takes a C string, which a view into the middle of the text cannot give.
            std::string value(Unquote(inner.substr(6)));
            engine::Color c;
            if (!engine::Color::Parse(value.c_str(), c)) return false;
            colors.push_back(c);
            return true;
        }
        if (tag.starts_with("size=")) {
            auto size = ParseSize(inner.substr(5));
            if (!size) return false;
            sizes.push_back(*size);
            return true;
        }
        return false;
    }
};

void Append(TextLine& line, const TextStyle& style, std::string_view piece) {
    if (piece.empty()) return;
    // Refused tags arrive as pieces of their own: "a<x>b" comes as "a" and "<x>b", and is joined
    // here into one run.
    if (!line.runs.empty() && line.runs.back().style == style)
        line.runs.back().text += piece;
    else
        line.runs.push_back({std::string(piece), style});
}

void EndLine(std::vector<TextLine>& lines, TextLine& line, const TextStyle& style) {
    if (line.runs.empty()) line.runs.push_back({std::string(), style});
    lines.push_back(std::move(line));
    line = {};
}

}  // namespace

std::vector<TextLine> ParseRichText(std::string_view text, const TextStyle& base, bool richText) {
    std::vector<TextLine> lines;
    TextLine line;
    Markup markup{base};
    // The style of an empty line is the one in force where it starts.
    TextStyle lineStart = base;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            EndLine(lines, line, lineStart);
            ++i;
            lineStart = markup.Current();
            continue;
        }
        if (c == '<' && richText) {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            size_t newline = text.find('\n', i + 1);
            // npos is the largest value, so a missing '<' or newline passes these comparisons.
            // Apply comes last because it changes the open tags, which must happen only for a
            // complete tag on one line.
            if (close != std::string_view::npos && close < nextOpen && close < newline &&
                markup.Apply(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                // Tags ahead of a line's first text still count for its height: "<size=60>"
                // followed by a newline leaves an empty run of size 60.
                if (line.runs.empty()) lineStart = markup.Current();
                continue;
            }
        }
        // Starts one past i so that a refused '<' is taken as text; stopping on it again would
        // loop forever.
        size_t end = i + 1;
        while (end < text.size() && text[end] != '\n' && !(richText && text[end] == '<')) ++end;
        Append(line, markup.Current(), text.substr(i, end - i));
        i = end;
    }
    // The last line has no newline to end it: empty text gives one empty line, and "a\n" gives two
    // lines.
    EndLine(lines, line, lineStart);
    return lines;
}

}  // namespace frontend
