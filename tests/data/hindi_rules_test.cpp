/*
 * Runs CheckHindiLists on a small fixture that satisfies its rules, then on fresh fixtures with
 * one edit each, looking for a message about that edit. Lists, dictionary, allowlist and expected
 * counts sit together in the fixture, so Check judges whatever the fields hold after the edit. A
 * separate test feeds raw text to ParseAllowlist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/wordlists/hindi_rules.h"

namespace {

namespace wl = tilemoor::wordlists;

// A small pair of lists that keeps small rules: one entry twice, one main entry repeating a unit,
// two hard entries in the main list, one hard entry repeating a unit, and one allowlisted word.
struct Fixture {
    std::vector<std::string> main = {"प;रि;वा;र", "ब;रा;ब;र", "स;म;झ;ना", "प;रि;वा;र", "इ;ति;हा;स"};
    std::vector<std::string> hard = {"ब;रा;ब;र", "इ;ति;हा;स", "त;ल;वा;र"};
    std::set<std::string> dictionary = {"परिवार", "बराबर", "समझना", "इतिहास"};
    wl::Allowlist allowlist = {{"तलवार", "everyday word"}};
    // The list sizes come first, 5 and 3. The 2 counts hard entries that also stand in main, बराबर
    // and इतिहास, so a change to either list means recounting.
    wl::HindiListRules rules{5, 3, 1, 1, 2, 1};

    std::vector<std::string> Check() const {
        const auto spelled = [this](const std::string& w) { return dictionary.count(w) > 0; };
        return wl::CheckHindiLists(main, hard, spelled, allowlist, rules);
    }
};

TEST(HindiRulesTest, ListsThatKeepTheRulesPass) {
    EXPECT_EQ(Fixture().Check(), std::vector<std::string>{});
}

struct BreakCase {
    const char* name;
    std::function<void(Fixture&)> mutate;
    std::string problem_part;
};

TEST(HindiRulesTest, EachBrokenRuleIsNamed) {
    // Main entry 0 is the tutorial word: the swap puts the repeating ब;रा;ब;र there and leaves the
    // counts as they were.
    const std::vector<BreakCase> cases = {
        {"word not in the dictionary", [](Fixture& f) { f.dictionary.erase("समझना"); },
         "does not know \"समझना\""},
        {"second pair of twins", [](Fixture& f) { f.main[4] = f.main[2]; },
         "occur twice: 2, expected 1"},
        {"entry three times", [](Fixture& f) { f.main[2] = f.main[0]; }, "occurs 3 times"},
        {"one more repeating entry", [](Fixture& f) { f.main[2] = "स;र;स;री"; },
         "repeat a unit: 2, expected 1"},
        {"tutorial word repeats a unit", [](Fixture& f) { std::swap(f.main[0], f.main[1]); },
         "tutorial word"},
        {"hard entry twice", [](Fixture& f) { f.hard[2] = f.hard[1]; }, "occurs more than once"},
        {"hard entry not in main", [](Fixture& f) { f.main[4] = "म;ज़;दू;र"; },
         "also stand in the main list: 1, expected 2"},
        {"hard entries repeating", [](Fixture& f) { f.hard[0] = "इ;ति;हा;स"; },
         "repeat a unit: 0, expected 1"},
        {"wrong list size", [](Fixture& f) { f.hard.pop_back(); }, "hard list entries: 2"},
        {"stale allowlist entry", [](Fixture& f) { f.dictionary.insert("तलवार"); }, "knows it now"},
        {"unused allowlist entry", [](Fixture& f) { f.allowlist["कमल"] = "flower"; },
         "no list uses it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.mutate(f);
        const std::vector<std::string> problems = f.Check();
        // One edit can break several rules: स;र;स;री adds a repeating entry and is also missing
        // from the dictionary. One matching message is therefore enough.
        const bool named = std::any_of(problems.begin(), problems.end(), [&](const auto& p) {
            return p.find(c.problem_part) != std::string::npos;
        });
        EXPECT_TRUE(named) << ::testing::PrintToString(problems);
    }
}

TEST(HindiRulesTest, AllowlistLinesNeedAWordAndAReason) {
    std::vector<std::string> problems;
    const wl::Allowlist list = wl::ParseAllowlist(
        "# comment\n\nतलवार\teveryday word\nकमल\n\tno word\nदीपक\t  \nतलवार\tagain\n", problems);
    // The comment and the blank line are skipped. The four problems are कमल without a reason, a
    // reason without a word, दीपक with a blank reason, and the second तलवार, whose first reason
    // stays.
    EXPECT_EQ(list, (wl::Allowlist{{"तलवार", "everyday word"}}));
    EXPECT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
}

}  // namespace
