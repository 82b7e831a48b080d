// Constant: the process-wide holder of the game's tuning values, the current mode and word
// position, the word lists, the interface captions and the fonts of the two languages.
//
// Every value is a public static field with its default in place before main() runs; screens,
// the puzzle engine and the services read and write the fields directly, on the main thread.
// Nothing here is saved. The word lists are built from data/words/*.txt at build time and are
// mutable only because a challenge reorders the hard list of its language in place. Statics of
// other translation units must not read these fields during their own static initialisation.
//
// Entries: an English entry is four capital letters, one unit each. A Hindi entry is four units
// joined by ";" with no separator at either end; a unit is one syllable group (akshara) of
// Unicode Devanagari, 1 to 4 code points in UTF-8. The word to build is the entry with every ";"
// removed. Units are matched as strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tilemoor {

class Constant {
public:
    enum MODE : std::int32_t { CLASSIC = 0, TIME = 1 };

    static MODE cMode;                        // mode of the game scene being played or loaded
    static std::int32_t CRT_COUNT;            // index of the entry in play; -1 until chosen
    static std::int32_t SHUFFLE_RATE;         // stars one shuffle costs
    static std::int32_t REWARD_DELAY;         // CLASSIC words still to solve before the reward
    static std::int32_t CHAL_COST;            // stars the challenge costs
    static bool BACK_KEY;                     // whether the game screen answers the back key
    static bool CONFIG;                       // true until the first remote tuning attempt
    static std::int32_t REMOTE_REWARD_DELAY;  // reward interval last settled by remote tuning
    static std::int32_t REMOTE_CHAL_COST;     // challenge price last settled by remote tuning
    static std::string URL_RATE;              // the game's store page; set from the settings
    static std::string URL_DOWNLOAD;          // the link a share carries; set from the settings
    static std::string CONTACT_EMAIL;         // the credits' support address; from the settings
    static std::string ART_SITE;              // the credits' artwork site; from the settings
    static bool SHOW_MEANINGS;                // whether a solved word's meaning is shown

    static std::array<std::string, 50> WORDS_HINDI_HARD;
    static std::array<std::string, 50> WORDS_ENGLISH_HARD;
    static std::array<std::string, 551> WORDS_HINDI;  // CLASSIC deals 0..549 only
    static std::array<std::string, 550> WORDS_ENGLISH;

    // Captions by row; rows that no label uses are empty. Row i of a Hindi table is the Hindi
    // caption for the label of row i of the English table of the same screen.
    static const std::array<std::string, 22> HOME_ENGLISH;
    static const std::array<std::string, 22> HOME_HINDI;
    static const std::array<std::string, 14> MAIN_ENGLISH;
    static const std::array<std::string, 14> MAIN_HINDI;

    // What the finish popup says when the word list in play is used up.
    static const std::string FINISH_ENGLISH;
    static const std::string FINISH_HINDI;

    // What the player is told when progress cannot be saved, by cause: 0 the disk is full, 1 the
    // saved game cannot be written (read-only), 2 any other failure.
    static const std::array<std::string, 3> SAVE_PROBLEM_ENGLISH;
    static const std::array<std::string, 3> SAVE_PROBLEM_HINDI;
    // Notices of the start: no sound device, and a damaged record started afresh.
    static const std::array<std::string, 2> START_NOTICE_ENGLISH;
    static const std::array<std::string, 2> START_NOTICE_HINDI;

    // Font files, relative to the asset folder, indexed by the language flag (0 Hindi, 1 English).
    static const std::array<std::string, 2> FONT_FILES;

    // Puts every scalar back to its default and the word lists back in their built order, as in a
    // fresh process.
    static void ResetDefaults();

    // The units of an entry: each character of an English entry; the pieces of a Hindi entry
    // between ";" separators, empty pieces kept ("a;;b;c" has the four units "a", "", "b", "c").
    static std::vector<std::string> Units(std::string_view entry, bool english);

    // Whether an entry has exactly four units: four characters in English, four pieces at ";"
    // (empty pieces counted) in Hindi.
    static bool IsWellFormed(std::string_view entry, bool english);

    // The word the player builds: the English entry itself; the Hindi entry without its ";".
    static std::string Word(std::string_view entry, bool english);
};

}  // namespace tilemoor
