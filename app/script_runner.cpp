/*
 * Executes a text script against a game world. Each line is split into words, the first word
 * selects a function from a name-to-function map, and that function acts on the world or compares
 * its state with the script's words. Expectations live in the same map under keys that begin with
 * "expect ", and are reached by a second lookup. Failures travel as exceptions: the helpers and
 * commands throw, and only the main loop catches them, prints the line number and picks the exit
 * code. Commands that need time to pass go through one frame loop, which also serves the scripted
 * remote configuration and the stop check.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <variant>

#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/random.h"
#include "platform/engine/widgets.h"
#include "platform/net/config_document.h"
#include "platform/os/log_sinks.h"
#include "platform/sdl/canvas_view.h"

namespace tilemoor {

using engine::GameObject;

namespace {

// A stop signal seen between lines or frames; not a std::exception, so no command's own handler
// takes it for a failure of its own.
struct Stopped {
    // The nonzero number the stop check returned; Run adds it to 128 for the exit code.
    int signal;
};

// The precision counts significant digits, not decimals: 0.12345678 prints as 0.123457 and 10000
// as 10000. It serves messages only; comparisons use the unrounded values.
std::string Fmt(double v) {
    std::ostringstream s;
    s << std::setprecision(6) << v;
    return s.str();
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// The longest drag, in canvas units along each axis: several times across the 1080 x 1920
// canvas, and far inside what a float and the renderer's pixel arithmetic hold.
constexpr double kLongestDrag = 10000;

// One axis of a drag distance; an ERROR beyond kLongestDrag.
float DragDistance(const std::string& word) {
    // ToNumber has already refused infinities and NaN, so the comparison below is meaningful for
    // whatever arrives. The limit is tested on the double, before the narrowing to float.
    double d = ScriptRunner::ToNumber(word);
    if (std::abs(d) > kLongestDrag)
        throw ScriptError("a drag distance is at most " + Fmt(kLongestDrag) + " canvas units");
    return static_cast<float>(d);
}

// The extra 1e-9 admits a difference that equals the tolerance on paper but lands just above it in
// binary: 0.51 - 0.5 comes out slightly more than 0.01 and still passes at tolerance 0.01.
bool Near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance + 1e-9; }

// The label an object shows: its own text, else the first text among its descendants.
engine::Text* LabelOf(const GameObject& o) {
    // Depth first: a child's whole subtree is searched before the next sibling. Whether an object
    // is active plays no part, so the text of a hidden object is found too.
    if (auto* t = o.GetComponent<engine::Text>()) return t;
    for (auto& child : o.children())
        if (auto* t = LabelOf(*child)) return t;
    return nullptr;
}

nlohmann::json ColorJson(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

nlohmann::json ValueJson(const engine::Description::Value& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            // The choice is made at compile time for each type the value can hold, so the plain
            // conversion in the other branch is not instantiated for a Color, which goes out as an
            // array of four numbers.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, engine::Color>)
                return ColorJson(v);
            else
                return v;
        },
        value);
}

// The object's rectangle as drawn on the screenshot's picture: left, top, width, height in its
// pixels (to the hundredth), so a test or a bug report can find the object on a screenshot.
nlohmann::json PictureRect(const GameObject& o) {
    // Built once and kept, since it depends on nothing but the two picture constants.
    static const frontend::CanvasView view =
        frontend::CanvasView::Fit(ScriptRunner::kPictureWidth, ScriptRunner::kPictureHeight);
    const engine::Rect r = o.CanvasRect();
    // The rectangle's y is its lower edge, so the top-left corner is at y + h. The corner goes
    // through the full mapping to the picture, while width and height below are lengths and take
    // the scale alone.
    const engine::Vec2 topLeft = view.ToDevice({r.x, r.y + r.h});
    // Widened to double before rounding so that the JSON shows a short decimal: 12.3456 becomes
    // 1234.56, then 1235, then 12.35.
    auto hundredths = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
    return {hundredths(topLeft.x), hundredths(topLeft.y), hundredths(r.w * view.scale),
            hundredths(r.h * view.scale)};
}

nlohmann::json DumpObject(const GameObject& o) {
    nlohmann::json j;
    j["name"] = o.name;
    if (!o.aliases.empty()) j["aliases"] = o.aliases;
    j["active"] = o.activeInHierarchy();
    j["position"] = {o.localPosition.x, o.localPosition.y, o.localPosition.z};
    j["scale"] = {o.localScale.x, o.localScale.y, o.localScale.z};
    j["rotation"] = o.localRotationZ;
    j["size"] = {o.size.x, o.size.y};
    j["rect"] = PictureRect(o);
    engine::Description description;
    // The components add to one shared description, which is then written as one JSON object per
    // section, beside the fixed keys above. A section therefore needs a name that differs from
    // those keys and from "children", or one would replace the other.
    for (auto& c : o.components()) c->Describe(description);
    for (auto& [section, fields] : description.sections()) {
        nlohmann::json& part = j[section] = nlohmann::json::object();
        for (auto& [name, value] : fields) part[name] = ValueJson(value);
    }
    // An object without children gets no "children" key at all, just as "aliases" is left out when
    // empty, so a reader of the dump must treat a missing key as an empty list.
    if (!o.children().empty()) {
        j["children"] = nlohmann::json::array();
        for (auto& child : o.children()) j["children"].push_back(DumpObject(*child));
    }
    return j;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::World& world, headless::HeadlessAppServices& app)
    : world_(world), app_(app) {
    // Lines are collected from construction on, so `expect log` cannot see anything logged
    // earlier. They are stored in formatted form, and that is the text the log expectations
    // search.
    logSink_ =
        engine::Log::AddSink([this](double t, engine::LogLevel level, std::string_view text) {
            logLines_.push_back(os::FormatLogLine(t, level, text));
        });
    RegisterBuiltins();
}

// The sink holds a pointer to this runner. Removing it here, before the members are destroyed,
// keeps later log calls from appending to a vector that is gone.
ScriptRunner::~ScriptRunner() { engine::Log::RemoveSink(logSink_); }

void ScriptRunner::AddCommand(const std::string& name, Command command) {
    // A name of the form "expect WORD" makes an expectation: Expect finds it by that key, and Run
    // refuses it as a command of its own.
    commands_[name] = std::move(command);
}

ScriptRunner::Args ScriptRunner::Tokenize(const std::string& line) {
    Args words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (quoted) {
            // A backslash is special only inside quotes and only before a quote or another
            // backslash; elsewhere it stays in the word. So "a\"b" gives a"b, while "a\n" keeps
            // its backslash and its n.
            if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (ch == '"') {
                quoted = false;
            } else {
                word += ch;
            }
        } else if (ch == '"') {
            // Marking the word as begun lets "" yield an empty word. A quote may also open in the
            // middle of a word: ab"c d" is the single word abc d.
            quoted = inWord = true;
        } else if (ch == '#') {
            // This holds even in the middle of a word: A#b ends the line with the word A, which is
            // added after the loop.
            break;
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it must be cleared before the next
            // word is collected.
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (quoted) throw ScriptError("unclosed quote");
    if (inWord) words.push_back(std::move(word));
    return words;
}

int ScriptRunner::ToInt(const std::string& w) {
    size_t used = 0;
    long long v = 0;
    try {
        // stoll stops at the first character it cannot use and reports how many it took. For "12x"
        // it returns 12 with used = 2, and the length test below refuses the word because 2 is not
        // 3.
        v = std::stoll(w, &used);
    } catch (const std::exception&) {
        // Zero can match only the length of an empty word, which is tested separately, so each
        // conversion failure ends in the same ScriptError.
        used = 0;
    }
    // Parsing in 64 bits makes the range test possible: 2147483648 parses without trouble and is
    // refused here instead of wrapping in the cast.
    if (used != w.size() || w.empty() || v < INT32_MIN || v > INT32_MAX)
        throw ScriptError("'" + w + "' is not an integer");
    return static_cast<int>(v);
}

double ScriptRunner::ToNumber(const std::string& w) {
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(w, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod also accepts words such as "inf" and "nan"; the finite test turns them away, so callers
    // can compare and scale the result without checking again.
    if (used != w.size() || w.empty() || !std::isfinite(v))
        throw ScriptError("'" + w + "' is not a number");
    return v;
}

bool ScriptRunner::ToBool(const std::string& w) {
    if (w == "true") return true;
    if (w == "false") return false;
    throw ScriptError("'" + w + "' is not true or false");
}

void ScriptRunner::Arity(const Args& args, size_t n, const char* usage) {
    if (args.size() != n) throw ScriptError(std::string("usage: ") + usage);
}

void ScriptRunner::RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
        // The scripted configuration gets its turn before the world steps, in each frame, so a
        // programmed answer makes progress only while frames run.
        remoteConfig_.BeforeFrame(world_);
        world_.Step(headless::kFrameSeconds);
        // An empty std::function throws when called, hence the test first. Asking after each frame
        // lets a stop end a long `wait` midway; the exception passes through the running command
        // up to Run.
        if (int signal = stopCheck_ ? stopCheck_() : 0) throw Stopped{signal};
    }
}

GameObject& ScriptRunner::Object(const std::string& path) const {
    // An ambiguous name is an error rather than a silent pick of the first match, so a script does
    // not start acting on another object when the scene gains a second one of that name.
    auto found = world_.FindAll(path);
    if (found.empty()) throw ScriptError("no object named '" + path + "'");
    if (found.size() > 1)
        throw ScriptError(std::to_string(found.size()) + " objects are named '" + path +
                          "'; name an ancestor too (A/B)");
    return *found.front();
}

GameObject& ScriptRunner::ActiveObject(const std::string& path) const {
    GameObject& o = Object(path);
    if (!o.activeInHierarchy()) throw ScriptError("'" + path + "' is not active");
    return o;
}

void ScriptRunner::TapObject(GameObject& object) {
    // The world receives only a point, the centre of the object's rectangle, not the object
    // itself. Nothing here requires the object to be active; the `tap` command checks that through
    // ActiveObject before calling.
    world_.Tap(object.CanvasRect().Center());
    RunFrames(1);
}

// Called from the constructor, so these entries are in place before other layers can add theirs,
// and an AddCommand with the same name replaces one of them. Each function checks its word count
// first, because the code after it indexes the arguments directly.
void ScriptRunner::RegisterBuiltins() {
    AddCommand("pref", [](const Args& a) {
        Arity(a, 2, "pref KEY VALUE");
        engine::Prefs::SetInt(a[0], ToInt(a[1]));
    });
    AddCommand("seed", [](const Args& a) {
        Arity(a, 1, "seed N");
        // A negative seed is allowed and wraps to a large unsigned value: -1 becomes
        // 18446744073709551615.
        engine::Random::Seed(static_cast<uint64_t>(ToInt(a[0])));
    });
    AddCommand("load", [this](const Args& a) {
        Arity(a, 1, "load SCENE");
        // No frame is run here, unlike after `tap` or `key`; a script that wants one adds a
        // `frames` line.
        world_.LoadScene(a[0]);
    });
    AddCommand("wait", [this](const Args& a) {
        Arity(a, 1, "wait SECONDS");
        double s = ToNumber(a[0]);
        if (s < 0) throw ScriptError("a wait cannot be negative");
        // Compared as a double, before rounding, so that a huge number of seconds is refused
        // rather than overflowing the conversion to int. The limit is 5184000 frames, which the
        // message gives as 86400 seconds.
        if (s * 60 > kMaxFrames)
            throw ScriptError("a wait is at most " + std::to_string(kMaxFrames / 60) + " seconds");
        // Rounded to the nearest frame: 0.5 seconds is 30 frames, 0.01 is 0.6 and becomes 1, and
        // 0.005 is 0.3 and runs none.
        RunFrames(static_cast<int>(std::lround(s * 60)));
    });
    AddCommand("frames", [this](const Args& a) {
        Arity(a, 1, "frames N");
        int n = ToInt(a[0]);
        // RunFrames would quietly do nothing for a negative count, so it is reported here.
        if (n < 0) throw ScriptError("a frame count cannot be negative");
        if (n > kMaxFrames)
            throw ScriptError("a frame count is at most " + std::to_string(kMaxFrames));
        RunFrames(n);
    });
    AddCommand("tap", [this](const Args& a) {
        Arity(a, 1, "tap NAME");
        TapObject(ActiveObject(a[0]));
    });
    AddCommand("drag", [this](const Args& a) {
        Arity(a, 3, "drag NAME DX DY");
        // A press at the centre, moved in four even steps, then released: one frame each.
        engine::Vec2 from = ActiveObject(a[0]).CanvasRect().Center();
        // Both distances are parsed before the press, so a bad number cannot leave the pointer
        // down. The start point is also fixed by now: the path does not follow the object if it
        // moves during the drag.
        engine::Vec2 by{DragDistance(a[1]), DragDistance(a[2])};
        world_.PointerDown(from);
        RunFrames(1);
        constexpr int kSteps = 4;
        for (int i = 1; i <= kSteps; ++i) {
            // The cast makes this a float division; in integers i / 4 would stay 0 until the last
            // step. For DX 100 the offsets are 25, 50, 75 and 100, so the last move already lies
            // on the release point.
            world_.PointerMove(from + by * (static_cast<float>(i) / kSteps));
            RunFrames(1);
        }
        world_.PointerUp(from + by);
        RunFrames(1);
    });
    AddCommand("key", [this](const Args& a) {
        static const std::map<std::string, engine::FocusMove> kFocusKeys = {
            {"tab", engine::FocusMove::Next},    {"shift+tab", engine::FocusMove::Previous},
            {"left", engine::FocusMove::Left},   {"right", engine::FocusMove::Right},
            {"up", engine::FocusMove::Up},       {"down", engine::FocusMove::Down},
            {"enter", engine::FocusMove::Press}, {"space", engine::FocusMove::Press}};
        // This text and the map above list the same words, with "back" handled apart because it is
        // not a focus move. A new key has to be added to both.
        constexpr const char* kUsage = "key back|tab|shift+tab|left|right|up|down|enter|space";
        Arity(a, 1, kUsage);
        if (a[0] == "back") {
            world_.BackKey();
        } else if (auto it = kFocusKeys.find(a[0]); it != kFocusKeys.end()) {
            world_.FocusKey(it->second);
        } else {
            throw ScriptError(std::string("usage: ") + kUsage);
        }
        RunFrames(1);
    });
    AddCommand("hover", [this](const Args& a) {
        Arity(a, 1, "hover NAME");
        world_.PointerHover(ActiveObject(a[0]).CanvasRect().Center());
    });
    // Shared by the switches below, which capture it by value because their functions stay in the
    // map long after this local is gone.
    auto onOff = [](const Args& a, const char* usage) {
        Arity(a, 1, usage);
        if (a[0] != "on" && a[0] != "off") throw ScriptError(std::string("usage: ") + usage);
        return a[0] == "on";
    };
    AddCommand("net", [this, onOff](const Args& a) { app_.SetNetwork(onOff(a, "net on|off")); });
    AddCommand("remote", [this](const Args& a) { Remote(a); });
    AddCommand("focus",
               [this, onOff](const Args& a) { world_.SetFocused(onOff(a, "focus on|off")); });
    AddCommand("pause",
               [this, onOff](const Args& a) { world_.SetPaused(onOff(a, "pause on|off")); });
    // Run sets the output stream before it reads the first line, and commands are reached only
    // through Run, so the pointer is set by the time this executes.
    AddCommand("dump", [this](const Args& a) {
        Arity(a, 0, "dump");
        *out_ << Dump() << "\n";
    });
    AddCommand("expect", [this](const Args& a) { Expect(a); });
    RegisterExpectations();
    for (const char* later : {"spell", "solve", "ads", "set"})
        AddCommand(later, [later](const Args&) {
            throw ScriptError(std::string(later) + " is not available yet");
        });
}

// remote ORIGIN JSON after S | remote silent. A JSON word that is not an object stands for a
// malformed document.
void ScriptRunner::Remote(const Args& a) {
    static const char* usage = "remote remote|cached|default JSON after SECONDS, or remote silent";
    if (a.size() == 1 && a[0] == "silent") {
        remoteConfig_.Program(std::nullopt);
        return;
    }
    if (a.size() != 4 || a[2] != "after") throw ScriptError(std::string("usage: ") + usage);
    static const std::map<std::string, engine::ConfigOrigin> origins = {
        {"remote", engine::ConfigOrigin::Remote},
        {"cached", engine::ConfigOrigin::Cached},
        {"default", engine::ConfigOrigin::Default}};
    auto origin = origins.find(a[0]);
    if (origin == origins.end()) throw ScriptError(std::string("usage: ") + usage);
    double after = ToNumber(a[3]);
    if (after < 0) throw ScriptError("an answer cannot come before the fetch");
    // The JSON has to be quoted and escaped in the script: "{\"a\": 1}" arrives here as {"a": 1},
    // whereas a bare {"a":1} loses its quotes in Tokenize and arrives as {a:1}.
    net::ParsedConfig parsed = net::ParseConfigSettings(a[1]);
    headless::ScriptedRemoteConfig::Answer answer;
    answer.origin = origin->second;
    answer.afterSeconds = after;
    answer.problems = std::move(parsed.problems);
    // A document that fails to parse is not a script error: the answer carries the parse error
    // instead, so a script can play a service that sends bad data. Problems found in parsing are
    // passed on in both cases.
    if (parsed.document)
        answer.values = std::move(parsed.document->settings);
    else
        answer.malformed = parsed.error;
    remoteConfig_.Program(std::move(answer));
}

void ScriptRunner::Expect(const Args& a) {
    if (a.empty()) throw ScriptError("usage: expect WHAT ...");
    // For `expect text Title "Go"`, Run has removed "expect", so the key is "expect text" and the
    // function receives Title and Go. The counts given to Arity in expectations therefore leave
    // out both leading words.
    auto it = commands_.find("expect " + a[0]);
    if (it == commands_.end()) throw ScriptError("unknown expectation '" + a[0] + "'");
    it->second(Args(a.begin() + 1, a.end()));
}

// The expectations every run has, one row each; the fronts add theirs the same way.
void ScriptRunner::RegisterExpectations() {
    // Separates the two kinds of failure: a value that differs throws ExpectFailed and gives exit
    // code 1, while a missing object, label or button is a ScriptError and gives 2.
    auto check = [](bool ok, std::string expected, std::string got) {
        if (!ok) throw ExpectFailed(std::move(expected), std::move(got));
    };
    AddCommand("expect scene", [this, check](const Args& a) {
        Arity(a, 1, "expect scene NAME");
        check(world_.sceneName() == a[0], a[0], world_.sceneName());
    });
    AddCommand("expect text", [this, check](const Args& a) {
        Arity(a, 2, "expect text NAME \"TEXT\"");
        // The search includes descendants, so naming a button can reach the caption below it.
        // Object is used rather than ActiveObject, so hidden objects can be checked as well.
        engine::Text* label = LabelOf(Object(a[0]));
        if (!label) throw ScriptError("'" + a[0] + "' has no label");
        check(label->text == a[1], Quote(a[1]), Quote(label->text));
    });
    AddCommand("expect active", [this, check](const Args& a) {
        Arity(a, 2, "expect active NAME true|false");
        bool want = ToBool(a[1]);
        bool got = Object(a[0]).activeInHierarchy();
        check(got == want, a[1], got ? "true" : "false");
    });
    AddCommand("expect focus", [this, check](const Args& a) {
        Arity(a, 1, "expect focus NAME|none");
        engine::Button* focused = world_.FocusedButton();
        // Stays null for "none", so the comparison below holds exactly when nothing has the focus.
        // Otherwise the buttons themselves are compared, not their names, and an equally named one
        // elsewhere does not pass.
        engine::Button* want = nullptr;
        if (a[0] != "none") {
            want = Object(a[0]).GetComponent<engine::Button>();
            if (!want) throw ScriptError("'" + a[0] + "' is not a button");
        }
        check(focused == want, a[0], focused ? focused->gameObject().name : "none");
    });
    AddCommand("expect interactable", [this, check](const Args& a) {
        Arity(a, 2, "expect interactable NAME true|false");
        auto* button = Object(a[0]).GetComponent<engine::Button>();
        if (!button) throw ScriptError("'" + a[0] + "' is not a button");
        bool want = ToBool(a[1]);
        check(button->interactable == want, a[1], button->interactable ? "true" : "false");
    });
    AddCommand("expect pref", [check](const Args& a) {
        Arity(a, 2, "expect pref KEY VALUE");
        int want = ToInt(a[1]);
        int got = engine::Prefs::GetInt(a[0]);
        check(got == want, a[1], std::to_string(got));
    });
    AddCommand("expect color", [this, check](const Args& a) {
        Arity(a, 5, "expect color NAME R G B A");
        GameObject& o = Object(a[0]);
        engine::Color c;
        // The order matters: the object's own text, then its own image, then a text further down.
        // For a button with an image this compares the image's color; to check its caption, the
        // script must name the caption object.
        if (auto* t = o.GetComponent<engine::Text>())
            c = t->color;
        else if (auto* i = o.GetComponent<engine::Image>())
            c = i->color;
        else if (auto* label = LabelOf(o))
            c = label->color;
        else
            throw ScriptError("'" + a[0] + "' has no label or image");
        double want[4] = {ToNumber(a[1]), ToNumber(a[2]), ToNumber(a[3]), ToNumber(a[4])};
        double got[4] = {c.r, c.g, c.b, c.a};
        bool ok = true;
        for (int i = 0; i < 4; ++i) ok = ok && Near(got[i], want[i], 0.01);
        check(ok, a[1] + " " + a[2] + " " + a[3] + " " + a[4],
              Fmt(c.r) + " " + Fmt(c.g) + " " + Fmt(c.b) + " " + Fmt(c.a));
    });
    AddCommand("expect scale", [this, check](const Args& a) {
        Arity(a, 4, "expect scale NAME X Y Z");
        auto s = Object(a[0]).localScale;
        bool ok = Near(s.x, ToNumber(a[1]), 0.01) && Near(s.y, ToNumber(a[2]), 0.01) &&
                  Near(s.z, ToNumber(a[3]), 0.01);
        check(ok, a[1] + " " + a[2] + " " + a[3], Fmt(s.x) + " " + Fmt(s.y) + " " + Fmt(s.z));
    });
    AddCommand("expect position", [this, check](const Args& a) {
        Arity(a, 3, "expect position NAME X Y");
        auto p = Object(a[0]).localPosition;
        // The position is the local one, with half a unit of tolerance on each axis; z is not
        // compared.
        bool ok = Near(p.x, ToNumber(a[1]), 0.5) && Near(p.y, ToNumber(a[2]), 0.5);
        check(ok, a[1] + " " + a[2], Fmt(p.x) + " " + Fmt(p.y));
    });
    AddCommand("expect rotation", [this, check](const Args& a) {
        Arity(a, 2, "expect rotation NAME DEG");
        double got = Object(a[0]).localRotationZ;
        // Angles are compared around the circle. A rotation of 359.8 against 0 differs by 359.8,
        // and 360 - 359.8 leaves 0.2, which passes; -90 against 270 differs by 360, which fmod
        // reduces to 0.
        double diff = std::fmod(std::abs(got - ToNumber(a[1])), 360.0);
        check(std::min(diff, 360 - diff) <= 0.5, a[1], Fmt(got));
    });
    AddCommand("expect slider", [this, check](const Args& a) {
        Arity(a, 2, "expect slider NAME V");
        auto* slider = Object(a[0]).GetComponent<engine::Slider>();
        if (!slider) throw ScriptError("'" + a[0] + "' is not a slider");
        check(Near(slider->value(), ToNumber(a[1]), 0.01), a[1], Fmt(slider->value()));
    });
    // The first log line of the run that holds the text, or none.
    auto logLine = [this](const Args& a) {
        Arity(a, 1, "expect log|nolog \"TEXT\"");
        for (auto& line : logLines_)
            if (line.find(a[0]) != std::string::npos) return line;
        // Both log expectations read an empty string as no match.
        return std::string();
    };
    AddCommand("expect log", [logLine, check](const Args& a) {
        check(!logLine(a).empty(), "a log line containing " + Quote(a[0]), "none");
    });
    AddCommand("expect nolog", [logLine, check](const Args& a) {
        // Only lines logged so far are searched, so to cover a whole run this expectation belongs
        // at the end of the script.
        std::string hit = logLine(a);
        check(hit.empty(), "no log line containing " + Quote(a[0]), Quote(hit));
    });
}

// Keys come out in alphabetical order, because nlohmann::json sorts the keys of an object, while
// the root objects and children keep the world's order.
std::string ScriptRunner::Dump() const {
    nlohmann::json j;
    j["scene"] = world_.sceneName();
    j["time"] = world_.time();
    j["objects"] = nlohmann::json::array();
    for (auto& root : world_.roots()) j["objects"].push_back(DumpObject(*root));
    return j.dump(2);
}

int ScriptRunner::Run(std::istream& script, std::ostream& out, std::ostream& err) {
    out_ = &out;
    std::string line;
    int number = 0;
    int code = 0;  // of the first bad line, when the run keeps going after it
    while (std::getline(script, line)) {
        ++number;
        // Drops the carriage return of a CRLF file, so that it does not end up inside the line
        // echoed by a FAIL message.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int bad = 0;
        try {
            // Asked before the line is split, so a stop is noticed on blank and comment lines too.
            if (int signal = stopCheck_ ? stopCheck_() : 0) throw Stopped{signal};
            Args words = Tokenize(line);
            if (words.empty()) continue;
            auto it = commands_.find(words[0]);
            // Tokenize can produce a word with a space in it from quotes, so "expect text" in
            // quotes would match a key in the map; the prefix test keeps expectations behind the
            // `expect` command.
            if (it == commands_.end() || words[0].starts_with("expect "))
                throw ScriptError("unknown command '" + words[0] + "'");
            it->second(Args(words.begin() + 1, words.end()));
        } catch (const ExpectFailed& f) {
            err << "FAIL line " << number << ": " << line << ": expected " << f.expected << ", got "
                << f.got << "\n";
            bad = 1;
        } catch (const ScriptError& e) {
            err << "ERROR line " << number << ": " << e.what() << "\n";
            bad = 2;
        } catch (const Stopped& s) {
            err << "STOPPED line " << number << ": by signal " << s.signal << "\n";
            // Returns at once, even when the run keeps going after bad lines, and takes precedence
            // over a code noted earlier. Signal 2 gives 130.
            return 128 + s.signal;
        }
        if (bad == 0) continue;
        if (!keepGoing_) return bad;
        // Only the first bad line sets the code: an ERROR followed by a FAIL still returns 2.
        if (code == 0) code = bad;
    }
    return code;
}

}  // namespace tilemoor
