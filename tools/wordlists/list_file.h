// Word list files: one entry a line, in list order, UTF-8.
//
// English entries are four capital letters A to Z. Hindi entries are four units joined by ";",
// each unit one akshara of 1 to 4 code points, and together the units are exactly the syllables
// of the word (so "क्;ष" is refused: its word "क्ष" is one syllable). The build turns each file
// into the initializer of one of Constant's arrays; the checker reads the same files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilemoor::wordlists {

enum class Script { Latin, Devanagari };

// One fault found in a list file; line 0 means the file as a whole.
struct Problem {
    std::size_t line = 0;
    std::string message;
};

struct ParsedList {
    std::vector<std::string> entries;
    std::vector<Problem> problems;
};

// Parses and validates a list file's text. A final newline is optional and "\r\n" line ends are
// accepted; every other deviation is a problem. The count is checked when expected_count is set.
ParsedList ParseList(std::string_view text, Script script,
                     std::optional<std::size_t> expected_count = std::nullopt);

// "file:line: error: message", the form compilers use, so build logs link to the line.
std::string FormatProblem(std::string_view file, const Problem& problem);

// The lines of a text file, without their line ends ("\n" or "\r\n"); a last line without a
// line end counts, an empty text has none.
std::vector<std::string_view> SplitLines(std::string_view text);

// The pieces of the text between separators, empty pieces kept.
std::vector<std::string> SplitAt(std::string_view text, char separator);

// The units of a Hindi entry: the pieces between ";" separators, empty pieces kept.
std::vector<std::string> SplitUnits(std::string_view entry);

// A C++ string literal of the text: bytes outside printable ASCII (and the quote, backslash and
// question mark) as octal escapes, so it compiles under any source character set.
std::string CLiteral(std::string_view text);

// The C++ text of an array initializer holding the entries, one string literal a line. Bytes
// outside printable ASCII are written as octal escapes so the result compiles under any source
// character set.
std::string RenderInitializer(const std::vector<std::string>& entries, std::string_view source);

// Reads a whole file; nullopt if it cannot be opened or read.
std::optional<std::string> ReadFile(const std::string& path);

}  // namespace tilemoor::wordlists
