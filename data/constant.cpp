/*
 * Keeps the defaults and the live values apart: constants in the unnamed namespace hold the first,
 * and the mutable statics start as copies that game code may change and ResetDefaults assigns
 * again. A new mutable value therefore needs its default, its definition and a line in
 * ResetDefaults. The captions are const tables outside that cycle. The entry functions share no
 * state: IsWellFormed counts what Units returns, while Word filters the entry's bytes itself.
 */
#include "data/constant.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tilemoor {

namespace {

// The word lists in their built order; ResetDefaults copies them back.
const std::array<std::string, 50> kWordsHindiHard = {
#include "data/words/hindi_hard.inc"
};
// The array size is only an upper bound for the included rows: one row too many fails to compile,
// but one too few leaves an empty string at the end.
const std::array<std::string, 50> kWordsEnglishHard = {
#include "data/words/english_hard.inc"
};
const std::array<std::string, 551> kWordsHindi = {
#include "data/words/hindi.inc"
};
const std::array<std::string, 550> kWordsEnglish = {
#include "data/words/english.inc"
};

constexpr Constant::MODE kMode = Constant::CLASSIC;
constexpr std::int32_t kCrtCount = 0;
constexpr std::int32_t kShuffleRate = 1;
constexpr std::int32_t kRewardDelay = 20;
constexpr std::int32_t kChalCost = 20;
constexpr bool kBackKey = true;
constexpr bool kConfig = true;
constexpr std::int32_t kRemoteRewardDelay = 20;
constexpr std::int32_t kRemoteChalCost = 20;
constexpr const char* kUrlRate = "https://play.google.com/store/apps/details?id=com.tilemoor.game";
// Follows kUrlRate, so editing the store page changes the default share link as well.
constexpr const char* kUrlDownload = kUrlRate;
constexpr const char* kContactEmail = "support@brindlefox.example";
constexpr const char* kArtSite = "https://brindlefox.example/art";

// A caption table with the given rows filled and every other row empty.
template <std::size_t N>
std::array<std::string, N> Rows(std::initializer_list<std::pair<std::size_t, const char*>> rows) {
    std::array<std::string, N> table;
    // A row of N or more makes at() throw; for these static tables that ends the program before
    // main() runs. A row given twice keeps its last text.
    for (const auto& [row, text] : rows) table.at(row) = text;
    return table;
}

// Length of the UTF-8 sequence that a lead byte starts; a stray byte counts as one character.
std::size_t CharLength(unsigned char lead) {
    // The leading bits give the length: 0xC3 & 0xE0 is 0xC0, so two bytes; a Devanagari lead 0xE0
    // fails that test, but 0xE0 & 0xF0 is 0xE0, so three.
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    // ASCII, continuation bytes and 0xF8 upwards end here. The result is never 0, which keeps the
    // loop in Units moving forward.
    return 1;
}

}  // namespace

Constant::MODE Constant::cMode = kMode;
std::int32_t Constant::CRT_COUNT = kCrtCount;
std::int32_t Constant::SHUFFLE_RATE = kShuffleRate;
std::int32_t Constant::REWARD_DELAY = kRewardDelay;
std::int32_t Constant::CHAL_COST = kChalCost;
bool Constant::BACK_KEY = kBackKey;
bool Constant::CONFIG = kConfig;
std::int32_t Constant::REMOTE_REWARD_DELAY = kRemoteRewardDelay;
std::int32_t Constant::REMOTE_CHAL_COST = kRemoteChalCost;
std::string Constant::URL_RATE = kUrlRate;
std::string Constant::URL_DOWNLOAD = kUrlDownload;
std::string Constant::CONTACT_EMAIL = kContactEmail;
std::string Constant::ART_SITE = kArtSite;
bool Constant::SHOW_MEANINGS = true;

// Full copies, so reordering one leaves its source intact for the next reset. Statics of one
// source file are initialised in the order of their definitions, so the kWords arrays must stay
// above these.
std::array<std::string, 50> Constant::WORDS_HINDI_HARD = kWordsHindiHard;
std::array<std::string, 50> Constant::WORDS_ENGLISH_HARD = kWordsEnglishHard;
std::array<std::string, 551> Constant::WORDS_HINDI = kWordsHindi;
std::array<std::string, 550> Constant::WORDS_ENGLISH = kWordsEnglish;

// Rows 1 to 9 stay empty. A row added here needs its twin in HOME_HINDI, or that label is blank in
// Hindi.
const std::array<std::string, 22> Constant::HOME_ENGLISH = Rows<22>({
    {0, "Are you sure you want to exit?"},  // quit confirmation
    {10, "Select Language"},                // language popup title
    {11, "Music"},
    {12, "Language"},
    {13, "Rate"},
    {14, "Share"},
    {15, "Credits"},  // credits button
    {16, "Challenge"},
    {17, "Not enough stars"},  // watch-ad popup message
    {18, "Watch Ad & Play"},   // watch-ad popup button
    {19, "Watch"},             // watch-ad popup
    {20, "Theme"},             // theme button
    {21, "Theme"},             // theme popup title
});

const std::array<std::string, 22> Constant::HOME_HINDI = Rows<22>({
    {0, "क्या आप सचमुच बाहर निकलना चाहते हैं?"},
    {10, "भाषा चुनें"},
    {11, "संगीत"},
    {12, "भाषा"},
    {13, "रेटिंग दें"},
    {14, "साझा करें"},
    {15, "आभार"},  // "Credits"
    {16, "चुनौती"},
    {17, "पर्याप्त सितारे नहीं हैं"},
    {18, "विज्ञापन देखें और खेलें"},
    {19, "देखें"},
    {20, "थीम"},
    {21, "थीम"},
});

const std::array<std::string, 14> Constant::MAIN_ENGLISH = Rows<14>({
    {0, "Congratulations"},  // reward popup title
    {1, "+2 Reward Hint"},   // reward popup message
    {11, "Game Over"},       // game-over popup title
    {12, "Current Score"},
    {13, "Best Score"},
});

const std::array<std::string, 14> Constant::MAIN_HINDI = Rows<14>({
    {0, "बधाई हो"},
    {1, "इनाम में +2 संकेत"},
    {11, "खेल ख़त्म"},
    {12, "वर्तमान अंक"},
    {13, "सर्वश्रेष्ठ अंक"},
});

const std::string Constant::FINISH_ENGLISH = "Well done! You have solved every word.";
const std::string Constant::FINISH_HINDI = "शाबाश! आपने सारे शब्द हल कर लिए।";

// Filled by position, unlike the Rows tables: inserting a text shifts the cause number of those
// after it.
const std::array<std::string, 3> Constant::SAVE_PROBLEM_ENGLISH = {
    "Progress cannot be saved: the disk is full",
    "Progress cannot be saved: the save file is read-only",
    "Progress cannot be saved",
};
const std::array<std::string, 3> Constant::SAVE_PROBLEM_HINDI = {
    "प्रगति सहेजी नहीं जा सकती: डिस्क भर गई है",
    "प्रगति सहेजी नहीं जा सकती: सेव फ़ाइल केवल पढ़ी जा सकती है",
    "प्रगति सहेजी नहीं जा सकती",
};

const std::array<std::string, 2> Constant::START_NOTICE_ENGLISH = {
    "No sound device: playing silently",
    "Saved progress was damaged: starting afresh",
};
const std::array<std::string, 2> Constant::START_NOTICE_HINDI = {
    "ध्वनि उपकरण नहीं मिला: खेल बिना आवाज़ के चलेगा",
    "सहेजी गई प्रगति ख़राब हो गई थी: खेल नए सिरे से शुरू हो रहा है",
};

const std::array<std::string, 2> Constant::FONT_FILES = {
    "fonts/NotoSansDevanagari-Regular.ttf",
    "fonts/Quicksand-Medium.ttf",
};

// Assigns into the existing objects, so references to the fields stay valid, but a string_view
// into an entry or address may not. Addresses taken from the settings are overwritten too and have
// to be applied again afterwards.
void Constant::ResetDefaults() {
    cMode = kMode;
    CRT_COUNT = kCrtCount;
    SHUFFLE_RATE = kShuffleRate;
    REWARD_DELAY = kRewardDelay;
    CHAL_COST = kChalCost;
    BACK_KEY = kBackKey;
    CONFIG = kConfig;
    REMOTE_REWARD_DELAY = kRemoteRewardDelay;
    REMOTE_CHAL_COST = kRemoteChalCost;
    URL_RATE = kUrlRate;
    URL_DOWNLOAD = kUrlDownload;
    CONTACT_EMAIL = kContactEmail;
    ART_SITE = kArtSite;
    // This default has no constant; the same literal stands in the definition above, and the two
    // must agree.
    SHOW_MEANINGS = true;
    WORDS_HINDI_HARD = kWordsHindiHard;
    WORDS_ENGLISH_HARD = kWordsEnglishHard;
    WORDS_HINDI = kWordsHindi;
    WORDS_ENGLISH = kWordsEnglish;
}

std::vector<std::string> Constant::Units(std::string_view entry, bool english) {
    std::vector<std::string> units;
    if (english) {
        for (std::size_t i = 0; i < entry.size();) {
            // Caps a sequence cut short by the end of the entry: if the last byte is 0xE0, the
            // announced three bytes become the one left, and i lands exactly on the size.
            const std::size_t len =
                std::min(CharLength(static_cast<unsigned char>(entry[i])), entry.size() - i);
            units.emplace_back(entry.substr(i, len));
            i += len;
        }
        return units;
    }
    std::size_t start = 0;
    // Each round takes the text from start up to the next separator. For "ab;c", sep is 2, "ab" is
    // stored and start becomes 3; the next find fails and leaves "c" for the line after the loop.
    for (std::size_t sep = entry.find(';'); sep != std::string_view::npos;
         sep = entry.find(';', start)) {
        units.emplace_back(entry.substr(start, sep - start));
        start = sep + 1;
    }
    // Runs even when nothing follows the last separator, so "a;" gives "a" and "", and an empty
    // Hindi entry gives one empty unit, where an empty English one gives none.
    units.emplace_back(entry.substr(start));
    return units;
}

// Checks the count alone, not the kind of character: "ab1?" passes as English and ";;;" as Hindi.
bool Constant::IsWellFormed(std::string_view entry, bool english) {
    return Units(entry, english).size() == 4;
}

std::string Constant::Word(std::string_view entry, bool english) {
    std::string word;
    for (char c : entry) {
        // Comparing single bytes cannot split a character, since the bytes of a multi-byte UTF-8
        // sequence are all 0x80 or above and ";" is 0x3B.
        if (english || c != ';') word += c;
    }
    return word;
}

}  // namespace tilemoor
