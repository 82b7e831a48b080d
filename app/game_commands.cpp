/*
 * Adds script commands that play the running word game, set and check its shared values, and
 * inspect what the player would see. Both spell and solve end in Spell, which taps buttons through
 * the runner instead of calling the game's logic. The set and expect constant commands share one
 * table, which maps a field's name to a getter and a setter that work on text. A wrong value or
 * state throws ScriptError, and a failed check throws ExpectFailed.
 */
#include "app/game_commands.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

#include "data/constant.h"
#include "platform/net/config_document.h"
#include "platform/sdl/front_end.h"
#include "puzzle/typed_units.h"
#include "puzzle/word_game_manager.h"
#include "services/ads.h"

namespace tilemoor {

namespace {

using Args = ScriptRunner::Args;

// Upper bound for CRT_COUNT. It is a size, not a last index: if the longest list had 12 words, 12
// would be accepted as well as 0 to 11.
constexpr int32_t kLongestList = static_cast<int32_t>(
    std::max({Constant::WORDS_HINDI.size(), Constant::WORDS_ENGLISH.size(),
              Constant::WORDS_HINDI_HARD.size(), Constant::WORDS_ENGLISH_HARD.size()}));

// Turns a missing game into a script error, so that spell and solve report it instead of
// dereferencing null.
WordGameManager& Game() {
    if (!WordGameManager::instance) throw ScriptError("no game is running");
    return *WordGameManager::instance;
}

// Taps, for each unit in turn, the first pressable letter button that shows it.
void Spell(ScriptRunner& runner, const Args& units) {
    // The game and its buttons are looked up again for each unit, because the tap before may have
    // changed what is pressable. A unit that occurs twice is searched for twice, and the second
    // search moves on to another button only if the first can no longer be pressed. When a later
    // unit has no button, the earlier taps stand.
    for (const std::string& unit : units) {
        WordGameManager& game = Game();
        engine::Button* target = nullptr;
        for (int i = 0; i < 4 && !target; ++i) {
            engine::Button* b = game.buttonAns[i];
            if (b->interactable && b->gameObject().activeInHierarchy() &&
                game.textAns[i]->text == unit)
                target = b;
        }
        if (!target) throw ScriptError("no pressable letter button shows \"" + unit + "\"");
        runner.TapObject(target->gameObject());
    }
}

// Access to one value as text; set throws when it cannot take the word.
struct Field {
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

// An integer field that takes only the values the game can hold in it, from `least` to `most`.
Field IntField(const char* name, int32_t& value, int32_t least, int32_t most) {
    // Both lambdas refer to the caller's variable, so get shows changes made by the game as well
    // as by scripts, and the variable must outlive the Field. The assignment comes after the range
    // check, so a refused word leaves the old value: with a least of -1, -1 is stored and -2
    // throws.
    return {[&value] { return std::to_string(value); },
            [name, &value, least, most](const std::string& w) {
                int32_t v = ScriptRunner::ToInt(w);
                if (v < least || v > most)
                    throw ScriptError(std::string(name) + " is an integer from " +
                                      std::to_string(least) + " to " + std::to_string(most) +
                                      ", not " + w);
                value = v;
            }};
}

Field BoolField(bool& value) {
    return {[&value] { return std::string(value ? "true" : "false"); },
            [&value](const std::string& w) { value = ScriptRunner::ToBool(w); }};
}

const std::map<std::string, Field>& Fields() {
    // Built on the first call and kept until the program ends, which keeps the references handed
    // out by FieldNamed valid.
    static const std::map<std::string, Field> fields = {
        {"cMode",
         {[] { return std::string(Constant::cMode == Constant::TIME ? "TIME" : "CLASSIC"); },
          [](const std::string& w) {
              // This check has to come first, since the next line would take any word other than
              // TIME as CLASSIC.
              if (w != "CLASSIC" && w != "TIME") throw ScriptError("cMode is CLASSIC or TIME");
              Constant::cMode = w == "TIME" ? Constant::TIME : Constant::CLASSIC;
          }}},
        // A position in a word list, -1 before one is chosen, up to the end of the longest.
        {"CRT_COUNT", IntField("CRT_COUNT", Constant::CRT_COUNT, -1, kLongestList)},
        // Counts of words and prices in stars: never negative.
        {"REWARD_DELAY", IntField("REWARD_DELAY", Constant::REWARD_DELAY, 0, INT32_MAX)},
        {"CHAL_COST", IntField("CHAL_COST", Constant::CHAL_COST, 0, INT32_MAX)},
        {"SHUFFLE_RATE", IntField("SHUFFLE_RATE", Constant::SHUFFLE_RATE, 0, INT32_MAX)},
        // What remote tuning settled: the values a tuning document may carry.
        {"REMOTE_REWARD_DELAY",
         IntField("REMOTE_REWARD_DELAY", Constant::REMOTE_REWARD_DELAY, 0, net::kMaxSettingValue)},
        {"REMOTE_CHAL_COST",
         IntField("REMOTE_CHAL_COST", Constant::REMOTE_CHAL_COST, 0, net::kMaxSettingValue)},
        {"BACK_KEY", BoolField(Constant::BACK_KEY)},
        {"CONFIG", BoolField(Constant::CONFIG)},
        {"SHOW_MEANINGS", BoolField(Constant::SHOW_MEANINGS)},
    };
    return fields;
}

const Field& FieldNamed(const std::string& name) {
    auto it = Fields().find(name);
    if (it == Fields().end()) throw ScriptError("no Constant field '" + name + "'");
    return it->second;
}

}  // namespace

void AddGameCommands(ScriptRunner& runner, const std::string& assetDir) {
    runner.AddCommand("spell", [&runner](const Args& a) {
        if (a.empty()) throw ScriptError("usage: spell UNIT ...");
        Spell(runner, a);
    });
    runner.AddCommand("solve", [&runner](const Args& a) {
        ScriptRunner::Arity(a, 0, "solve");
        WordGameManager& game = Game();
        // A game can exist with no word in play, so this is checked separately, before its units
        // are read.
        if (!WordGameManager::WordInPlay()) throw ScriptError("no word is in play");
        Spell(runner, game.UnitsInPlay());
    });
    // The text as a keyboard gives it: one code point a frame, each frame run after it arrives.
    runner.AddCommand("type", [&runner](const Args& a) {
        ScriptRunner::Arity(a, 1, "type TEXT");
        if (a[0].empty()) throw ScriptError("type needs some text");
        // A visible character may take several steps: "कि" is two code points, a letter and a
        // vowel sign, so it makes two TypeText calls and runs two frames.
        for (const std::string& piece : TypedUnits::CodePoints(a[0])) {
            runner.world().TypeText(piece);
            runner.RunFrames(1);
        }
    });
    runner.AddCommand("set", [](const Args& a) {
        ScriptRunner::Arity(a, 2, "set FIELD VALUE");
        FieldNamed(a[0]).set(a[1]);
    });
    runner.AddCommand("expect constant", [](const Args& a) {
        ScriptRunner::Arity(a, 2, "expect constant FIELD VALUE");
        std::string got = FieldNamed(a[0]).get();
        // Compares text, not numbers: a field holding 5 matches "5" but not "05", and a bool
        // matches only "true" or "false".
        if (got != a[1]) throw ExpectFailed(a[1], got);
    });
    // The asset folder is copied into the handler, because the parameter is a reference that may
    // be gone when the command runs.
    runner.AddCommand("screenshot", [&runner, assetDir](const Args& a) {
        ScriptRunner::Arity(a, 1, "screenshot FILE.png");
        if (!frontend::RenderToPng(runner.world(), assetDir, ScriptRunner::kPictureWidth,
                                   ScriptRunner::kPictureHeight, a[0]))
            throw ScriptError("cannot write the screenshot '" + a[0] + "'");
    });
    runner.AddCommand("expect clipboard", [&runner](const Args& a) {
        ScriptRunner::Arity(a, 1, "expect clipboard \"TEXT\"");
        const std::string& got = runner.app().clipboard();
        // The quotes are added only to the failure message, where they make an empty text or an
        // outer space visible.
        if (got != a[0]) throw ExpectFailed("\"" + a[0] + "\"", "\"" + got + "\"");
    });
    runner.AddCommand("expect toast", [](const Args& a) {
        ScriptRunner::Arity(a, 1, "expect toast \"TEXT\"");
        if (Ads::LastToast() != a[0])
            throw ExpectFailed("\"" + a[0] + "\"", "\"" + Ads::LastToast() + "\"");
    });
}

}  // namespace tilemoor
