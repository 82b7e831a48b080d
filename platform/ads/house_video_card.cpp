/*
 * Builds the promotion card once as a hidden tree of objects and keeps pointers to the parts that
 * change later. Play fills in the countdown, shows the tree and starts a routine that moves the
 * themes and tiles from the world clock each frame, until Hide stops it. The countdown runs no
 * clock here: its text changes only when the owner sets it. A press on the close button or the
 * back key goes out through onClose and leaves the card up, so the owner must call Hide.
 */
#include "platform/ads/house_video_card.h"

#include <array>
#include <cmath>

namespace ads {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr const char* kFont = "fonts/Quicksand-Medium.ttf";
constexpr Color kBackdrop{0.10f, 0.08f, 0.16f, 1};  // the promo_frame.svg corners match it
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kCoral{0.93f, 0.45f, 0.38f, 1};
constexpr Color kTile{0.97f, 0.64f, 0.36f, 1};
constexpr Color kInk{0.23f, 0.18f, 0.29f, 1};
constexpr double kThemeSeconds = 0.9;
// Must stay shorter than kThemeSeconds: a theme fades in for 0.3 s and stands still for 0.6 s. A
// longer fade would be cut off when the next theme takes over, and the picture would jump.
constexpr double kFadeSeconds = 0.3;
constexpr double kHopSeconds = 1.2;  // one hop of each tile in turn
constexpr float kHopHeight = 34;
constexpr float kTilesY = -600;

struct Theme {
    const char* art;
    const char* name;
};
constexpr std::array<Theme, 6> kThemes{{
    {"art/promo_dawn.svg", "Dawn"},
    {"art/promo_forest.svg", "Forest"},
    {"art/promo_ocean.svg", "Ocean"},
    {"art/promo_desert.svg", "Desert"},
    {"art/promo_night.svg", "Night"},
    {"art/promo_blossom.svg", "Blossom"},
}};
// The class holds exactly four tile pointers in tiles_, and the tile positions in Build are
// centred for four, so a longer word needs both changed.
constexpr std::array<const char*, 4> kWord{"P", "L", "A", "Y"};

GameObject& Node(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject& o = parent.AddChild(name);
    o.localPosition = {pos.x, pos.y, 0};
    o.size = size;
    return o;
}

engine::Image& Picture(GameObject& parent, const std::string& name, const std::string& sprite,
                       Vec2 pos, Vec2 size, Color color = kWhite) {
    auto& image = Node(parent, name, pos, size).AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = color;
    // Pictures take no presses, so the icon on the close button does not get in the way of the
    // button beneath it.
    image.raycastTarget = false;
    return image;
}

engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos,
                    Vec2 size, float fontSize, Color color) {
    auto& label = Node(parent, name, pos, size).AddComponent<engine::Text>();
    label.text = text;
    label.font = kFont;
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

}  // namespace

HouseVideoCard& HouseVideoCard::Create(engine::World& world) {
    GameObject& stage = world.Create("AdStage");
    stage.size = {engine::kCanvasWidth, engine::kCanvasHeight};
    world.DontDestroyOnLoad(stage);
    world.SetSortOrder(stage, kSortOrder);
    auto& card = stage.AddComponent<HouseVideoCard>();
    card.Build();
    return card;
}

void HouseVideoCard::Build() {
    // The card is a child of the stage that holds this component. Hiding the child leaves the
    // component active, so onFrame keeps running while nothing is shown.
    card_ = &Node(gameObject(), kObjectName, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    auto& backdrop = card_->AddComponent<engine::Image>();
    backdrop.color = kBackdrop;  // takes every press meant for the game below

    // The promotion: the themes in turn, each fading in over the one before.
    themeBack_ = &Picture(*card_, "ThemeBack", kThemes[0].art, {0, 180}, {900, 1100});
    themeFront_ = &Picture(*card_, "ThemeFront", kThemes[0].art, {0, 180}, {900, 1100});
    // The frame reaches 3 units past the pictures on each side and is added after them, so its
    // corners cover theirs.
    Picture(*card_, "ThemeFrame", "art/promo_frame.svg", {0, 180}, {906, 1106});
    themeName_ = &Label(*card_, "ThemeName", kThemes[0].name, {0, -440}, {900, 90}, 60, kWhite);
    for (size_t i = 0; i < kWord.size(); ++i) {
        // Centres fall at -255, -85, 85 and 255: tiles 150 wide with gaps of 20, centred on the
        // card.
        float x = -255.f + 170.f * static_cast<float>(i);
        GameObject& tile = Picture(*card_, std::string("PromoTile") + std::to_string(i),
                                   "art/tile.svg", {x, kTilesY}, {150, 150}, kTile)
                               .gameObject();
        // The letter is a child of its tile, so it hops along when Promote moves the tile.
        Label(tile, "Letter", kWord[i], {0, 4}, {150, 150}, 84, kInk);
        tiles_[i] = &tile;
    }
    Label(*card_, "PromoTitle", "<b>Tilemoor</b>", {0, -770}, {900, 100}, 76, kCoral);
    Label(*card_, "PromoLine", "Four tiles. One word. Six worlds.", {0, -855}, {1000, 70}, 42,
          Color{1, 1, 1, 0.8f});

    // The countdown and the way out.
    GameObject& pill = Node(*card_, "CountdownPill", {-230, 850}, {520, 112});
    auto& pillFace = pill.AddComponent<engine::Image>();
    pillFace.color = {1, 1, 1, 0.14f};
    pillFace.cornerRadius = 56;
    pillFace.raycastTarget = false;
    countdown_ = &Label(pill, "Countdown", CountdownText(0), {0, 0}, {500, 100}, 46, kWhite);

    closeButton_ = &Node(*card_, "BtnAdClose", {430, 850}, {124, 124});
    auto& face = closeButton_->AddComponent<engine::Image>();
    face.sprite = "art/btn_round.svg";
    face.color = kCoral;
    Picture(*closeButton_, "Icon", "art/icon_close.svg", {0, 0}, {68, 68});
    auto& button = closeButton_->AddComponent<engine::Button>();
    button.onClick = [this] { OnBackKey(); };
    card_->SetActive(false);
}

// The count is written before the card appears, because the label may still hold the reward line
// of the last showing.
void HouseVideoCard::Play(int seconds) {
    SetRemaining(seconds);
    card_->SetActive(true);
    promotion_.Start(*this, Promote());
}

// Writes the same label as SetRewarded, so the owner must stop calling this once the reward is
// earned, or the count replaces the reward line.
void HouseVideoCard::SetRemaining(int seconds) { countdown_->text = CountdownText(seconds); }

void HouseVideoCard::SetRewarded() { countdown_->text = RewardedText(); }

// Sprites, text and tile heights stay as they were; the next Play and the start of Promote set
// them again.
void HouseVideoCard::Hide() {
    promotion_.Stop();
    card_->SetActive(false);
}

bool HouseVideoCard::showing() const { return card_->activeSelf(); }

void HouseVideoCard::Update() {
    if (onFrame) onFrame();
}

void HouseVideoCard::OnApplicationPause(bool paused) {
    if (onPause) onPause(paused);
}

// The back key and the close button are one way out.
void HouseVideoCard::OnBackKey() {
    if (onClose) onClose();
}

// A negative count reads as 0, so an owner that is late still shows "Reward in 0 s".
std::string HouseVideoCard::CountdownText(int seconds) {
    return "Reward in " + std::to_string(seconds < 0 ? 0 : seconds) + " s";
}

std::string HouseVideoCard::RewardedText() { return "Reward earned!"; }

// Accepts an index that keeps growing and wraps it: 7 shows Forest over Dawn. Adding the size
// before subtracting 1 keeps the unsigned value from wrapping at index 0, where the theme before
// is Blossom.
void HouseVideoCard::ShowTheme(size_t index) {
    const Theme& now = kThemes[index % kThemes.size()];
    const Theme& before = kThemes[(index + kThemes.size() - 1) % kThemes.size()];
    themeBack_->sprite = before.art;
    themeFront_->sprite = now.art;
    themeName_->text = now.name;
}

// Runs every frame while the card shows: the theme cross-fade and the tiles hopping in turn.
engine::Routine HouseVideoCard::Promote() {
    const double start = world().time();
    size_t shown = 0;
    ShowTheme(0);
    themeFront_->color.a = 1;
    while (true) {
        double t = world().time() - start;
        // The theme follows from the elapsed time, not from a count of frames, so a slow frame
        // cannot make it lag. At t = 1.0 the index is 1 and 0.1 s has passed in it, so Forest is
        // one third opaque over Dawn.
        auto index = static_cast<size_t>(t / kThemeSeconds);
        if (index != shown) {
            shown = index;
            ShowTheme(index);
        }
        double into = t - static_cast<double>(index) * kThemeSeconds;
        // The first theme does not fade, since Blossom behind it has not been shown yet.
        themeFront_->color.a =
            index == 0 ? 1.f : static_cast<float>(std::min(1.0, into / kFadeSeconds));
        // Maps one round to 0..4, a unit for each tile. At t = 0.45 hop is 1.5, so tile 1 has
        // phase 0.5 and stands at its full 34 units, while the others rest.
        double hop = std::fmod(t, kHopSeconds) / kHopSeconds * static_cast<double>(kWord.size());
        for (size_t i = 0; i < kWord.size(); ++i) {
            double phase = hop - static_cast<double>(i);
            float lift = phase >= 0 && phase < 1 ? static_cast<float>(std::sin(phase * M_PI)) : 0.f;
            // Set from the resting height rather than added to the current one, so no error builds
            // up.
            tiles_[i]->localPosition.y = kTilesY + kHopHeight * lift;
        }
        co_await engine::NextFrame();
    }
}

}  // namespace ads
