/*
 * Finds a word's meaning by binary search in one of two tables compiled into the program. The
 * tables are constants, so returned spans and row pointers stay valid for the whole run.
 */
#include "data/meanings.h"

#include <algorithm>
#include <string>

#include "data/constant.h"

namespace tilemoor {

namespace {

constexpr WordMeaning kEnglish[] = {
#include "data/words/english_meanings.inc"
};

constexpr WordMeaning kHindi[] = {
#include "data/words/hindi_meanings.inc"
};

}  // namespace

std::span<const WordMeaning> Meanings(bool english) {
    return english ? std::span<const WordMeaning>(kEnglish) : std::span<const WordMeaning>(kHindi);
}

const WordMeaning* FindMeaning(std::string_view entry, bool english) {
    const std::string word = Constant::Word(entry, english);
    const auto rows = Meanings(english);
    // Relies on the rows being in byte order; a misplaced row could be missed.
    const auto it = std::lower_bound(rows.begin(), rows.end(), word,
                                     [](const WordMeaning& row, const std::string& w) {
                                         return row.word < std::string_view(w);
                                     });
    // The search stops at the first row not below the word, which may be a later word or the end.
    return it != rows.end() && it->word == word ? &*it : nullptr;
}

}  // namespace tilemoor
