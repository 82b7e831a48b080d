// The game screen "Main": the word slots, the meaning caption, the four letter buttons round their
// centre, the star balance, the hint and shuffle buttons, the challenge timer, the lesson hand and
// the three popups.

#include <array>

#include "data/constant.h"
#include "platform/engine/world.h"
#include "puzzle/word_game_manager.h"
#include "record/user_record.h"
#include "screens/bg_manager.h"
#include "screens/language.h"
#include "screens/main_event.h"
#include "screens/meaning_caption.h"
#include "screens/scenes.h"
#include "screens/sound.h"
#include "screens/tile_look.h"
#include "screens/ui.h"
#include "services/ads.h"
#include "services/analytics.h"

namespace tilemoor {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

void AddSceneEssentials(engine::World& world) {
    world.Create("UserRecord").AddComponent<UserRecord>();

    GameObject& soundObject = world.Create("Sound");
    auto& sound = soundObject.AddComponent<Sound>();
    auto& tap = soundObject.AddChild("audioBtnTap").AddComponent<engine::AudioSource>();
    tap.clip = "audio/tap.ogg";
    auto& music = soundObject.AddChild("audioBGM").AddComponent<engine::AudioSource>();
    music.clip = "audio/music.ogg";
    music.loop = true;
    music.volume = 0.45f;
    sound.audioBtnTap = &tap;
    sound.audioBGM = &music;

    world.Create("Ads").AddComponent<Ads>();
    world.Create("GATrack").AddComponent<GATrack>();
    world.Create("Fb").AddComponent<Fb>();
}

namespace {

constexpr float kSlotSize = 200;
constexpr float kButtonSize = 112;  // in the letter group's units
constexpr float kLetterScale = 1.75f;
// The lesson hand's frame: the hand positions of the lesson map onto the letter buttons of the
// same index (hand y 62 -> button y -125, hand y -184 -> button y 125), so the frame is the
// letter group's frame mirrored in Y and shifted.
constexpr float kHandFrameScaleY = -250.f / 246.f;
constexpr float kHandFrameY = -125.f - 62.f * kHandFrameScaleY;

// A popup with its dimming layer; both start hidden, the popup at scale 0. The caller adds the
// panel's face, so that something may be drawn behind it.
GameObject& PopupPanel(GameObject& layer, const std::string& name, GameObject*& shade) {
    shade = &ui::Block(layer, name == "Finish" ? "FinishBack" : "Blur", {0, 0},
                       {engine::kCanvasWidth, engine::kCanvasHeight}, ui::kShade)
                 .gameObject();
    shade->SetActive(false);
    GameObject& panel = ui::Node(layer, name, {0, 60}, {800, 700});
    panel.localScale = {0, 0, 0};
    panel.SetActive(false);
    return panel;
}

// The three ways out of a game that has ended.
void ExitButtons(GameObject& panel, MainEvent& screen) {
    ui::IconButton(panel, "BtnBack", "art/icon_home.svg", {-220, -220}, 150, ui::kCoral,
                   [&screen] { screen.BtnBack(); });
    ui::IconButton(panel, "BtnReplay", "art/icon_replay.svg", {0, -220}, 150, ui::kTeal,
                   [&screen] { screen.BtnReplay(); });
    ui::IconButton(panel, "BtnReset", "art/icon_reset.svg", {220, -220}, 150,
                   Color{0.55f, 0.45f, 0.75f, 1}, [&screen] { screen.BtnReset(); });
}

// Breaks a finish message after its opening exclamation so it reads in two lines.
std::string TwoLines(std::string text) {
    auto at = text.find("! ");
    if (at != std::string::npos) text.replace(at, 2, "!\n");
    return text;
}

// What the region builders wire: the two controllers and the captions that follow the language.
struct MainWiring {
    MainEvent& screen;
    WordGameManager& game;
    std::array<engine::Text*, 14> captions{};
};

// Back button and star balance.
void TopBar(GameObject& canvas, MainWiring& w) {
    MainEvent& screen = w.screen;
    GameObject& top = ui::Node(canvas, "TopBar", {0, 800}, {1080, 200});
    ui::IconButton(top, "BtnBack", "art/icon_back.svg", {-420, 0}, 150, Color::White(),
                   [&screen] { screen.BtnBack(); });
    GameObject& stars = ui::Node(top, "StarPanel", {330, 0}, {320, 124});
    auto& starBack = stars.AddComponent<engine::Image>();
    starBack.sprite = "art/btn_pill.svg";
    starBack.raycastTarget = false;
    ui::Picture(stars, "StarIcon", "art/star.svg", {-95, 4}, {100, 100});
    screen.textTotalStar = &ui::Label(stars, "textTotalStar", "000", {45, 0}, {190, 110}, 64);
}

// The challenge timer's bar.
void ChallengeTimer(GameObject& canvas, MainWiring& w) {
    GameObject& bar = ui::Node(canvas, "timeSlider", {0, 600}, {820, 44});
    auto& track = bar.AddComponent<engine::Image>();
    track.color = {0.23f, 0.18f, 0.29f, 0.45f};
    track.cornerRadius = 22;
    track.raycastTarget = false;
    auto& fill = ui::Block(bar, "ImageFill", {0, 0}, {820, 44}, Color::White(), 22);
    fill.raycastTarget = false;
    auto& slider = bar.AddComponent<engine::Slider>();
    slider.fillRect = &fill.gameObject();
    slider.SetValue(1);
    w.game.timeSlider = &slider;
    w.game.ImageFill = &fill;
}

// Word slots, and the reward star that flies up from them.
void Slots(GameObject& canvas, MainWiring& w) {
    WordGameManager& game = w.game;
    GameObject& board = ui::Node(canvas, "Board", {0, 330}, {1000, 240});
    for (int i = 0; i < 4; ++i) {
        GameObject& tile = ui::Node(board, "tileQus" + std::to_string(i), {-330.f + 220.f * i, 0},
                                    {kSlotSize, kSlotSize});
        auto& face = tile.AddComponent<engine::Image>();
        face.sprite = "art/slot.svg";
        face.raycastTarget = false;
        tile.AddComponent<TileInfo>();
        game.tileQus[i] = &tile;
        game.textQus[i] = &ui::Label(tile, "textQus" + std::to_string(i), "", {0, 4},
                                     {kSlotSize, kSlotSize}, 100, Color::White());
    }
    GameObject& star = ui::Node(board, "rewardStar", {186, 220}, {150, 150});
    star.AddComponent<engine::Image>().sprite = "art/star.svg";
    star.GetComponent<engine::Image>()->raycastTarget = false;
    game.textRewardStar = &ui::Label(star, "textRewardStar", "+3", {0, -4}, {150, 150}, 52);
    star.SetActive(false);
    game.rewardStar = &star;
}

// The letter buttons round their common centre, each with its mask, and the lesson hand.
void Letters(GameObject& canvas, MainWiring& w) {
    WordGameManager& game = w.game;
    GameObject& letters = ui::Node(canvas, "Letters", {0, -240}, {400, 400});
    letters.localScale = {kLetterScale, kLetterScale, 1};
    for (int i = 0; i < 4; ++i) {
        const auto& home = WordGameManager::kButtonHome[i];
        GameObject& b = ui::Node(letters, "buttonAns" + std::to_string(i), {home.x, home.y},
                                 {kButtonSize, kButtonSize});
        auto& face = b.AddComponent<engine::Image>();
        face.sprite = "art/tile.svg";
        face.color = ui::kTile;
        face.dimsUnderButton = false;
        b.AddComponent<TileInfo>();
        game.buttonAns[i] = &ui::MakeButton(b, [&game, i] { game.OnClickWordBtn(i); });
        game.textAns[i] = &ui::Label(b, "textAns" + std::to_string(i), "", {0, 3},
                                     {kButtonSize, kButtonSize}, 60, ui::kTileText);
        game.textAns[i]->dimsUnderButton = false;
        auto& mask = ui::Picture(b, "buttonMask" + std::to_string(i), "art/mask.svg", {0, 0},
                                 {kButtonSize, kButtonSize});
        mask.raycastTarget = true;
        mask.dimsUnderButton = false;
        auto& look = b.AddComponent<TileLook>();
        look.button = game.buttonAns[i];
        look.face = &face;
        game.buttonMask[i] = &mask.gameObject();
    }
    GameObject& handFrame = ui::Node(letters, "HandFrame", {0, kHandFrameY}, {0, 0});
    handFrame.localScale = {1, kHandFrameScaleY, 1};
    GameObject& hand = ui::Node(handFrame, "hand", {0, 0}, {0, 0});
    // Upright again inside the mirrored frame; the fingertip (the picture's top centre) rests
    // on the lower right of the button, clear of its letter.
    auto& picture = ui::Picture(hand, "HandPicture", "art/hand.svg",
                                {34, (-26 - 48) / kHandFrameScaleY}, {72, 96});
    picture.gameObject().localScale = {1, 1 / kHandFrameScaleY, 1};
    hand.SetActive(false);
    game.hand = &hand;
}

// Hint and shuffle, then the mask that blocks the letters and helps while a word is checked or
// the next one dealt (the back button above it stays reachable).
void Helps(GameObject& canvas, MainWiring& w) {
    MainEvent& screen = w.screen;
    const std::string& latin = Constant::FONT_FILES[1];
    GameObject& bottom = ui::Node(canvas, "BottomBar", {0, -770}, {1080, 200});
    GameObject& hint = ui::Node(bottom, "ButtonHint", {-230, 0}, {320, 160});
    auto& hintFace = hint.AddComponent<engine::Image>();
    hintFace.sprite = "art/btn_pill.svg";
    hintFace.color = ui::kTeal;
    screen.ButtonHint = &ui::MakeButton(hint, [&screen] { screen.BtnHint(); });
    ui::Picture(hint, "Icon", "art/icon_hint.svg", {-50, 0}, {110, 110});
    GameObject& note = ui::Node(hint, "NoteCount", {110, 62}, {96, 96});
    note.AddComponent<engine::Image>().sprite = "art/badge.svg";
    note.GetComponent<engine::Image>()->raycastTarget = false;
    screen.NoteCount = &note;
    screen.textTotalHint =
        &ui::Label(note, "textTotalHint", "∞", {0, 2}, {96, 96}, 60, Color::White(), latin);
    GameObject& noteAd = ui::Node(hint, "NoteAd", {110, 62}, {96, 96});
    noteAd.AddComponent<engine::Image>().sprite = "art/badge.svg";
    noteAd.SetActive(false);
    screen.NoteAd = &noteAd;
    auto& hintMask =
        ui::Block(hint, "MaskHint", {0, 0}, {320, 160}, {0.1f, 0.08f, 0.14f, 0.5f}, 80);
    screen.MaskHint = &hintMask.gameObject();

    GameObject& shuffle = ui::Node(bottom, "ButtonShuffle", {230, 0}, {320, 160});
    auto& shuffleFace = shuffle.AddComponent<engine::Image>();
    shuffleFace.sprite = "art/btn_pill.svg";
    shuffleFace.color = ui::kCoral;
    screen.ButtonShuffle = &ui::MakeButton(shuffle, [&screen] { screen.BtnShuffle(); });
    ui::Picture(shuffle, "Icon", "art/icon_shuffle.svg", {-55, 0}, {100, 100});
    ui::Picture(shuffle, "PriceStar", "art/star.svg", {45, 0}, {64, 64});
    screen.textShufflePrice =
        &ui::Label(shuffle, "textShufflePrice", "1", {100, 2}, {60, 90}, 56, Color::White());
    auto& shuffleMask =
        ui::Block(shuffle, "MaskShuffle", {0, 0}, {320, 160}, {0.1f, 0.08f, 0.14f, 0.5f}, 80);
    screen.MaskShuffle = &shuffleMask.gameObject();

    auto& maskMain = ui::Block(canvas, "maskMain", {0, -170}, {1080, 1580}, Color::Clear());
    maskMain.gameObject().SetActive(false);
    w.game.maskMain = &maskMain.gameObject();
}

// Reward popup: the panel is the object the puzzle activates, and carries its controller.
void RewardPanel(GameObject& canvas, MainWiring& w) {
    GameObject& rewardLayer = ui::Node(canvas, "RewardLayer", {0, 0}, {0, 0});
    GameObject* rewardBlur = nullptr;
    GameObject& reward = PopupPanel(rewardLayer, "Reward", rewardBlur);
    reward.aliases = {"rewardPopup", "Popup"};
    // The ray turns behind the panel's face.
    GameObject& ray = ui::Picture(reward, "Ray", "art/ray.svg", {0, 40}, {1150, 1150}).gameObject();
    ray.SetActive(false);
    ui::Picture(reward, "Face", "art/panel.svg", {0, 0}, {800, 700});
    w.captions[0] = &ui::Label(reward, "RewardTitle", Constant::MAIN_ENGLISH[0], {0, 268},
                               {720, 110}, 60, Color::White());
    ui::Picture(reward, "RewardStar", "art/star.svg", {0, 50}, {230, 230});
    w.captions[1] =
        &ui::Label(reward, "RewardMessage", Constant::MAIN_ENGLISH[1], {0, -120}, {720, 100}, 52);
    auto& rewardController = reward.AddComponent<RewardPopup>();
    rewardController.Blur = rewardBlur;
    rewardController.Popup = &reward;
    rewardController.Ray = &ray;
    ui::IconButton(reward, "BtnCancel", "art/icon_close.svg", {0, -250}, 140, ui::kTeal,
                   [&rewardController] { rewardController.BtnCancel(); });
    w.screen.Reward = &reward;
    w.game.rewardPopup = &reward;
}

// Game over: this game's score beside the best one, and the ways out.
void GameOverPanel(GameObject& canvas, MainWiring& w) {
    MainEvent& screen = w.screen;
    GameObject& overLayer = ui::Node(canvas, "GameOverLayer", {0, 0}, {0, 0});
    GameObject& over = PopupPanel(overLayer, "GameOver", screen.Blur);
    ui::Picture(over, "Face", "art/panel.svg", {0, 0}, {800, 700});
    w.captions[11] = &ui::Label(over, "GameOverTitle", Constant::MAIN_ENGLISH[11], {0, 268},
                                {720, 110}, 64, Color::White());
    w.captions[12] =
        &ui::Label(over, "CurrentLabel", Constant::MAIN_ENGLISH[12], {-180, 120}, {360, 80}, 44);
    screen.textScoreCrt =
        &ui::Label(over, "textScoreCrt", "000", {-180, 20}, {340, 120}, 96, ui::kCoralText);
    w.captions[13] =
        &ui::Label(over, "BestLabel", Constant::MAIN_ENGLISH[13], {180, 120}, {360, 80}, 44);
    screen.textScoreBest =
        &ui::Label(over, "textScoreBest", "000", {180, 20}, {340, 120}, 96, ui::kTeal);
    ExitButtons(over, screen);
    screen.GameOver = &over;
}

// Finish: one ready-made content per language, and the ways out.
void FinishPanel(GameObject& canvas, MainWiring& w) {
    MainEvent& screen = w.screen;
    GameObject& finishLayer = ui::Node(canvas, "FinishLayer", {0, 0}, {0, 0});
    GameObject& finish = PopupPanel(finishLayer, "Finish", screen.FinishBack);
    ui::Picture(finish, "Face", "art/panel.svg", {0, 0}, {800, 700});
    ui::Picture(finish, "FinishStar", "art/star.svg", {0, 268}, {150, 150});
    screen.HindiFinsh = &ui::Label(finish, "HindiFinsh", TwoLines(Constant::FINISH_HINDI), {0, 40},
                                   {720, 260}, 50, ui::kInk, Constant::FONT_FILES[0])
                             .gameObject();
    screen.EnglishFinish = &ui::Label(finish, "EnglishFinish", TwoLines(Constant::FINISH_ENGLISH),
                                      {0, 40}, {720, 260}, 50)
                                .gameObject();
    ExitButtons(finish, screen);
    screen.Finish = &finish;
}

}  // namespace

// The screen from top to bottom, then its popups above it; the controllers are created first and
// wired by the regions, and wake only after the whole scene exists.
void BuildMainScene(engine::World& world) {
    AddSceneEssentials(world);
    Language& language = world.Create("Language").AddComponent<Language>();
    GameObject& controllers = world.Create("Controllers");
    MainWiring w{controllers.AddChild("MainEvent").AddComponent<MainEvent>(),
                 controllers.AddChild("WordGameManager").AddComponent<WordGameManager>()};
    w.game.screen = &w.screen;

    GameObject& canvas = CreateThemedCanvas(world);
    TopBar(canvas, w);
    ChallengeTimer(canvas, w);
    Slots(canvas, w);
    w.screen.meaningCaption = &BuildMeaningCaption(canvas);
    Letters(canvas, w);
    Helps(canvas, w);
    RewardPanel(canvas, w);
    GameOverPanel(canvas, w);
    FinishPanel(canvas, w);

    language.MainText.assign(w.captions.begin(), w.captions.end());
    language.AnsText.assign(w.game.textAns.begin(), w.game.textAns.end());
    language.QusText.assign(w.game.textQus.begin(), w.game.textQus.end());
}

}  // namespace tilemoor
