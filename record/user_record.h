#pragma once
// The player record: everything the game keeps between runs, one 32-bit integer per key in the
// stored preferences. Its operations are static and read or write the store directly, so every
// read sees the latest write from any screen. A UserRecord component in each scene creates the
// record on its first enable (CreateDataBase), before anything reads it.

#include <cstdint>

#include "platform/engine/object.h"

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

    // Writes the first-run values unless the creation mark is set.
    static void CreateDataBase();

    static int32_t GetStar();
    static void SetStar(int32_t val);
    static int32_t GetLang();
    static void SetLang(int32_t val);
    // CLASSIC progress of the current language.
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

    void OnEnable() override { CreateDataBase(); }
};

}  // namespace tilemoor
