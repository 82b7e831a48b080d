#pragma once
// What each word of the lists means, shown once the word is solved. The rows are generated at
// build time from words/english_meanings.tsv and words/hindi_meanings.tsv, which the build checks
// against the lists: every word of the four lists has exactly one row.

#include <span>
#include <string_view>

namespace tilemoor {

struct WordMeaning {
    std::string_view word;         // "WORD", or the joined Hindi word "परिवार"
    std::string_view meaning;      // a short English definition or gloss
    std::string_view translation;  // the Hindi word of an English row; empty in a Hindi row
};

// Every row of a language, in increasing byte order of `word`.
std::span<const WordMeaning> Meanings(bool english);

// The meaning of a list entry ("WORD", or "प;रि;वा;र"); null for a word that has none (an entry
// that no list holds, say one written by a damaged record or a test).
const WordMeaning* FindMeaning(std::string_view entry, bool english);

}  // namespace tilemoor
