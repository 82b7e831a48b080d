#pragma once
// The player record: everything the game keeps between runs, one 32-bit integer per key in the
// stored preferences. Its operations are static and read or write the store directly, so every
// read sees the latest write from any screen. A UserRecord component in each scene creates the
// record on its first enable (CreateDataBase), before anything reads it.
//
// Progress that belongs together is committed together: creation writes every first-run value in
// one commit, and a solved word's count and stars are paid in one commit (PaySolvedWord), so no
// crash leaves a record marked created without its stars or a word counted but unpaid. Star and
// count arithmetic saturates at the 32-bit limits, and a negative stored count reads as 0.

#include <cstdint>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/prefs.h"

namespace tilemoor {

class UserRecord : public engine::Component {
public:
    // Stored keys, in declaration order.
    static constexpr const char* DB_NAME = "WORD";
    static constexpr const char* MUSIC = "MUSIC";
    static constexpr const char* VIBRATE = "VIBRATE";
    static constexpr const char* WORD_COUNT_HINDI = "WORD_COUNT_HINDI";
    static constexpr const char* WORD_COUNT_ENGLISH = "WORD_COUNT_ENGLISH";
    static constexpr const char* STAR = "STAR";
    static constexpr const char* LANG = "LANG";
    static constexpr const char* TUTO = "TUTO";
    static constexpr const char* L_SEL = "L_SEL";
    static constexpr const char* BEST = "BEST";
    static constexpr const char* BG = "BG";

    // The first-run values, the creation mark among them: what a new record starts with (the
    // desktop's store makes a new record file with them, in its first commit).
    static std::vector<engine::PrefWrite> FirstRunValues();
    // Writes the first-run values, all in one commit, unless the creation mark is set.
    static void CreateDataBase();

    static int32_t GetStar();
    static void SetStar(int32_t val);
    // Adds `delta` (may be negative) to the star balance, saturating at the 32-bit limits.
    static void AddStar(int64_t delta);
    // What a solved word earns, in one commit: the CLASSIC progress of the current language grows
    // by one (CLASSIC mode only) and the balance by `stars`.
    static void PaySolvedWord(int32_t stars);
    static int32_t GetLang();
    static void SetLang(int32_t val);
    // CLASSIC progress of the current language; a negative stored count reads as 0.
    static int32_t GetWordCount();
    // Writes the CLASSIC progress of the current language; does nothing in TIME mode.
    static void SetWordCount(int32_t lvl);
    static int32_t GetTuto();
    static void SetTuto(int32_t val);
    static int32_t GetLSelect();
    static void SetLSelect(int32_t val);
    static int32_t GetBest();
    // Stores the score only when it beats the stored best.
    static void SetBest(int32_t val);
    static int32_t GetBg();
    static void SetBg(int32_t val);
    static int32_t GetMusic();
    static void SetMusic(int32_t vol);

    // a + b, clamped to the 32-bit range instead of overflowing.
    static int32_t Plus(int64_t a, int64_t b);

    void OnEnable() override { CreateDataBase(); }

private:
    // The key of the CLASSIC progress of the current language.
    static const char* WordCountKey();
};

}  // namespace tilemoor
