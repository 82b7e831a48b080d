/*
 * Checks how list text becomes entries and problems, and how entries become C++ source. ParseList
 * takes the text, the script and, in some calls, an expected entry count; its problems go through
 * FormatProblem, so the tests compare the text a user would read. SplitUnits and RenderInitializer
 * are tested directly on short strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/wordlists/list_file.h"

namespace {

namespace wl = tilemoor::wordlists;

TEST(ListFileTest, ReadsEntriesWithOrWithoutAFinalNewlineAndWithCrLf) {
    for (const std::string text :
         {"प;रि;वा;र\nब;रा;ब;र\n", "प;रि;वा;र\r\nब;रा;ब;र", "प;रि;वा;र\nब;रा;ब;र"}) {
        const wl::ParsedList list = wl::ParseList(text, wl::Script::Devanagari, 2);
        EXPECT_TRUE(list.problems.empty()) << text;
        EXPECT_EQ(list.entries, (std::vector<std::string>{"प;रि;वा;र", "ब;रा;ब;र"}));
    }
    const wl::ParsedList english = wl::ParseList("WORD\nDENY\n", wl::Script::Latin, 2);
    EXPECT_TRUE(english.problems.empty());
    EXPECT_EQ(english.entries, (std::vector<std::string>{"WORD", "DENY"}));
}

struct FaultCase {
    wl::Script script;
    std::string line;
    std::string message_part;
};

TEST(ListFileTest, NamesTheLineAndTheFaultOfAMalformedEntry) {
    // Some lines have four units and still fail: in प;रिवा;र;स the second unit holds two
    // syllables, and in अ;क्;ष;र the second ends in a virama, so it belongs with ष and the
    // corrected text has only three units. A trailing separator counts as a fifth, empty unit.
    const std::vector<FaultCase> cases = {
        {wl::Script::Latin, "WOR", "four capital letters"},
        {wl::Script::Latin, "Word", "four capital letters"},
        {wl::Script::Latin, "WORD ", "four capital letters"},
        {wl::Script::Latin, "", "empty line"},
        {wl::Script::Devanagari, "प;रि;वार", "has 3 units"},
        {wl::Script::Devanagari, "प;रि;वा;र;", "has 5 units"},
        {wl::Script::Devanagari, "प;;वा;र", "unit 2 is empty"},
        {wl::Script::Devanagari, " प;रि;वा;र", "is not one Devanagari syllable"},
        {wl::Script::Devanagari, "प;रिवा;र;स", "is not one Devanagari syllable"},
        {wl::Script::Devanagari, "स्त्री;क;ख;ग", "has 6 code points"},
        {wl::Script::Devanagari, "अ;क्;ष;र", "expected \"अ;क्ष;र\""},
        {wl::Script::Devanagari, "प;रि;\xE0\xA4;र", "not valid UTF-8"},
        {wl::Script::Devanagari, "WO;R;D;S", "not one Devanagari syllable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        const std::string text =
            (c.script == wl::Script::Latin ? "WORD\n" : "प;रि;वा;र\n") + c.line + "\n";
        const wl::ParsedList list = wl::ParseList(text, c.script);
        ASSERT_EQ(list.problems.size(), 1u);
        EXPECT_EQ(list.entries.size(), 1u);
        const std::string message = wl::FormatProblem("words/x.txt", list.problems[0]);
        EXPECT_EQ(message.rfind("words/x.txt:2: error: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    }
}

TEST(ListFileTest, ReportsAWrongEntryCountForTheWholeFile) {
    const wl::ParsedList list = wl::ParseList("WORD\nDENY\n", wl::Script::Latin, 3);
    ASSERT_EQ(list.problems.size(), 1u);
    // A wrong count belongs to no single line, so the message has no line number after the file
    // name.
    EXPECT_EQ(wl::FormatProblem("english.txt", list.problems[0]),
              "english.txt: error: has 2 entries, expected 3");
}

TEST(ListFileTest, SplitUnitsKeepsEmptyPieces) {
    // Separators always yield one more piece than their number. Keeping empty pieces lets a fault
    // be named by its position, as in "unit 2 is empty".
    EXPECT_EQ(wl::SplitUnits("a;;b;c"), (std::vector<std::string>{"a", "", "b", "c"}));
    EXPECT_EQ(wl::SplitUnits(";"), (std::vector<std::string>{"", ""}));
}

TEST(ListFileTest, InitializerEscapesEveryByteOutsidePrintableAscii) {
    const std::string out = wl::RenderInitializer({"AB", "\xE0\xA4\x95", "\"\\?"}, "x.txt");
    EXPECT_NE(out.find("\"AB\",  // 0\n"), std::string::npos) << out;
    // Octal escapes stop after three digits, while a hex escape would swallow any hex digits that
    // follow. Byte E0 is 340 in octal.
    EXPECT_NE(out.find("\"\\340\\244\\225\",  // 1\n"), std::string::npos) << out;
    // The quote, backslash and question mark are printable but escaped as well.
    EXPECT_NE(out.find("\"\\042\\134\\077\",  // 2\n"), std::string::npos) << out;
}

}  // namespace
