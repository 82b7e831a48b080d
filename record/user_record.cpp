#include "record/user_record.h"

#include "data/constant.h"
#include "platform/engine/prefs.h"

namespace tilemoor {

using engine::Prefs;

void UserRecord::CreateDataBase() {
    if (Prefs::GetInt(DB_NAME) != 0) return;
    Prefs::SetInt(DB_NAME, 1);
    Prefs::SetInt(MUSIC, 0);
    Prefs::SetInt(VIBRATE, 0);
    Prefs::SetInt(STAR, 5);
    Prefs::SetInt(WORD_COUNT_ENGLISH, 0);
    Prefs::SetInt(WORD_COUNT_HINDI, 0);
    Prefs::SetInt(LANG, 0);
    Prefs::SetInt(TUTO, 0);
    Prefs::SetInt(L_SEL, 0);
    Prefs::SetInt(BEST, 0);
    Prefs::SetInt(BG, 0);
}

int32_t UserRecord::GetStar() { return Prefs::GetInt(STAR); }
void UserRecord::SetStar(int32_t val) { Prefs::SetInt(STAR, val); }
int32_t UserRecord::GetLang() { return Prefs::GetInt(LANG); }
void UserRecord::SetLang(int32_t val) { Prefs::SetInt(LANG, val); }

int32_t UserRecord::GetWordCount() {
    return Prefs::GetInt(GetLang() != 0 ? WORD_COUNT_ENGLISH : WORD_COUNT_HINDI);
}

void UserRecord::SetWordCount(int32_t lvl) {
    if (Constant::cMode == Constant::TIME) return;
    Prefs::SetInt(GetLang() != 0 ? WORD_COUNT_ENGLISH : WORD_COUNT_HINDI, lvl);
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
