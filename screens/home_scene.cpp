// The home screen "Home": the star and hint counts, the game's name in tiles, the Play and
// Challenge buttons, six menu buttons (music, language, theme, rating, share, credits) and the
// popups behind the one shared blur layer: quit question, language, watch-ad offer, credits,
// themes and the waiting popup of a video. Each part of the screen has its own builder.

#include <array>
#include <functional>
#include <string>

#include "data/constant.h"
#include "platform/engine/world.h"
#include "screens/bg_manager.h"
#include "screens/home_event.h"
#include "screens/language.h"
#include "screens/popup_loading.h"
#include "screens/scenes.h"
#include "screens/theme_list.h"
#include "screens/ui.h"

namespace tilemoor {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// Rows of the home caption table that the screen shows, by where they are shown.
enum Row : size_t {
    kExitQuestion = 0,
    kLanguageTitle = 10,
    kMusic = 11,
    kLanguage = 12,
    kRate = 13,
    kShare = 14,
    kCredits = 15,
    kChallenge = 16,
    kNotEnoughStars = 17,
    kWatchAndPlay = 18,
    kWatch = 19,
    kTheme = 20,
    kThemeTitle = 21,
};

constexpr Color kCard{1, 0.98f, 0.95f, 0.9f};
constexpr Color kViolet{0.49f, 0.41f, 0.72f, 1};
constexpr Color kGold{0.96f, 0.65f, 0.14f, 1};

struct HomeBuild {
    HomeEvent& screen;
    std::array<engine::Text*, 22> captions{};
    // A caption label that shows row `row` of the home table in the stored language.
    engine::Text& Caption(GameObject& parent, Row row, const std::string& name, Vec2 pos, Vec2 size,
                          float fontSize, Color color = ui::kInk) {
        auto& label =
            ui::Label(parent, name, Constant::HOME_ENGLISH[row], pos, size, fontSize, color);
        captions[row] = &label;
        return label;
    }
};

// A pill of `size` in one colour that takes no presses of its own.
engine::Image& Pill(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, Color color) {
    return ui::Picture(parent, name, "art/btn_pill.svg", pos, size, color);
}

// A pill-shaped button in one colour, named after its handler.
GameObject& PillButton(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                       Color color, std::function<void()> onClick) {
    GameObject& button = ui::Node(parent, name, pos, size);
    auto& face = button.AddComponent<engine::Image>();
    face.sprite = "art/btn_pill.svg";
    face.color = color;
    ui::MakeButton(button, std::move(onClick));
    return button;
}

void BuildCounters(GameObject& canvas, HomeBuild& b) {
    GameObject& top = ui::Node(canvas, "TopBar", {0, 800}, {1080, 200});
    GameObject& stars = ui::Node(top, "StarPanel", {-300, 0}, {320, 124});
    Pill(stars, "Face", {0, 0}, {320, 124}, Color::White());
    ui::Picture(stars, "StarIcon", "art/star.svg", {-95, 4}, {100, 100});
    b.screen.textStar = &ui::Label(stars, "textStar", "000", {45, 0}, {190, 110}, 64);

    GameObject& hints = ui::Node(top, "HintPanel", {300, 0}, {320, 124});
    Pill(hints, "Face", {0, 0}, {320, 124}, Color::White());
    ui::Picture(hints, "HintIcon", "art/icon_hint.svg", {-95, 2}, {96, 96}, kGold);
    b.screen.textHint = &ui::Label(hints, "textHint", "∞", {45, 0}, {190, 110}, 72);
}

void BuildModeButtons(GameObject& canvas, HomeBuild& b) {
    HomeEvent& screen = b.screen;
    GameObject& modes = ui::Node(canvas, "Modes", {0, -10}, {1080, 460});

    GameObject& play = PillButton(modes, "BtnPlay0", {0, 110}, {600, 210}, ui::kTeal,
                                  [&screen] { screen.BtnPlay(0); });
    ui::Picture(play, "Icon", "art/icon_play.svg", {0, 4}, {150, 150});

    GameObject& challenge = PillButton(modes, "BtnPlay1", {0, -130}, {600, 170}, ui::kCoral,
                                       [&screen] { screen.BtnPlay(1); });
    ui::Picture(challenge, "Icon", "art/icon_timer.svg", {-212, 4}, {96, 96});
    b.Caption(challenge, kChallenge, "ChallengeCaption", {-35, 4}, {280, 100}, 50, Color::White());
    GameObject& price = ui::Node(challenge, "Price", {200, 4}, {170, 100});
    ui::Picture(price, "PriceStar", "art/star.svg", {-38, 0}, {68, 68});
    screen.textChalCost =
        &ui::Label(price, "textChalCost", "00", {30, 0}, {100, 90}, 56, Color::White());
}

// One menu entry: a round button over its caption, on a light card so both read on any theme.
GameObject& MenuButton(GameObject& menu, HomeBuild& b, const std::string& name,
                       const std::string& icon, Vec2 pos, Color face, Row caption,
                       std::function<void()> onClick) {
    GameObject& card = ui::Block(menu, name + "Card", pos, {300, 236}, kCard, 48).gameObject();
    card.GetComponent<engine::Image>()->raycastTarget = false;
    GameObject& button =
        ui::IconButton(card, name, icon, {0, 32}, 140, face, std::move(onClick)).gameObject();
    b.Caption(card, caption, name + "Caption", {0, -78}, {280, 64}, 40);
    return button;
}

void BuildMenu(GameObject& canvas, HomeBuild& b) {
    HomeEvent& screen = b.screen;
    GameObject& menu = ui::Node(canvas, "Menu", {0, -640}, {1080, 520});
    GameObject& music = MenuButton(menu, b, "BtnMusic", "art/icon_music.svg", {-330, 130}, kViolet,
                                   kMusic, [&screen] { screen.BtnMusic(); });
    screen.MusicOnOff =
        &ui::Picture(music, "MusicOnOff", "art/icon_music_off.svg", {0, 0}, {104, 104})
             .gameObject();
    MenuButton(menu, b, "BtnLanguageSelection", "art/icon_language.svg", {0, 130}, ui::kTeal,
               kLanguage, [&screen] { screen.BtnLanguageSelection(); });
    MenuButton(menu, b, "BtnBg", "art/icon_theme.svg", {330, 130}, ui::kCoral, kTheme,
               [&screen] { screen.BtnBg(); });
    MenuButton(menu, b, "BtnRate", "art/icon_rate.svg", {-330, -130}, kGold, kRate,
               [&screen] { screen.BtnRate(); });
    MenuButton(menu, b, "BtnShare", "art/icon_share.svg", {0, -130}, ui::kTeal, kShare,
               [&screen] { screen.BtnShare(); });
    MenuButton(menu, b, "BtnAbout", "art/icon_info.svg", {330, -130}, kViolet, kCredits,
               [&screen] { screen.BtnAbout(); });
}

// A popup panel, hidden and at scale 0 until it is opened; `face` is its card picture.
GameObject& HomePopup(GameObject& layer, const std::string& name, Vec2 size,
                      const std::string& face) {
    GameObject& popup = ui::Node(layer, name, {0, 40}, size);
    ui::Picture(popup, "Face", face, {0, 0}, size);
    popup.localScale = {0, 0, 0};
    popup.SetActive(false);
    return popup;
}

// The close button at the foot of a popup, placed by the popup's own height.
void CloseButton(GameObject& popup, const std::string& name, std::function<void()> onClick) {
    ui::IconButton(popup, name, "art/icon_close.svg", {0, -popup.size.y / 2 + 105}, 140, ui::kTeal,
                   std::move(onClick));
}

void BuildExitPopup(GameObject& layer, HomeBuild& b) {
    HomeEvent& screen = b.screen;
    GameObject& popup = HomePopup(layer, "PopupExit", {800, 700}, "art/panel.svg");
    ui::Label(popup, "ExitTitle", "Tilemoor", {0, 262}, {720, 110}, 64, Color::White());
    b.Caption(popup, kExitQuestion, "ExitQuestion", {0, 50}, {720, 160}, 46);
    ui::IconButton(popup, "BtnExitYes", "art/icon_check.svg", {-150, -165}, 150, ui::kCoral,
                   [&screen] { screen.BtnExitYes(); });
    ui::IconButton(popup, "BtnExitNo", "art/icon_close.svg", {150, -165}, 150, ui::kTeal,
                   [&screen] { screen.BtnExitNo(); });
    screen.PopupExit = &popup;
}

void BuildLanguagePopup(GameObject& layer, HomeBuild& b) {
    HomeEvent& screen = b.screen;
    GameObject& popup = HomePopup(layer, "LSelection", {800, 700}, "art/panel.svg");
    b.Caption(popup, kLanguageTitle, "LanguageTitle", {0, 262}, {720, 110}, 60, Color::White());
    // English first, as the languages' own names in their own scripts.
    struct Choice {
        int language;
        const char* name;
        float y;
        Color color;
    };
    for (const Choice& c :
         {Choice{1, "English", 80, ui::kTeal}, Choice{0, "हिन्दी", -80, ui::kCoral}}) {
        std::string suffix = std::to_string(c.language);
        int language = c.language;
        GameObject& button =
            PillButton(popup, "SelectLanguage" + suffix, {0, c.y}, {560, 140}, c.color,
                       [&screen, language] { screen.SelectLanguage(language); });
        ui::Label(button, "Name", c.name, {-30, 4}, {360, 110}, 60, Color::White(),
                  Constant::FONT_FILES[static_cast<size_t>(c.language)]);
        screen.buttonMark[static_cast<size_t>(c.language)] =
            &ui::Picture(button, "buttonMark" + suffix, "art/mark.svg", {205, 4}, {92, 92})
                 .gameObject();
    }
    CloseButton(popup, "BtnLSelectionCancel", [&screen] { screen.BtnLSelectionCancel(); });
    screen.LSelection = &popup;
}

void BuildWatchAdPopup(GameObject& layer, HomeBuild& b) {
    HomeEvent& screen = b.screen;
    GameObject& popup = HomePopup(layer, "WatchAd", {800, 700}, "art/panel.svg");
    b.Caption(popup, kWatch, "WatchTitle", {0, 262}, {720, 110}, 60, Color::White());
    ui::Picture(popup, "Star", "art/star.svg", {-250, 110}, {110, 110});
    b.Caption(popup, kNotEnoughStars, "WatchMessage", {50, 110}, {520, 120}, 50);
    GameObject& watch = PillButton(popup, "BtnWatchAd", {0, -45}, {620, 150}, ui::kCoral,
                                   [&screen] { screen.BtnWatchAd(); });
    ui::Picture(watch, "Icon", "art/icon_video.svg", {-225, 4}, {100, 100});
    b.Caption(watch, kWatchAndPlay, "WatchCaption", {45, 4}, {440, 110}, 46, Color::White());
    CloseButton(popup, "BtnWatchAdCancel", [&screen] { screen.BtnWatchAdCancel(); });
    screen.WatchAd = &popup;
}

void BuildCreditsPopup(GameObject& layer, HomeBuild& b) {
    HomeEvent& screen = b.screen;
    GameObject& popup = HomePopup(layer, "PopupCredit", {800, 1000}, "art/panel_tall.svg");
    ui::Picture(popup, "InfoIcon", "art/icon_info.svg", {0, 410}, {110, 110});
    // The credits are written in small type sizes; the label is drawn larger to match. The
    // address lines come from the settings: a long one is cut with an ellipsis, and what is
    // still wider than the panel wraps or shrinks the block to stay in it.
    auto& body = ui::Label(popup, "textCredit", "", {0, 0}, {420, 400}, 22);
    body.gameObject().localScale = {1.7f, 1.7f, 1};
    body.wrap = true;
    body.shrinkToFit = true;
    screen.textCredit = &body;
    CloseButton(popup, "BtnAboutCancel", [&screen] { screen.BtnAboutCancel(); });
    screen.PopupCredit = &popup;
}

void BuildThemePopup(GameObject& layer, HomeBuild& b) {
    HomeEvent& screen = b.screen;
    GameObject& popup = HomePopup(layer, "PopupBg", {800, 880}, "art/panel_theme.svg");
    b.Caption(popup, kThemeTitle, "ThemeTitle", {0, 352}, {720, 110}, 60, Color::White());
    BuildThemeList(popup, {0, 20});
    CloseButton(popup, "BtnBgCancel", [&screen] { screen.BtnBgCancel(); });
    screen.PopupBg = &popup;
}

}  // namespace

void BuildHomeScene(engine::World& world) {
    AddSceneEssentials(world);
    Language& language = world.Create("Language").AddComponent<Language>();
    GameObject& controllers = world.Create("Controllers");
    HomeBuild b{controllers.AddChild("HomeEvent").AddComponent<HomeEvent>()};
    b.screen.icon = "art/icon.svg";

    GameObject& canvas = CreateThemedCanvas(world);
    BuildCounters(canvas, b);
    ui::GameTitle(canvas);
    BuildModeButtons(canvas, b);
    BuildMenu(canvas, b);

    GameObject& popups = ui::Node(canvas, "Popups", {0, 0}, {0, 0});
    b.screen.PopupBlur = &ui::Block(popups, "PopupBlur", {0, 0},
                                    {engine::kCanvasWidth, engine::kCanvasHeight}, ui::kShade)
                              .gameObject();
    b.screen.PopupBlur->SetActive(false);
    BuildExitPopup(popups, b);
    BuildLanguagePopup(popups, b);
    BuildWatchAdPopup(popups, b);
    BuildCreditsPopup(popups, b);
    BuildThemePopup(popups, b);
    b.screen.PopupLoading = &BuildPopupLoading(popups);

    language.HomeText.assign(b.captions.begin(), b.captions.end());
}

}  // namespace tilemoor
