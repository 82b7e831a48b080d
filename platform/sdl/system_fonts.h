#pragma once
// Fonts installed on the system, found through fontconfig: the stand-in when a bundled font file
// is missing, so that tiles still show their letters. fontconfig is loaded by the first search
// (os::SharedLibrary), so a start whose own fonts are there does not load it.

#include <string>

namespace frontend {

// The file of an installed sans-serif font that can draw Devanagari (when `devanagari`) or Latin
// letters, as fontconfig ranks them; "" when it knows none. Answers are kept for the process.
std::string SystemFontFile(bool devanagari);

}  // namespace frontend
