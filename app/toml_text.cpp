/*
 * Parses TOML in two passes: the masked copy's table is dropped, as only its parse_error matters,
 * and the second pass builds the result.
 */
#include "app/toml_text.h"

namespace tilemoor {

std::string MaskBeyondAscii(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string masked;
    masked.reserve(text.size());
    if (text.starts_with(kByteOrderMark)) {
        masked = kByteOrderMark;
        text.remove_prefix(kByteOrderMark.size());
    }
    int continuations = 0;  // continuation bytes still owed to the character just masked
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            masked += c;
            // An ASCII byte ends a sequence cut short, so a later continuation byte counts as
            // stray.
            continuations = 0;
        } else if ((byte & 0xC0) == 0x80 && continuations > 0) {
            --continuations;  // part of the character already masked
        } else {
            masked += '@';
            // C3 A9 gives one '@': C3 owes 1, which A9 uses up. A stray A9 gives its own.
            continuations = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        }
    }
    return masked;
}

toml::table ParseToml(const std::string& text, const std::string& path) {
    (void)toml::parse(MaskBeyondAscii(text), path);
    return toml::parse(text, path);
}

}  // namespace tilemoor
