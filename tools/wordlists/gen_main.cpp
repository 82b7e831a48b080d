// tm_wordlist_gen: turns one word list file into the C++ initializer of its Constant array.
//
//   tm_wordlist_gen <english|hindi> <entry count> <list.txt> <out.inc>
//
// A malformed file fails with "file:line: error: ..." for each fault, and no output is left
// behind, so the build stops at the list instead of compiling stale data.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/wordlists/list_file.h"

namespace wl = tilemoor::wordlists;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: tm_wordlist_gen <english|hindi> <entry count> <list.txt> <out.inc>\n";
        return 2;
    }
    const std::string language = argv[1];
    const std::string input = argv[3];
    const std::filesystem::path output = argv[4];
    if (language != "english" && language != "hindi") {
        std::cerr << "tm_wordlist_gen: unknown language \"" << language << "\"\n";
        return 2;
    }
    char* count_end = nullptr;
    const unsigned long count = std::strtoul(argv[2], &count_end, 10);
    if (count_end == argv[2] || *count_end != '\0') {
        std::cerr << "tm_wordlist_gen: bad entry count \"" << argv[2] << "\"\n";
        return 2;
    }

    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    const auto text = wl::ReadFile(input);
    if (!text) {
        std::cerr << input << ": error: cannot read the file\n";
        return 1;
    }
    const wl::ParsedList list = wl::ParseList(
        *text, language == "english" ? wl::Script::Latin : wl::Script::Devanagari, count);
    for (const wl::Problem& problem : list.problems) {
        std::cerr << wl::FormatProblem(input, problem) << "\n";
    }
    if (!list.problems.empty()) return 1;

    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << wl::RenderInitializer(list.entries,
                                     std::filesystem::path(input).filename().string());
        if (!out.flush()) {
            std::cerr << partial.string() << ": error: cannot write the file\n";
            return 1;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(partial, output, renamed);
    if (renamed) {
        std::cerr << output.string() << ": error: " << renamed.message() << "\n";
        return 1;
    }
    return 0;
}
