/*
 * Converts floats to and from text with one of two sets of functions chosen at compile time:
 * snprintf and strtof for libc++ before 14, to_chars and from_chars otherwise.
 */
#include "platform/engine/float_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
// Without floating to_chars and from_chars: the fewest significant digits that read back as the
// same float, and strtof on a copy held to from_chars' grammar.
std::string ShortestText(float value) {
    char buffer[32];
    // Nine significant digits tell any two floats apart, so every finite value matches by then:
    // 0.1f stops at one digit, 16777216 at eight. NaN equals nothing and runs to the end.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

void AppendFixedText(std::string& out, float value, int decimals) {
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    // snprintf returns the length it wanted, so 64 or more means the text was cut, and nothing is
    // appended.
    if (length > 0 && length < static_cast<int>(sizeof buffer)) out.append(buffer, length);
}

std::optional<float> ParseFloat(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    const char first = text.front();
    // strtof itself would skip leading spaces and take a '+', so both are refused here.
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9'))) return std::nullopt;
    // A string_view need not end in a null character, which strtof relies on.
    std::string copy(text);
    char* end = nullptr;
    float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}
#else
std::string ShortestText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

void AppendFixedText(std::string& out, float value, int decimals) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, error == std::errc() ? end : buffer);
}

std::optional<float> ParseFloat(std::string_view text) {
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5x" parses as 1.5 but stops before the x, so it is refused; empty text gives an error
    // code.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
#endif

}  // namespace engine
