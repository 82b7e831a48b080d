// tm_wordlist_gen: turns one word list file into the C++ initializer of its Constant array, or
// a meaning file into the rows the game searches.
//
//   tm_wordlist_gen <english|hindi> <entry count> <list.txt> <out.inc>
//   tm_wordlist_gen meanings <english|hindi> <meanings.tsv> <out.inc> <list.txt>...
//
// A malformed file fails with "file:line: error: ..." for each fault, and no output is left
// behind, so the build stops at the list instead of compiling stale data. A meaning file must
// also give a row to every word of the lists named after it, and to nothing else.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/wordlists/list_file.h"
#include "tools/wordlists/meaning_file.h"

namespace wl = tilemoor::wordlists;

namespace {

// Writes the text to `output` through a partial file, so a failed run leaves nothing behind.
int WriteOutput(const std::filesystem::path& output, const std::string& text) {
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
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

int GenerateMeanings(int argc, char** argv) {
    const std::string language = argc > 2 ? argv[2] : "";
    if (argc < 6 || (language != "english" && language != "hindi")) {
        std::cerr << "usage: tm_wordlist_gen meanings <english|hindi> <meanings.tsv> <out.inc> "
                     "<list.txt>...\n";
        return 2;
    }
    const wl::Script script = language == "english" ? wl::Script::Latin : wl::Script::Devanagari;
    const std::string input = argv[3];
    const std::filesystem::path output = argv[4];
    std::error_code ignored;
    std::filesystem::remove(output, ignored);

    int faults = 0;
    std::vector<std::string> entries;
    for (int i = 5; i < argc; ++i) {
        const auto text = wl::ReadFile(argv[i]);
        if (!text) {
            std::cerr << argv[i] << ": error: cannot read the file\n";
            return 1;
        }
        const wl::ParsedList list = wl::ParseList(*text, script);
        for (const wl::Problem& problem : list.problems) {
            std::cerr << wl::FormatProblem(argv[i], problem) << "\n";
        }
        faults += static_cast<int>(list.problems.size());
        entries.insert(entries.end(), list.entries.begin(), list.entries.end());
    }
    const auto text = wl::ReadFile(input);
    if (!text) {
        std::cerr << input << ": error: cannot read the file\n";
        return 1;
    }
    const wl::ParsedMeanings meanings = wl::ParseMeanings(*text, script);
    std::vector<wl::Problem> problems = meanings.problems;
    for (auto& p : wl::CheckCoverage(meanings.rows, entries, script)) problems.push_back(p);
    for (const wl::Problem& problem : problems) {
        std::cerr << wl::FormatProblem(input, problem) << "\n";
    }
    if (faults > 0 || !problems.empty()) return 1;
    return WriteOutput(
        output,
        wl::RenderMeanings(meanings.rows, std::filesystem::path(input).filename().string()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "meanings") return GenerateMeanings(argc, argv);
    if (argc != 5) {
        std::cerr << "usage: tm_wordlist_gen <english|hindi> <entry count> <list.txt> <out.inc>\n"
                     "       tm_wordlist_gen meanings <english|hindi> <meanings.tsv> <out.inc> "
                     "<list.txt>...\n";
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

    return WriteOutput(output, wl::RenderInitializer(
                                   list.entries, std::filesystem::path(input).filename().string()));
}
