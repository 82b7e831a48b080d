// UTF-8 and Devanagari syllable handling for the word list tools.
//
// A Hindi word unit is one akshara (orthographic syllable): an independent vowel, or a consonant
// cluster (consonants joined by virama, each with an optional nukta) with at most one dependent
// vowel sign or a closing virama, followed by any candrabindu, anusvara or visarga signs. The
// word list tools use these rules to check that every unit of a Hindi entry is one akshara and
// that the units of an entry are exactly the syllables of its word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilemoor::wordlists {

// Decodes strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); nullopt if invalid.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

std::string EncodeUtf8(std::u32string_view text);

// Splits Devanagari text into its aksharas, longest match first; nullopt when a code point can
// neither begin nor continue an akshara (Latin letters, spaces, digits, a leading vowel sign...).
std::optional<std::vector<std::u32string>> SplitAksharas(std::u32string_view text);

// True when the text is exactly one akshara.
bool IsAkshara(std::u32string_view text);

}  // namespace tilemoor::wordlists
