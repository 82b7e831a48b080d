// The content rules of the Hindi word lists, beyond the format that ParseList checks.
//
// The main list and the hard list keep fixed relations (sizes, how many entries occur twice, how
// many repeat a unit, how many hard entries stand in the main list), every joined word is spelled
// as the Hindi dictionary has it or stands on the allowlist with a reason, and the first entry,
// the tutorial word, has four different units.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tilemoor::wordlists {

struct HindiListRules {
    std::size_t main_size = 551;
    std::size_t hard_size = 50;
    std::size_t main_twice = 13;      // entries of the main list that occur at two indices
    std::size_t main_repeating = 51;  // main entries, counted by index, with a repeated unit
    std::size_t hard_in_main = 48;    // hard entries that also stand in the main list
    std::size_t hard_repeating = 2;   // hard entries with a repeated unit
};

// Word -> reason it is accepted although the dictionary lacks it.
using Allowlist = std::map<std::string, std::string>;

// Parses "word<TAB>reason" lines; "#" starts a comment line. Faults go to `problems`.
Allowlist ParseAllowlist(const std::string& text, std::vector<std::string>& problems);

// True when an entry repeats one of its units.
bool RepeatsUnit(const std::string& entry);

// Every broken rule, described for a person; empty when the lists keep them all. `spelled`
// answers whether the dictionary knows a joined word.
std::vector<std::string> CheckHindiLists(const std::vector<std::string>& main,
                                         const std::vector<std::string>& hard,
                                         const std::function<bool(const std::string&)>& spelled,
                                         const Allowlist& allowlist,
                                         const HindiListRules& rules = {});

}  // namespace tilemoor::wordlists
