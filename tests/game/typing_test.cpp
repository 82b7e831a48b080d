// Typed Devanagari presses the tile whose unit it spells: key by key (InScript), or a syllable or
// a whole word at once (phonetic input methods), with nukta letters in either form; a unit that
// is also the start of a longer one waits for the next key or a pause; the lesson's lock holds.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/typed_units.h"
#include "tests/game/game_fixture.h"

namespace {

using tilemoor::TypedUnits;

struct TypingCase {
    const char* what;
    std::array<const char*, 4> tiles;  // nullptr: not pressable (used or locked)
    std::vector<std::string> keys;     // each delivered as one piece of typed text
    std::vector<int> presses;
    bool pressedTilesStay = false;  // a pressed tile stays pressable (else it is used up)
};

TEST(TypedUnits, KeysSpellUnitsIntoPresses) {
    const std::array<const char*, 4> word = {"प", "रि", "वा", "र"};
    const TypingCase cases[] = {
        {"one code point", word, {"प"}, {0}},
        {"a vowel sign completes the syllable", word, {"र", "ि"}, {1}},
        {"a key that cannot extend presses the unit before it", word, {"र", "व", "ा"}, {3, 2}},
        {"a phonetic method commits the whole word", word, {"परिवार"}, {0, 1, 2, 3}},
        {"a syllable at once", word, {"वा"}, {2}},
        {"no tile starts so", word, {"क", "ि"}, {}},
        {"other text ends the unit", word, {"र", "a", "ि"}, {}},
        {"a locked tile is not pressed", {"प", nullptr, "वा", nullptr}, {"र", "ि", "र"}, {}},
        {"precomposed nukta typed, decomposed shown", {"ज़", "मी", "न", "दा"}, {"ज़"}, {0}},
        {"decomposed nukta typed, precomposed shown", {"ज़", "मी", "न", "दा"}, {"ज", "़"}, {0}},
        {"a conjunct after its first letter", {"क", "क्ष", "मा", "न"}, {"क", "्", "ष"}, {1}},
        {"the same unit twice", {"न", "न", "मा", "क"}, {"न", "न"}, {0, 1}},
        {"a pressable tile typed twice", {"न", "मा", "क", "ल"}, {"न", "न"}, {0, 0}, true},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<std::optional<std::string>, 4> tiles;
        for (int i = 0; i < 4; ++i)
            if (c.tiles[i]) tiles[i] = c.tiles[i];
        std::vector<int> presses;
        TypedUnits typing;
        auto read = [&tiles] { return tiles; };
        auto press = [&](int i) {
            presses.push_back(i);
            if (!c.pressedTilesStay) tiles[i].reset();
        };
        double now = 0;
        for (const std::string& key : c.keys) typing.Type(key, now += 0.1, read, press);
        EXPECT_EQ(presses, c.presses);
    }
}

TEST(TypedUnits, AUnitThatCouldGrowIsPressedAfterAPause) {
    std::array<std::optional<std::string>, 4> tiles = {"र", "रि", "वा", "प"};
    std::vector<int> presses;
    TypedUnits typing;
    auto read = [&tiles] { return tiles; };
    auto press = [&presses](int i) { presses.push_back(i); };
    typing.Type("र", 1.0, read, press);
    typing.Tick(1.0 + TypedUnits::kWaitSeconds / 2, read, press);
    EXPECT_TRUE(presses.empty()) << "ि may still follow";
    typing.Tick(1.0 + TypedUnits::kWaitSeconds, read, press);
    EXPECT_EQ(presses, std::vector<int>{0});
    EXPECT_EQ(typing.pending(), "");
}

// The first Hindi word with the lesson pending: only the lesson's tile takes typed units.
TEST_F(GameTest, TypedDevanagariPlaysAHindiWordUnderTheLessonsLock) {
    Run("pref WORD 1\npref LANG 0\npref STAR 5\nload Main\nframes 2\n");
    ASSERT_EQ(game().mainString, "परिवार");
    world->TypeText("र");
    world->TypeText("ि");
    Run("frames 1\nexpect text textQus0 \"\"\n");
    world->TypeText("प");
    Run("frames 1\nexpect text textQus0 \"प\"\n");
    world->TypeText("रि");
    Run("frames 1\nexpect text textQus1 \"रि\"\n");
    world->TypeText("वार");
    Run("frames 1\nexpect text textQus2 \"वा\"\nexpect text textQus3 \"र\"\nwait 0.3\n"
        "expect pref TUTO 1\nwait 2.2\nexpect pref WORD_COUNT_HINDI 1\n");
}

// The `type` line delivers its text as keys would, one code point a frame: a Hindi word typed
// key by key fills the slots unit by unit, and English letters are taken whatever their case.
TEST_F(GameTest, TheTypeLineDeliversOneCodePointAFrame) {
    struct Typed {
        const char* what;
        const char* setup;
        const char* text;
        int codePoints;
        std::array<const char*, 4> slots;
    };
    const Typed cases[] = {
        {"Hindi under the lesson's lock",
         "pref WORD 1\npref LANG 0\npref STAR 5\n",
         "परिवार",
         6,
         {"प", "रि", "वा", "र"}},
        {"English in capitals and small letters",
         "pref WORD 1\npref LANG 1\npref TUTO 1\n",
         "GuLf",
         4,
         {"G", "U", "L", "F"}},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Run(std::string(c.setup) + "pref WORD_COUNT_ENGLISH 19\nload Main\nframes 2\n");
        const double before = world->time();
        Run(std::string("type \"") + c.text + "\"\n");
        EXPECT_NEAR(world->time() - before, c.codePoints / 60.0, 1e-6);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(game().textQus[i]->text, c.slots[i]) << i;
    }
    // No text is no line.
    EXPECT_THROW(Run("type \"\"\n"), std::runtime_error);
    EXPECT_THROW(Run("type\n"), std::runtime_error);
}

}  // namespace
