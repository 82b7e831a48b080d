/*
 * Parses the tab-separated meaning files, compares their words with the word lists and renders the
 * rows as C++ initializers. ParseMeanings checks each line's fields and the order of the rows,
 * keeping good rows and recording a problem for each bad line. CheckCoverage then takes those rows
 * with the list entries and reports words that are on one side only. RenderMeanings does no
 * checking of its own, so it should get rows only after both steps came back without problems.
 */
#include "tools/wordlists/meaning_file.h"

#include <optional>
#include <set>

#include "tools/wordlists/akshara.h"

namespace tilemoor::wordlists {

namespace {

// Empty when the text is a definition or gloss the game can show, else what is wrong with it.
std::string EnglishFault(std::string_view text, std::string_view what) {
    // The later calls to front() and back() need text that is not empty.
    if (text.empty()) return std::string(what) + " is empty";
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F)
            return std::string(what) + " has a character outside printable ASCII";
    }
    if (text.front() == ' ' || text.back() == ' ')
        return std::string(what) + " begins or ends with a space";
    // By now every byte is known to be ASCII, so the byte count is the character count.
    if (text.size() > kMaxMeaning) {
        return std::string(what) + " has " + std::to_string(text.size()) + " characters; at most " +
               std::to_string(kMaxMeaning);
    }
    return {};
}

// Empty when the text is Devanagari words of whole syllables, joined by single spaces or hyphens
// when `phrase`, else what is wrong with it.
std::string HindiFault(std::string_view text, std::string_view what, bool phrase) {
    const auto decoded = DecodeUtf8(text);
    if (!decoded) return std::string(what) + " is not valid UTF-8";
    if (decoded->empty()) return std::string(what) + " is empty";
    // The limit counts code points, not UTF-8 bytes. It applies to phrases only.
    if (phrase && decoded->size() > kMaxTranslation) {
        return std::string(what) + " has " + std::to_string(decoded->size()) +
               " code points; at most " + std::to_string(kMaxTranslation);
    }
    std::u32string word;
    // Runs one step past the last character and treats that step as a space, so the final word is
    // checked by the same code as the others. For a phrase of 3 code points with a space in the
    // middle, the checks happen at i = 1 and i = 3.
    for (std::size_t i = 0; i <= decoded->size(); ++i) {
        const bool end = i == decoded->size();
        const char32_t c = end ? U' ' : (*decoded)[i];
        // Without `phrase`, a space or hyphen is no separator: it joins the word and is left for
        // SplitAksharas to judge.
        if (!end && !(phrase && (c == U' ' || c == U'-'))) {
            word += c;
            continue;
        }
        // An empty word here means a separator at the start or end, or two in a row.
        if (word.empty() || !SplitAksharas(word)) {
            return std::string(what) + " \"" + std::string(text) +
                   "\" is not Devanagari words of whole syllables";
        }
        word.clear();
    }
    return {};
}

// Returns the first fault of a row, or an empty string. The field count is checked first because
// the code after it indexes the fields directly.
std::string Fault(const std::vector<std::string>& fields, Script script) {
    const std::size_t expected = script == Script::Latin ? 3 : 2;
    if (fields.size() != expected) {
        return "has " + std::to_string(fields.size()) + " fields; a row is " +
               (script == Script::Latin ? "WORD, definition and Hindi word"
                                        : "Hindi word and English gloss") +
               " separated by tabs";
    }
    if (script == Script::Latin) {
        const ParsedList key = ParseList(fields[0], Script::Latin);
        // Takes only the message, because the line number in this problem counts within the field.
        // ParseMeanings supplies the line of the meaning file.
        if (!key.problems.empty()) return "word: " + key.problems[0].message;
        std::string fault = EnglishFault(fields[1], "the definition");
        if (fault.empty()) fault = HindiFault(fields[2], "the Hindi word", true);
        return fault;
    }
    std::string fault = HindiFault(fields[0], "the word", false);
    if (fault.empty()) fault = EnglishFault(fields[1], "the gloss");
    return fault;
}

// The word a list entry stands for: the units joined up.
std::string Joined(std::string_view entry) {
    std::string word;
    for (char c : entry) {
        if (c != ';') word += c;
    }
    return word;
}

}  // namespace

ParsedMeanings ParseMeanings(std::string_view text, Script script) {
    ParsedMeanings out;
    std::size_t line_no = 0;
    // Holds the word of the last accepted row. A refused row does not change it, so one bad line
    // does not put the following rows out of order.
    std::optional<std::string> previous;
    for (std::string_view line : SplitLines(text)) {
        ++line_no;
        // SplitAt returns at least one piece, so fields[0] exists even for an empty line.
        const std::vector<std::string> fields = SplitAt(line, '\t');
        std::string fault = line.empty() ? "empty line" : Fault(fields, script);
        // Words must rise strictly, compared as bytes, which for UTF-8 is also code point order.
        // After ABLE, a second ABLE "has a row already", while ABET is out of order.
        if (fault.empty() && previous && !(*previous < fields[0])) {
            fault = *previous == fields[0] ? "\"" + fields[0] + "\" has a row already"
                                           : "\"" + fields[0] + "\" is out of order; rows " +
                                                 "are sorted by their first field";
        }
        if (!fault.empty()) {
            out.problems.push_back({line_no, fault});
            continue;
        }
        // Hindi rows have two fields, so their translation stays empty.
        out.rows.push_back({fields[0], fields[1], fields.size() > 2 ? fields[2] : ""});
        previous = fields[0];
    }
    return out;
}

// Compares in both directions. A row that ParseMeanings refused is not in `rows`, so its word is
// also reported as having no meaning.
std::vector<Problem> CheckCoverage(const std::vector<Meaning>& rows,
                                   const std::vector<std::string>& entries, Script script) {
    // A set, so a word that occurs twice or in several lists needs just one row.
    std::set<std::string> words;
    for (const std::string& entry : entries) {
        // Hindi entries are stored as units with ";" between them, but rows hold the plain word,
        // so entries are joined before the comparison.
        words.insert(script == Script::Latin ? entry : Joined(entry));
    }
    std::set<std::string> defined;
    std::vector<Problem> problems;
    for (const Meaning& row : rows) {
        defined.insert(row.word);
        if (!words.count(row.word)) {
            problems.push_back({0, "\"" + row.word + "\" has a row but is in no list"});
        }
    }
    for (const std::string& word : words) {
        if (!defined.count(word)) problems.push_back({0, "\"" + word + "\" has no meaning"});
    }
    return problems;
}

std::string RenderMeanings(const std::vector<Meaning>& rows, std::string_view source) {
    std::string out = "// Generated from " + std::string(source) + "; edit that file instead.\n";
    for (const Meaning& row : rows) {
        // Each row gets three literals, with "" as the third when there is no translation. Rows
        // keep their order, so the output is sorted as ParseMeanings required.
        out += "{" + CLiteral(row.word) + ", " + CLiteral(row.meaning) + ", " +
               CLiteral(row.translation) + "},\n";
    }
    return out;
}

}  // namespace tilemoor::wordlists
