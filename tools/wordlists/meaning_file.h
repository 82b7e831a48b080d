// Meaning files: what each word of the lists means, shown to the player once the word is solved.
//
// One row a line, fields separated by a tab, rows in strictly increasing byte order of their
// first field (so a word has one row and the game can search the rows):
//   english_meanings.tsv  WORD<TAB>short English definition<TAB>the Hindi word
//   hindi_meanings.tsv    joined Hindi word<TAB>short English gloss
// The English texts are printable ASCII, 1 to kMaxMeaning characters, without spaces at either
// end; a Hindi text is Devanagari letters and signs, with single spaces or hyphens between words
// in a translation. Every word of the lists of that language has a row and every row belongs to
// a word of the lists. The build turns each file into the rows the game searches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wordlists/list_file.h"

namespace tilemoor::wordlists {

inline constexpr std::size_t kMaxMeaning = 60;      // characters of a definition or gloss
inline constexpr std::size_t kMaxTranslation = 24;  // code points of a Hindi translation

struct Meaning {
    std::string word;         // "WORD", or the joined Hindi word "परिवार"
    std::string meaning;      // the English definition or gloss
    std::string translation;  // the Hindi word of an English row; empty in a Hindi row
};

struct ParsedMeanings {
    std::vector<Meaning> rows;
    std::vector<Problem> problems;
};

// Parses and validates a meaning file's text; Latin is the English file, Devanagari the Hindi
// one. Line ends as in ParseList.
ParsedMeanings ParseMeanings(std::string_view text, Script script);

// The faults of coverage: each entry of the lists (as they stand in the list files) without a
// row, and each row that no entry uses. Entries that repeat are looked up once.
std::vector<Problem> CheckCoverage(const std::vector<Meaning>& rows,
                                   const std::vector<std::string>& entries, Script script);

// The C++ text of the rows as aggregate initializers {"word", "meaning", "translation"}, one a
// line, escaped as RenderInitializer does.
std::string RenderMeanings(const std::vector<Meaning>& rows, std::string_view source);

}  // namespace tilemoor::wordlists
