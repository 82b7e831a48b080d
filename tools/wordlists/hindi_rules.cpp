/*
 * Checks the Hindi word lists against set counts, a spelling test and an allowlist, gathering one
 * message per fault instead of stopping at the first. ParseAllowlist turns the allowlist's text
 * into the map that CheckHindiLists takes. CheckHindiLists then walks the main list, the hard list
 * and the allowlist in that order, because the later passes read what the earlier ones recorded.
 * Repeats are judged on an entry's units, while spelling and the allowlist work on the joined
 * word, without the ";" separators.
 */
#include "tools/wordlists/hindi_rules.h"

#include <set>

#include "tools/wordlists/list_file.h"

namespace tilemoor::wordlists {

namespace {

// Dropping bytes one by one is sound in UTF-8: no byte of a multi-byte character equals an ASCII
// ";".
std::string Joined(const std::string& entry) {
    std::string word;
    for (char c : entry) {
        if (c != ';') word += c;
    }
    return word;
}

void ExpectCount(std::vector<std::string>& problems, const std::string& what, std::size_t found,
                 std::size_t expected) {
    if (found != expected) {
        problems.push_back(what + ": " + std::to_string(found) + ", expected " +
                           std::to_string(expected));
    }
}

}  // namespace

// Skipped comment and empty lines still count towards line_no, so a message names the line an
// editor shows. A "#" starts a comment only as the first character.
Allowlist ParseAllowlist(const std::string& text, std::vector<std::string>& problems) {
    Allowlist out;
    std::size_t line_no = 0;
    for (std::string_view view : SplitLines(text)) {
        const std::string line(view);
        ++line_no;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        const std::string where = "allowlist line " + std::to_string(line_no);
        // The search for a reason starts at the first tab, so a reason made only of spaces and
        // tabs is refused like a missing one. Later tabs stay part of the reason.
        if (tab == std::string::npos || tab == 0 ||
            line.find_first_not_of(" \t", tab) == std::string::npos) {
            // emplace leaves an existing entry alone, so the first reason for a word is the one
            // kept.
            problems.push_back(where + ": expected \"word<TAB>reason\"");
        } else if (!out.emplace(line.substr(0, tab), line.substr(tab + 1)).second) {
            problems.push_back(where + ": \"" + line.substr(0, tab) + "\" is listed twice");
        }
    }
    return out;
}

// A set drops duplicates, so it ends up smaller than the list exactly when some unit recurs:
// "A;B;A;C" gives 3 distinct units out of 4.
bool RepeatsUnit(const std::string& entry) {
    const std::vector<std::string> units = SplitUnits(entry);
    return std::set<std::string>(units.begin(), units.end()).size() < units.size();
}

std::vector<std::string> CheckHindiLists(const std::vector<std::string>& main,
                                         const std::vector<std::string>& hard,
                                         const std::function<bool(const std::string&)>& spelled,
                                         const Allowlist& allowlist, const HindiListRules& rules) {
    std::vector<std::string> problems;
    ExpectCount(problems, "main list entries", main.size(), rules.main_size);
    ExpectCount(problems, "hard list entries", hard.size(), rules.hard_size);

    std::set<std::string> allowlist_used;
    // Looks in the allowlist before the dictionary, and records each hit so that the last loop can
    // tell which allowlist words are still needed.
    auto check_spelling = [&](const std::string& list, std::size_t index,
                              const std::string& entry) {
        const std::string word = Joined(entry);
        if (allowlist.count(word)) {
            allowlist_used.insert(word);
        } else if (!spelled(word)) {
            problems.push_back(list + " " + std::to_string(index) + " \"" + entry +
                               "\": the dictionary does not know \"" + word + "\"");
        }
    };

    // Maps each main entry to the indices where it stands. The hard list pass uses it for lookups,
    // so it must be filled first.
    std::map<std::string, std::vector<std::size_t>> main_at;
    std::size_t main_repeating = 0;
    for (std::size_t i = 0; i < main.size(); ++i) {
        main_at[main[i]].push_back(i);
        // Counted by index: a repeating entry that stands at two indices adds 2.
        if (RepeatsUnit(main[i])) ++main_repeating;
        check_spelling("main", i, main[i]);
    }
    std::size_t twice = 0;
    for (const auto& [entry, at] : main_at) {
        // Only exactly two occurrences count here. An entry at three indices gets its own message
        // and leaves this count unchanged.
        if (at.size() == 2) ++twice;
        if (at.size() > 2) {
            problems.push_back("main \"" + entry + "\" occurs " + std::to_string(at.size()) +
                               " times; an entry occurs at most twice");
        }
    }
    ExpectCount(problems, "main entries that occur twice", twice, rules.main_twice);
    ExpectCount(problems, "main entries (by index) that repeat a unit", main_repeating,
                rules.main_repeating);
    // The empty test must come first, since main[0] does not exist in an empty list.
    if (!main.empty() && RepeatsUnit(main[0])) {
        problems.push_back("main 0 \"" + main[0] +
                           "\": the tutorial word needs four different units");
    }

    std::set<std::string> hard_seen;
    std::size_t hard_in_main = 0;
    std::size_t hard_repeating = 0;
    for (std::size_t i = 0; i < hard.size(); ++i) {
        // A duplicate is reported but still goes through the counts and the spelling check below.
        if (!hard_seen.insert(hard[i]).second) {
            problems.push_back("hard " + std::to_string(i) + " \"" + hard[i] +
                               "\" occurs more than once");
        }
        if (main_at.count(hard[i])) ++hard_in_main;
        if (RepeatsUnit(hard[i])) ++hard_repeating;
        check_spelling("hard", i, hard[i]);
    }
    ExpectCount(problems, "hard entries that also stand in the main list", hard_in_main,
                rules.hard_in_main);
    ExpectCount(problems, "hard entries that repeat a unit", hard_repeating, rules.hard_repeating);

    // Runs after both lists, when allowlist_used is complete. A word the dictionary knows gets
    // only the first message, even if no list uses it.
    for (const auto& [word, reason] : allowlist) {
        if (spelled(word)) {
            problems.push_back("allowlist \"" + word +
                               "\": the dictionary knows it now; drop it from the allowlist");
        } else if (!allowlist_used.count(word)) {
            problems.push_back("allowlist \"" + word + "\": no list uses it; drop it");
        }
    }
    return problems;
}

}  // namespace tilemoor::wordlists
