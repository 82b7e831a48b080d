// tm_wordlist_check: checks the Hindi word lists against the Hindi dictionary and their rules,
// and lists candidate words for extending them.
//
//   tm_wordlist_check --words data/words --dictionary /usr/share/hunspell/hi_IN
//                     --allowlist tools/wordlists/hindi_allowlist.txt
//   tm_wordlist_check --candidates --words data/words --dictionary /usr/share/hunspell/hi_IN
//                     --freedict /usr/share/dictd/freedict-eng-hin.dict.dz
//
// The check exits 1 and names every fault; --candidates prints the dictionary's four-syllable
// words that no list holds yet, with English glosses from the English-Hindi dictionary, most
// glossed first.
#include <zlib.h>
#include <hunspell.hxx>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/wordlists/akshara.h"
#include "tools/wordlists/hindi_rules.h"
#include "tools/wordlists/list_file.h"

namespace wl = tilemoor::wordlists;

namespace {

// Reads and parses one list file, printing its format faults; nullopt if it has any.
std::optional<std::vector<std::string>> LoadList(const std::string& path, std::size_t count) {
    // An unreadable file and a badly formed one both give nullopt, but all format faults are
    // printed first, so one run shows the whole list of them.
    const auto text = wl::ReadFile(path);
    if (!text) {
        std::cerr << path << ": error: cannot read the file\n";
        return std::nullopt;
    }
    const wl::ParsedList list = wl::ParseList(*text, wl::Script::Devanagari, count);
    for (const auto& problem : list.problems) std::cerr << wl::FormatProblem(path, problem) << "\n";
    if (!list.problems.empty()) return std::nullopt;
    return list.entries;
}

// The text of a gzip (or dictzip) file; nullopt if it cannot be read.
std::optional<std::string> ReadGzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string out;
    char buffer[1 << 16];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) out.append(buffer, got);
    // gzread returns 0 at the end of the data and a negative number on an error, so after a
    // failure the part already read is thrown away.
    const bool ok = got == 0;
    gzclose(file);
    if (!ok) return std::nullopt;
    return out;
}

std::string Trim(const std::string& s) {
    // Only spaces are trimmed, not tabs; a string of nothing but spaces becomes empty.
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Hindi one-word translation -> "headword<POS>" of each English entry that gives it.
std::map<std::string, std::set<std::string>> ReadGlosses(const std::string& dict_text) {
    std::map<std::string, std::set<std::string>> glosses;
    // The headword that the sense lines now being read belong to; empty while there is none, and
    // senses are then skipped.
    std::string head;
    std::size_t start = 0;
    while (start < dict_text.size()) {
        std::size_t end = dict_text.find('\n', start);
        if (end == std::string::npos) end = dict_text.size();
        const std::string line = dict_text.substr(start, end - start);
        start = end + 1;
        // Blank lines and lines that begin with a space leave the current headword as it is.
        if (line.empty() || line[0] == ' ') continue;
        const std::size_t dot = line.find(". ");
        // A sense line begins with a digit and has ". " after its number. A line with a digit but
        // no ". " is tried as a headword instead.
        if (std::isdigit(static_cast<unsigned char>(line[0])) && dot != std::string::npos) {
            if (head.empty()) continue;
            std::string sense = line.substr(dot + 2);
            std::string cleaned;
            int depth = 0;
            for (char c : sense) {
                // The depth goes up before the copy and down after it, so the brackets vanish
                // along with what they hold. Semicolons and slashes outside them become commas: "x
                // {m}; y z / w" turns into "x , y z , w".
                if (c == '{' || c == '[' || c == '(') ++depth;
                if (depth == 0) cleaned += (c == ';' || c == '/') ? ',' : c;
                if ((c == '}' || c == ']' || c == ')') && depth > 0) --depth;
            }
            std::size_t from = 0;
            // When no comma is left, the last piece runs to the end and `from` becomes size + 1,
            // which ends the loop.
            while (from <= cleaned.size()) {
                std::size_t comma = cleaned.find(',', from);
                if (comma == std::string::npos) comma = cleaned.size();
                const std::string word = Trim(cleaned.substr(from, comma - from));
                // Only single words are kept, as they are looked up by a whole dictionary word
                // later. In the example above x and w stay and "y z" is dropped, as is any piece
                // with a "~".
                if (!word.empty() && word.find_first_of("~ ") == std::string::npos) {
                    glosses[word].insert(head);
                }
                from = comma + 1;
            }
            continue;
        }
        const std::size_t slash = line.find(" /");
        // Each search starts from the last mark found, so a "<" ahead of the pronunciation is not
        // taken. The fallback to 0 does no harm, since a missing mark is caught just below.
        const std::size_t lt = line.find(" <", slash == std::string::npos ? 0 : slash);
        const std::size_t gt = line.find('>', lt == std::string::npos ? 0 : lt);
        if (slash == std::string::npos || lt == std::string::npos || gt == std::string::npos) {
            // Any other line ends the entry, so that senses after it are not credited to the
            // headword before it.
            head.clear();
            continue;
        }
        // `lt` is at the space before "<", so the second part runs from "<" to ">". "house /haus/
        // <n>" gives "house<n>".
        head = line.substr(0, slash) + line.substr(lt + 1, gt - lt);
    }
    return glosses;
}

// Returns the exit code for main: 1 when a file cannot be read, otherwise 0, even if no candidate
// was found.
int ListCandidates(const std::string& dic_path, const std::string& freedict,
                   const std::vector<std::string>& main, const std::vector<std::string>& hard) {
    const auto dic = wl::ReadFile(dic_path);
    if (!dic) {
        std::cerr << dic_path << ": error: cannot read the file\n";
        return 1;
    }
    std::map<std::string, std::set<std::string>> glosses;
    // Without a FreeDict file the glosses stay empty and each candidate is listed with a count of
    // 0.
    if (!freedict.empty()) {
        const auto text = ReadGzip(freedict);
        if (!text) {
            std::cerr << freedict << ": error: cannot read the file\n";
            return 1;
        }
        glosses = ReadGlosses(*text);
    }
    std::set<std::string> taken;
    for (const auto* list : {&main, &hard}) {
        for (const std::string& entry : *list) {
            // List entries hold their syllables parted by ";", while the dictionary has plain
            // words, so the separators are taken out before the two are compared.
            std::string word;
            for (char c : entry) {
                if (c != ';') word += c;
            }
            taken.insert(word);
        }
    }
    struct Candidate {
        std::string entry;
        std::set<std::string> glosses;
    };
    std::vector<Candidate> found;
    std::size_t start = dic->find('\n') + 1;  // the first line is the word count
    // If the file has no line break, find gives npos, adding 1 wraps it to 0, and the test on
    // `start` skips the loop.
    while (start > 0 && start < dic->size()) {
        std::size_t end = dic->find('\n', start);
        if (end == std::string::npos) end = dic->size();
        // A "/" in a .dic line starts the affix flags, which are not part of the word. The search
        // for it may run into a later line, or find none, and std::min then picks the line's end.
        const std::string word = dic->substr(start, std::min(end, dic->find('/', start)) - start);
        start = end + 1;
        if (taken.count(word)) continue;
        const auto decoded = wl::DecodeUtf8(word);
        if (!decoded) continue;
        const auto units = wl::SplitAksharas(*decoded);
        // Words with other letters or signs cannot be split and are passed over silently, as are
        // words of any length but four syllables.
        if (!units || units->size() != 4) continue;
        std::string entry;
        bool fits = true;
        for (const auto& unit : *units) {
            // One syllable of more than four code points rules out the whole word.
            fits = fits && unit.size() <= 4;
            // Puts the word in the form of the list files, its four syllables joined by three ";",
            // so that a chosen line's first column can be copied over.
            entry += (entry.empty() ? "" : ";") + wl::EncodeUtf8(unit);
        }
        if (!fits) continue;
        const auto it = glosses.find(word);
        found.push_back({entry, it == glosses.end() ? std::set<std::string>{} : it->second});
    }
    // The sort is stable, so words with equally many glosses stay in dictionary order.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.glosses.size() > b.glosses.size();
    });
    for (const auto& c : found) {
        // Three columns parted by tabs: the entry, its number of glosses, and the glosses with a
        // space after each.
        std::cout << c.entry << "\t" << c.glosses.size() << "\t";
        for (const auto& g : c.glosses) std::cout << g << " ";
        std::cout << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Checks the Hindi word lists, or lists words to extend them with."};
    std::string words_dir;
    std::string dictionary;
    std::string allowlist_path;
    std::string freedict;
    bool candidates = false;
    app.add_option("--words", words_dir, "folder of hindi.txt and hindi_hard.txt")->required();
    app.add_option("--dictionary", dictionary, "hunspell dictionary, without .aff/.dic")
        ->required();
    app.add_option("--allowlist", allowlist_path, "words accepted without the dictionary");
    app.add_flag("--candidates", candidates, "list four-syllable dictionary words not yet used");
    app.add_option("--freedict", freedict, "English-Hindi FreeDict .dict.dz, for glosses");
    // On a bad option or a request for help this macro returns from main by itself.
    CLI11_PARSE(app, argc, argv);

    // Both lists are loaded before either result is tested, so the faults of both files appear in
    // one run.
    const auto main_list = LoadList(words_dir + "/hindi.txt", wl::HindiListRules{}.main_size);
    const auto hard_list = LoadList(words_dir + "/hindi_hard.txt", wl::HindiListRules{}.hard_size);
    if (!main_list || !hard_list) return 1;
    // This mode reads the .dic file as text and needs neither the .aff file nor Hunspell; the
    // allowlist plays no part in it.
    if (candidates) return ListCandidates(dictionary + ".dic", freedict, *main_list, *hard_list);

    const std::string aff = dictionary + ".aff";
    const std::string dic = dictionary + ".dic";
    // The contents are dropped: both files are read only to report an unreadable one here, before
    // Hunspell is given their paths.
    if (!wl::ReadFile(aff) || !wl::ReadFile(dic)) {
        std::cerr << dictionary << ": error: cannot read " << aff << " and " << dic << "\n";
        return 1;
    }
    Hunspell hunspell(aff.c_str(), dic.c_str());

    // Faults from the allowlist and from the lists themselves gather here, so that they are all
    // printed before the exit code is chosen.
    std::vector<std::string> problems;
    wl::Allowlist allowlist;
    if (!allowlist_path.empty()) {
        const auto text = wl::ReadFile(allowlist_path);
        if (!text) {
            std::cerr << allowlist_path << ": error: cannot read the file\n";
            return 1;
        }
        allowlist = wl::ParseAllowlist(*text, problems);
    }
    // The check receives the spelling test as a function, so it need not know Hunspell. The lambda
    // refers to the local `hunspell`, which lives until main returns.
    const auto spelled = [&](const std::string& word) { return hunspell.spell(word); };
    for (auto& p : wl::CheckHindiLists(*main_list, *hard_list, spelled, allowlist)) {
        problems.push_back(std::move(p));
    }
    for (const auto& p : problems) std::cerr << "error: " << p << "\n";
    if (!problems.empty()) {
        std::cerr << problems.size() << " problem(s) in the Hindi word lists\n";
        return 1;
    }
    std::cout << "Hindi word lists: " << main_list->size() << " + " << hard_list->size()
              << " entries, all spelled and keeping their rules\n";
    return 0;
}
