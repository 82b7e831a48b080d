#pragma once
// Building the texture cache's string keys into a buffer that is kept from frame to frame, so
// that finding the raster of a picture or label drawn every frame allocates nothing: numbers are
// appended with std::to_chars (no locale, no temporary strings).

#include <charconv>
#include <string>
#include <system_error>

#include "platform/engine/float_text.h"

namespace frontend {

inline void AppendInt(std::string& out, long long value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

// The number in fixed notation with `decimals` places, as printf's "%.Nf" writes it.
inline void AppendFixed(std::string& out, float value, int decimals) {
    engine::AppendFixedText(out, value, decimals);
}

// Appends "WxH".
inline void AppendSize(std::string& out, int width, int height) {
    AppendInt(out, width);
    out += 'x';
    AppendInt(out, height);
}

// Appends "|X,Y,WxH".
inline void AppendRect(std::string& out, int x, int y, int width, int height) {
    out += '|';
    AppendInt(out, x);
    out += ',';
    AppendInt(out, y);
    out += ',';
    AppendSize(out, width, height);
}

}  // namespace frontend
