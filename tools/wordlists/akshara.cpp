/*
 * Converts between UTF-8 and code points and cuts Devanagari text into syllables. The character
 * tests at the top feed AksharaLength, which measures one syllable from a given position;
 * SplitAksharas applies it repeatedly and IsAkshara asks whether it covers the whole text. Nothing
 * is kept between calls, and bad input is answered with nullopt or false. Callers with UTF-8 text
 * decode it first, since the splitting works on code points.
 */
#include "tools/wordlists/akshara.h"

namespace tilemoor::wordlists {

namespace {

constexpr char32_t kNukta = 0x093C;
constexpr char32_t kVirama = 0x094D;

bool IsIndependentVowel(char32_t c) {
    return (c >= 0x0904 && c <= 0x0914) || c == 0x0960 || c == 0x0961 ||
           (c >= 0x0972 && c <= 0x0977);
}

bool IsConsonant(char32_t c) {
    // U+0958 to U+095F are consonants with the nukta built in, so they need no separate kNukta
    // after them.
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) ||
           (c >= 0x0978 && c <= 0x097F);
}

bool IsVowelSign(char32_t c) {
    // The gaps in the ranges matter: U+093C (nukta) and U+094D (virama) have their own places in
    // AksharaLength, and U+093D is no vowel sign.
    return c == 0x093A || c == 0x093B || (c >= 0x093E && c <= 0x094C) || c == 0x094E ||
           c == 0x094F || (c >= 0x0955 && c <= 0x0957) || c == 0x0962 || c == 0x0963;
}

// Candrabindu (and its inverted form), anusvara, visarga.
bool IsVowelModifier(char32_t c) { return c >= 0x0900 && c <= 0x0903; }

// Length of the akshara that starts at `at`, or 0 if none starts there.
std::size_t AksharaLength(std::u32string_view s, std::size_t at) {
    // `at` must be inside the text, as s[at] is read unchecked. For U+0915 U+094D U+0937 U+093F
    // the consonant gives 1, the virama with its consonant 3 and the vowel sign 4.
    std::size_t i = at;
    const std::size_t n = s.size();
    if (IsIndependentVowel(s[i])) {
        ++i;
    } else if (IsConsonant(s[i])) {
        ++i;
        if (i < n && s[i] == kNukta) ++i;
        // A virama joins only when a consonant follows; otherwise it is left for the next step,
        // which takes it as the closing sign.
        while (i + 1 < n && s[i] == kVirama && IsConsonant(s[i + 1])) {
            i += 2;
            if (i < n && s[i] == kNukta) ++i;
        }
        if (i < n && (s[i] == kVirama || IsVowelSign(s[i]))) ++i;
    } else {
        return 0;
    }
    while (i < n && IsVowelModifier(s[i])) ++i;
    return i - at;
}

}  // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        // The smallest value that needs this length; a smaller result is an overlong form. C0 80
        // decodes to 0, below 0x80, and is refused.
        char32_t min = 0;
        if (b0 < 0x80) {
            len = 1, cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            // A continuation byte with no lead byte, or a byte from 0xF8 up.
            return std::nullopt;
        }
        if (i + len > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            // Each further byte adds six bits: E0 A4 95 gives 0, then 0x24, then 0x915.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    // The code points are not checked here. Whatever DecodeUtf8 returned encodes back to the same
    // bytes.
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::optional<std::vector<std::u32string>> SplitAksharas(std::u32string_view text) {
    std::vector<std::u32string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = AksharaLength(text, i);
        // One code point that starts no akshara rejects the whole text. Any other length is at
        // least 1, so the loop moves on; empty text gives an empty list.
        if (len == 0) return std::nullopt;
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

bool IsAkshara(std::u32string_view text) {
    // The empty test must come first, because AksharaLength reads the first code point.
    return !text.empty() && AksharaLength(text, 0) == text.size();
}

}  // namespace tilemoor::wordlists
