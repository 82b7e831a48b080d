#pragma once
// Parsing the game's TOML files (settings, the window's place) so that no text can reach undefined
// behaviour in the parser. toml++ 3.3's test for whitespace beyond ASCII (for U+00A1–U+0499 and
// U+FB26–U+FEFE) reaches a point its code marks unreachable; it is asked only outside strings and
// comments, where TOML allows no character beyond ASCII at all. So a text is first parsed with
// every such character replaced by '@' (one character for one, so places stay the same; '@' is
// allowed in strings and comments and nowhere else): that parse fails, naming the place, exactly
// when one stands outside a string or comment, and only a text that passes is parsed as it is.

#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace tilemoor {

// The text with every character beyond ASCII (a UTF-8 sequence, or a stray byte) replaced by '@';
// a leading byte order mark is kept, as the parser skips it.
std::string MaskBeyondAscii(std::string_view text);

// Parses a TOML text as toml::parse does (throwing toml::parse_error with the place), after the
// masked text has parsed.
toml::table ParseToml(const std::string& text, const std::string& path);

}  // namespace tilemoor
