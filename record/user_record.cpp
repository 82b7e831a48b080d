/*
 * Turns record operations into reads and writes of integer preferences, keeping no copy in memory.
 * Word progress sits under one of two keys, picked from the stored language at each call, so a
 * language change switches counters at once. Constant::cMode must be set before progress is
 * written, because TIME mode leaves both counters alone.
 */
#include "record/user_record.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "data/constant.h"
#include "platform/engine/prefs.h"

namespace tilemoor {

using engine::Prefs;

std::vector<engine::PrefWrite> UserRecord::FirstRunValues() {
    return {{DB_NAME, 1},
            {MUSIC, 0},
            {VIBRATE, 0},
            {STAR, 5},
            {WORD_COUNT_ENGLISH, 0},
            {WORD_COUNT_HINDI, 0},
            {LANG, 0},
            {TUTO, 0},
            {L_SEL, 0},
            {BEST, 0},
            {BG, 0}};
}

void UserRecord::CreateDataBase() {
    // The mark is among the values written below, so later calls return here and leave the
    // player's stars and progress intact.
    if (Prefs::GetInt(DB_NAME) != 0) return;
    Prefs::SetInts(FirstRunValues());
}

int32_t UserRecord::Plus(int64_t a, int64_t b) {
    // Summed in 64 bits and narrowed after clamping: 2147483640 plus 100 gives 2147483647, not a
    // negative balance.
    int64_t sum = a + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t UserRecord::GetStar() { return Prefs::GetInt(STAR); }
void UserRecord::SetStar(int32_t val) { Prefs::SetInt(STAR, val); }
void UserRecord::AddStar(int64_t delta) { SetStar(Plus(GetStar(), delta)); }

void UserRecord::PaySolvedWord(int32_t stars) {
    std::vector<engine::PrefWrite> writes;
    // GetWordCount floors at 0, so a stored count of -3 is written back as 1.
    if (Constant::cMode != Constant::TIME)
        writes.push_back({WordCountKey(), Plus(GetWordCount(), 1)});
    writes.push_back({STAR, Plus(GetStar(), stars)});
    Prefs::SetInts(writes);
}

int32_t UserRecord::GetLang() { return Prefs::GetInt(LANG); }
void UserRecord::SetLang(int32_t val) { Prefs::SetInt(LANG, val); }

const char* UserRecord::WordCountKey() {
    // Language 0, the first-run value, selects the Hindi counter.
    return GetLang() != 0 ? WORD_COUNT_ENGLISH : WORD_COUNT_HINDI;
}

int32_t UserRecord::GetWordCount() { return std::max(0, Prefs::GetInt(WordCountKey())); }

void UserRecord::SetWordCount(int32_t lvl) {
    if (Constant::cMode == Constant::TIME) return;
    Prefs::SetInt(WordCountKey(), lvl);
}

int32_t UserRecord::GetTuto() { return Prefs::GetInt(TUTO); }
void UserRecord::SetTuto(int32_t val) { Prefs::SetInt(TUTO, val); }
int32_t UserRecord::GetLSelect() { return Prefs::GetInt(L_SEL); }
void UserRecord::SetLSelect(int32_t val) { Prefs::SetInt(L_SEL, val); }
int32_t UserRecord::GetBest() { return Prefs::GetInt(BEST); }

void UserRecord::SetBest(int32_t val) {
    if (GetBest() < val) Prefs::SetInt(BEST, val);
}

int32_t UserRecord::GetBg() { return Prefs::GetInt(BG); }
void UserRecord::SetBg(int32_t val) { Prefs::SetInt(BG, val); }
int32_t UserRecord::GetMusic() { return Prefs::GetInt(MUSIC); }
void UserRecord::SetMusic(int32_t vol) { Prefs::SetInt(MUSIC, vol); }

}  // namespace tilemoor
