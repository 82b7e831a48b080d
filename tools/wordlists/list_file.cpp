/*
 * Reads word list text, validates it line by line and renders the accepted entries as C++ string
 * literals. ParseList splits the text with SplitLines and hands each line to the check for its
 * script, which returns an empty string for a good line or a description of the fault. Good lines
 * become entries and bad ones become problems, so callers should look at the problems before they
 * use the entries. The splitting, quoting and file reading helpers keep no state, and the meaning
 * file code uses them too.
 */
#include "tools/wordlists/list_file.h"

#include <fstream>
#include <sstream>

#include "tools/wordlists/akshara.h"

namespace tilemoor::wordlists {

namespace {

// The fault messages below spell these two limits out as text, so a change here has to be made
// there as well.
constexpr std::size_t kUnits = 4;
constexpr std::size_t kMaxUnitCodePoints = 4;

std::string JoinUnits(const std::vector<std::u32string>& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i > 0) out += ';';
        out += EncodeUtf8(units[i]);
    }
    return out;
}

// Empty when the line is a well-formed English entry, else what is wrong with it.
std::string LatinFault(std::string_view line) {
    // Counts bytes, which equals letters once the range test has passed.
    bool ok = line.size() == kUnits;
    for (char c : line) ok = ok && c >= 'A' && c <= 'Z';
    if (ok) return {};
    return "expected four capital letters A to Z, found \"" + std::string(line) + "\"";
}

// Empty when the line is a well-formed Hindi entry, else what is wrong with it.
std::string DevanagariFault(std::string_view line) {
    // Must come before the split: cutting valid UTF-8 at an ASCII ";" leaves valid pieces, which
    // is why the units below are decoded without a check.
    if (!DecodeUtf8(line)) return "not valid UTF-8";
    const std::vector<std::string> units = SplitUnits(line);
    if (units.size() != kUnits) {
        return "has " + std::to_string(units.size()) +
               " units; an entry is four units joined by \";\"";
    }
    std::u32string word;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::u32string unit = *DecodeUtf8(units[i]);
        const std::string which = "unit " + std::to_string(i + 1) + " \"" + units[i] + "\"";
        if (unit.empty()) return "unit " + std::to_string(i + 1) + " is empty";
        if (!IsAkshara(unit)) return which + " is not one Devanagari syllable";
        // The size is in code points, not bytes, because the unit is already decoded to UTF-32.
        if (unit.size() > kMaxUnitCodePoints) {
            return which + " has " + std::to_string(unit.size()) +
                   " code points; a unit has at most 4";
        }
        word += unit;
    }
    // Units that pass one by one may still be cut in the wrong place, so the whole word is split
    // afresh and must give back the same line. The message shows that split, or "?" if the word
    // has none.
    const auto syllables = SplitAksharas(word);
    if (!syllables || JoinUnits(*syllables) != line) {
        return "units do not follow the syllables of the word; expected \"" +
               (syllables ? JoinUnits(*syllables) : std::string("?")) + "\"";
    }
    return {};
}

}  // namespace

ParsedList ParseList(std::string_view text, Script script,
                     std::optional<std::size_t> expected_count) {
    ParsedList out;
    std::size_t line_no = 0;
    for (std::string_view line : SplitLines(text)) {
        ++line_no;
        std::string fault;
        if (line.empty()) {
            fault = "empty line";
        } else if (script == Script::Latin) {
            fault = LatinFault(line);
        } else {
            fault = DevanagariFault(line);
        }
        if (fault.empty()) {
            // Copies the text, since the line is only a view. Bad lines are left out, so an
            // entry's index matches its place in the file only if no line before it failed.
            out.entries.emplace_back(line);
        } else {
            out.problems.push_back({line_no, fault});
        }
    }
    // Compares lines, not accepted entries, so a malformed line does not also cause a count fault.
    // The 0 marks a problem of the whole file.
    if (expected_count && line_no != *expected_count) {
        out.problems.push_back({0, "has " + std::to_string(line_no) + " entries, expected " +
                                       std::to_string(*expected_count)});
    }
    return out;
}

// The returned views point into `text`, which must outlive them. "AB\r\n\nC" gives "AB", "" and
// "C".
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // After a final newline, start equals the size and the loop ends without adding an empty
        // line. After a last line with no newline, it is one past the size, which also ends it.
        start = end + 1;
    }
    return lines;
}

std::string FormatProblem(std::string_view file, const Problem& problem) {
    std::string out(file);
    if (problem.line > 0) {
        out += ':';
        out += std::to_string(problem.line);
    }
    out += ": error: ";
    out += problem.message;
    return out;
}

// Returns one piece more than there are separators, so the result has at least one element, even
// for empty text. "a;b;" gives "a", "b" and "".
std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t sep = text.find(separator, start);
        if (sep == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, sep - start));
        start = sep + 1;
    }
}

std::vector<std::string> SplitUnits(std::string_view entry) { return SplitAt(entry, ';'); }

std::string CLiteral(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the
        // range test and the shifts.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F && ch != '"' && ch != '\\' && ch != '?') {
            out += ch;
        } else {
            // Writes three octal digits each time, the most such an escape can take, so a digit
            // that follows in the text is not drawn into it. Byte 0xE0 is 224 = 3*64 + 4*8 + 0 and
            // becomes \340.
            const char digits[] = {'\\', static_cast<char>('0' + (b >> 6)),
                                   static_cast<char>('0' + ((b >> 3) & 7)),
                                   static_cast<char>('0' + (b & 7)), '\0'};
            out += digits;
        }
    }
    return out + '"';
}

std::string RenderInitializer(const std::vector<std::string>& entries, std::string_view source) {
    std::string out = "// Generated from " + std::string(source) + "; edit that file instead.\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The trailing comment holds the entry's zero-based index.
        out += CLiteral(entries[i]) + ",  // " + std::to_string(i) + "\n";
    }
    return out;
}

std::optional<std::string> ReadFile(const std::string& path) {
    // Binary mode passes line ends through unchanged; SplitLines removes the "\r".
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    // For an empty file this sets the fail bit on `buffer`, not on `in`, so the result is an empty
    // string and not nullopt.
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

}  // namespace tilemoor::wordlists
