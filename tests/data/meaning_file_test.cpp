// The meaning files' rules: one well-formed row per word, in order, each text within its bounds,
// and exactly the words of the lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/wordlists/meaning_file.h"

namespace {

namespace wl = tilemoor::wordlists;

// An English row has three fields and a Hindi row two, which leaves its translation empty. Hindi
// words stand here in joined form, without unit separators. The texts also cover a CRLF ending and
// a last row without a newline.
TEST(MeaningFileTest, ReadsRowsOfBothLanguages) {
    const wl::ParsedMeanings english = wl::ParseMeanings(
        "DENY\tdeclare untrue\tनकारना\r\nWORD\ta unit of language\tशब्द\n", wl::Script::Latin);
    EXPECT_TRUE(english.problems.empty());
    ASSERT_EQ(english.rows.size(), 2u);
    EXPECT_EQ(english.rows[1].word, "WORD");
    EXPECT_EQ(english.rows[1].meaning, "a unit of language");
    EXPECT_EQ(english.rows[1].translation, "शब्द");

    const wl::ParsedMeanings hindi =
        wl::ParseMeanings("परिवार\tfamily\nबराबर\tequal; level", wl::Script::Devanagari);
    EXPECT_TRUE(hindi.problems.empty());
    ASSERT_EQ(hindi.rows.size(), 2u);
    EXPECT_EQ(hindi.rows[0].word, "परिवार");
    EXPECT_EQ(hindi.rows[0].meaning, "family");
    EXPECT_EQ(hindi.rows[0].translation, "");
}

struct FaultCase {
    wl::Script script;
    std::string row;
    std::string message_part;
};

TEST(MeaningFileTest, NamesTheLineAndTheFaultOfAMalformedRow) {
    // One character over the limit of 60, so the cases fail right at the boundary.
    const std::string long_text(61, 'a');
    // Rows must sort after the good first row, DENY or परिवार, or they would be out of order too.
    // ZOOM and मेहनत do, which leaves the intended fault as the only one; ABLE breaks the order on
    // purpose. A repeated word gets its own message instead of the one about order.
    const std::vector<FaultCase> cases = {
        {wl::Script::Latin, "ZOOM\tmove fast", "has 2 fields"},
        {wl::Script::Latin, "ZOOM\tmove fast\tतेज़\textra", "has 4 fields"},
        {wl::Script::Latin, "Zoom\tmove fast\tतेज़", "four capital letters"},
        {wl::Script::Latin, "ZOOM\t\tतेज़", "the definition is empty"},
        {wl::Script::Latin, "ZOOM\t" + long_text + "\tतेज़", "61 characters; at most 60"},
        {wl::Script::Latin, "ZOOM\tmove fast \tतेज़", "ends with a space"},
        {wl::Script::Latin, "ZOOM\tmove – fast\tतेज़", "outside printable ASCII"},
        {wl::Script::Latin, "ZOOM\tmove fast\tfast", "not Devanagari words"},
        {wl::Script::Latin, "ZOOM\tmove fast\tतेज़  जाना", "not Devanagari words"},
        {wl::Script::Latin, "ZOOM\tmove fast\t\u093Fक", "not Devanagari words"},
        {wl::Script::Latin, "ZOOM\tmove fast\tतेज़ी से बहुत दूर तक जाना", "at most 24"},
        {wl::Script::Latin, "", "empty line"},
        {wl::Script::Latin, "ABLE\tout of order\tसक्षम", "out of order"},
        {wl::Script::Latin, "DENY\tagain\tनकारना", "has a row already"},
        {wl::Script::Devanagari, "परिवार\tfamily", "has a row already"},
        {wl::Script::Devanagari, "प;रि;वा;र\tfamily", "not Devanagari words"},
        {wl::Script::Devanagari, "मेहनत\t", "the gloss is empty"},
        {wl::Script::Devanagari, "मेहनत\t" + long_text, "at most 60"},
        {wl::Script::Devanagari, "मेहनत\thard work\tश्रम", "has 3 fields"},
        {wl::Script::Devanagari, "मेह नत\thard work", "not Devanagari words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row \"" + c.row + "\"");
        const std::string first =
            c.script == wl::Script::Latin ? "DENY\tdeclare untrue\tनकारना\n" : "परिवार\tfamily\n";
        const wl::ParsedMeanings parsed = wl::ParseMeanings(first + c.row + "\n", c.script);
        // Exactly one problem per bad row is required. The assertion also guards problems[0]
        // below, and a failure here ends the whole test, leaving later cases unrun.
        ASSERT_EQ(parsed.problems.size(), 1u);
        // Only the good first row remains: a faulty row is reported and not kept.
        EXPECT_EQ(parsed.rows.size(), 1u);
        const std::string message = wl::FormatProblem("m.tsv", parsed.problems[0]);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(message.rfind("m.tsv:2: error: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    }
}

TEST(MeaningFileTest, CoverageNamesWordsWithoutARowAndRowsWithoutAWord) {
    const std::vector<wl::Meaning> rows = {{"परिवार", "family", ""}, {"बराबर", "equal", ""}};
    // List entries are matched to rows by their joined form, and a word that occurs twice in the
    // lists needs just one row.
    EXPECT_TRUE(
        wl::CheckCoverage(rows, {"प;रि;वा;र", "ब;रा;ब;र", "प;रि;वा;र"}, wl::Script::Devanagari)
            .empty());
    // बराबर has lost its list entry and मेहनत never had a row. The order is checked too: surplus
    // rows are reported before words without a meaning.
    const auto problems = wl::CheckCoverage(rows, {"प;रि;वा;र", "मे;ह;न;त"}, wl::Script::Devanagari);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].message, "\"बराबर\" has a row but is in no list");
    EXPECT_EQ(problems[1].message, "\"मेहनत\" has no meaning");
}

TEST(MeaningFileTest, RowsRenderAsEscapedInitializers) {
    const std::string out = wl::RenderMeanings({{"WORD", "a \"word\"", "\xE0\xA4\x95"}}, "m.tsv");
    // The fields come out as word, meaning, translation. Quotes inside a meaning become \042, so
    // they cannot end the literal early.
    EXPECT_NE(out.find("{\"WORD\", \"a \\042word\\042\", \"\\340\\244\\225\"},\n"),
              std::string::npos)
        << out;
}

}  // namespace
