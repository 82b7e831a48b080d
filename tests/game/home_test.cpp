// The home screen as a player meets it: entry after a video, the music button, rating, quitting,
// the credits, sharing, and the theme list and backgrounds.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "app/game.h"
#include "data/constant.h"
#include "platform/engine/widgets.h"
#include "platform/sdl/canvas_view.h"
#include "platform/sdl/front_end.h"
#include "screens/bg_manager.h"
#include "screens/home_event.h"
#include "screens/theme_list.h"
#include "tests/game/game_fixture.h"
#include "tests/support/log_capture.h"

using tilemoor::Constant;
using tilemoor::HomeEvent;

namespace {

class HomeTest : public GameTest {
protected:
    // An English record past its first start with `stars` stars, the home screen open on it.
    void StartHome(int stars = 5) {
        Run("pref WORD 1\npref LANG 1\npref L_SEL 1\npref STAR " + std::to_string(stars) +
            "\nload Home\nframes 2\n");
    }
    size_t LogLinesWith(const std::string& text) const {
        const auto& lines = runner->logLines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    const std::string& BackgroundSprite() {
        auto found = world->FindAll("Canvas/Background");
        EXPECT_EQ(found.size(), 1u);
        return found.front()->GetComponent<engine::SpriteRenderer>()->sprite;
    }
};

TEST_F(HomeTest, AVideoAdmitsTheChallengeWithoutTakingStars) {
    StartHome(30);
    HomeEvent::instance->BtnPlay(2);
    Run("frames 1\nexpect scene Main\nexpect pref STAR 30\nexpect constant cMode TIME\n");
    EXPECT_EQ(Reported("GAME_MODE"), 1);
    EXPECT_EQ(Reported("PLAY_CHALLENGE", "PAY_TYPE", std::string("WATCH_AD_AND_PLAY")), 1);
    EXPECT_EQ(audio.oneShots().size(), 1u);   // the tap, as for every entry
    EXPECT_EQ(HomeEvent::instance, nullptr);  // the controller went with its scene
}

TEST_F(HomeTest, EachEntryIsReportedAndAChallengeShortOfStarsOnlyAsAChoice) {
    StartHome(19);
    Run("tap BtnPlay1\nexpect active WatchAd true\n");
    EXPECT_EQ(Reported("GAME_MODE"), 1);  // the choice is reported before the star test
    EXPECT_EQ(Reported("PLAY_CHALLENGE"), 0);
    Run("wait 0.6\ntap BtnWatchAdCancel\ntap BtnPlay0\nexpect scene Main\n");
    EXPECT_EQ(Reported("GAME_MODE"), 2);
    EXPECT_EQ(Reported("PLAY_CHALLENGE"), 1);
    Run("pref STAR 20\nload Home\nframes 2\ntap BtnLanguageSelection\nwait 0.6\n"
        "tap SelectLanguage0\nexpect pref LANG 0\ntap BtnLSelectionCancel\ntap BtnPlay1\n"
        "expect scene Main\n");
    EXPECT_EQ(Reported("USER_LEAGUAGE", "LEAGUAGE", int64_t{0}), 1);
    EXPECT_EQ(Reported("PLAY_CHALLENGE", "PAY_TYPE", std::string("PAID_STAR")), 2);
}

TEST_F(HomeTest, TheMusicButtonTapsOnlyWhileSoundIsOnAndTheMusicFollowsNextFrame) {
    StartHome();
    ASSERT_EQ(audio.loops().size(), 1u);
    Run("tap BtnMusic\nexpect pref MUSIC 1\nexpect active MusicOnOff true\n");
    EXPECT_EQ(audio.oneShots().size(), 1u);  // turning sound off still sounds the tap
    Run("frames 1\n");
    EXPECT_TRUE(audio.loops().empty());
    Run("tap BtnMusic\nexpect pref MUSIC 0\nexpect active MusicOnOff false\n");
    EXPECT_EQ(audio.oneShots().size(), 1u);  // turning it on is silent
    Run("frames 1\n");
    EXPECT_EQ(audio.loops().size(), 1u);
    // The setting survives the screen: a record with sound off starts with the mark shown.
    Run("pref MUSIC 1\nload Home\nframes 2\nexpect active MusicOnOff true\n");
}

// Every screen button taps once as its first step, the back key's cancels included; opening the
// quit question by the back key, the watch-ad offer that follows a short challenge, and the theme
// items are silent.
TEST_F(HomeTest, EachButtonTapsOnceAndTheQuitQuestionAndThemeItemsAreSilent) {
    Run("load Home\nframes 2\nexpect active LSelection true\n");
    EXPECT_EQ(audio.oneShots().size(), 1u);  // the language popup opened by itself, with its tap
    Run("wait 0.6\ntap BtnLSelectionCancel\nexpect active LSelection false\npref STAR 0\n");
    struct Step {
        const char* lines;
        size_t taps;
    };
    const Step steps[] = {
        {"key back\n", 0},  // opens the quit question
        {"key back\n", 1},  // closes it
        {"tap BtnAbout\n", 1},
        {"key back\n", 1},
        {"tap BtnBg\nwait 0.6\n", 1},
        {"tap BtnSelect1\n", 0},
        {"tap BtnBgCancel\n", 1},
        {"tap BtnLanguageSelection\nwait 0.6\n", 1},
        {"tap SelectLanguage1\n", 1},
        {"key back\n", 1},
        {"tap BtnRate\n", 1},
        {"tap BtnShare\nframes 2\n", 1},
        {"tap BtnPlay1\nexpect active WatchAd true\nwait 0.6\n", 1},
        {"tap BtnWatchAd\n", 1},  // no network: the toast, the offer stays
        {"tap BtnWatchAdCancel\n", 1},
    };
    for (const Step& step : steps) {
        size_t before = audio.oneShots().size();
        Run(std::string(step.lines) + "frames 1\n");  // a frame hands the sounds to the mixer
        EXPECT_EQ(audio.oneShots().size() - before, step.taps) << step.lines;
    }
    EXPECT_TRUE(std::all_of(audio.oneShots().begin(), audio.oneShots().end(),
                            [](const std::string& clip) { return clip == "audio/tap.ogg"; }));
}

TEST_F(HomeTest, RateOpensTheRatingPageAndYesQuits) {
    Constant::URL_RATE = "https://example.org/rate/tilemoor";
    StartHome();
    Run("tap BtnRate\n");
    ASSERT_EQ(app->openedUrls().size(), 1u);
    EXPECT_EQ(app->openedUrls()[0], "https://example.org/rate/tilemoor");
    EXPECT_FALSE(app->quitRequested());
    Run("expect toast \"\"\n");
    // A desktop with nothing to open web pages: the player is told, not left wondering.
    app->SetOpensUrls(false);
    Run("tap BtnRate\nexpect toast \"Cannot open the web browser\"\n");
    EXPECT_EQ(app->openedUrls().size(), 2u);
    app->SetOpensUrls(true);
    Run("key back\nwait 0.6\ntap BtnExitYes\n");
    EXPECT_TRUE(app->quitRequested());
}

TEST_F(HomeTest, TheCreditsCarryTheVersionYearAndSettings) {
    Constant::CONTACT_EMAIL = "help@tilemoor.example";
    Constant::ART_SITE = "https://art.example/moor";
    app->SetNow({987, 6, 5, 4, 3});
    StartHome();
    Run("tap BtnAbout\nexpect active PopupCredit true\n");
    EXPECT_EQ(HomeEvent::instance->textCredit->text,
              "<Color=#A23C1A><b><Size=36>Tilemoor</Size></b></Color><Size=22>\nINFO AND "
              "SUPPORT:\n\nVERSION test\n0987 Brindlefox\nHELP@TILEMOOR.EXAMPLE\nDEVELOPED AND "
              "PUBLISHED BY\nBRINDLEFOX, INC.</Size>\n\n<Color=#A23C1A><b><Size=36>Art Designed "
              "by:</Size></b></Color><Size=28>\nhttps://art.example/moor</Size>");
}

// Settings values of 600 characters and more still leave legible credits: each is cut with an
// ellipsis, the block is drawn inside its label, and no value reaches the log.
TEST_F(HomeTest, LongSettingsValuesAreCutInTheDrawnCreditsAndNeverLogged) {
    constexpr int kWidth = 720, kHeight = 1280;
    const std::string longName(600, 'q');
    Constant::CONTACT_EMAIL = longName + "@tilemoor.example";
    Constant::ART_SITE = "https://art.example/" + longName;
    testsupport::LogCapture log;
    StartHome();
    Run("tap BtnAbout\nwait 0.6\n");
    engine::Text& credits = *HomeEvent::instance->textCredit;
    EXPECT_NE(credits.text.find("QQQQ…"), std::string::npos) << credits.text;
    EXPECT_NE(credits.text.find("https://art.example/qqqq"), std::string::npos) << credits.text;
    auto shown = frontend::RenderToPixels(*world, TM_ASSET_DIR, kWidth, kHeight);
    const std::string kept = std::exchange(credits.text, std::string());
    auto bare = frontend::RenderToPixels(*world, TM_ASSET_DIR, kWidth, kHeight);
    credits.text = kept;
    ASSERT_TRUE(shown && bare);
    // Where the text inks, by device pixels: it is drawn, and only inside its label.
    const frontend::CanvasView view = frontend::CanvasView::Fit(kWidth, kHeight);
    const engine::Rect box = credits.gameObject().CanvasRect();
    const engine::Vec2 topLeft = view.ToDevice({box.x, box.y + box.h});
    const engine::Vec2 bottomRight = view.ToDevice({box.x + box.w, box.y});
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
            if (std::equal(&shown->rgba[at], &shown->rgba[at] + 3, &bare->rgba[at])) continue;
            bool within = x >= topLeft.x - 2 && x <= bottomRight.x + 2 && y >= topLeft.y - 2 &&
                          y <= bottomRight.y + 2;
            ++(within ? inside : outside);
        }
    EXPECT_GT(inside, 5000) << "the credits are drawn";
    EXPECT_EQ(outside, 0);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("qqqq"), std::string::npos) << line.text;
}

TEST_F(HomeTest, ShareWritesTheIconPutsTheLinkOnTheClipboardAndLogsTheResult) {
    tilemoor::ShareServices sharing(*host, TM_ASSET_DIR,
                                    [this](const std::string& t) { return app->SetClipboard(t); });
    Constant::URL_DOWNLOAD = "https://example.org/get/tilemoor";
    std::filesystem::path icon = std::filesystem::path(app->TemporaryCachePath()) / "ShareIcon.png";
    std::filesystem::remove(icon);
    StartHome();
    for (int share = 1; share <= 2; ++share) {
        Run("tap BtnShare\nexpect log \"Share1\"\nframes 1\n");
        ASSERT_TRUE(std::filesystem::exists(icon));
        std::ifstream in(icon, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_EQ(LogLinesWith("Share1"), static_cast<size_t>(share));
        EXPECT_EQ(LogLinesWith("Share2"), static_cast<size_t>(share));
        EXPECT_EQ(LogLinesWith("Share3"), static_cast<size_t>(share));
        EXPECT_EQ(LogLinesWith("Share result: shared, selected app: clipboard"),
                  static_cast<size_t>(share));
        // A second share replaces whatever lies there.
        std::ofstream(icon, std::ios::trunc) << "stale";
    }
    Run("expect clipboard \"Tilemoor Download Now : https://example.org/get/tilemoor\"\n"
        "expect toast \"Share link copied to the clipboard\"\n");
    // The order of the lines: the picture first, then the sheet.
    const auto& lines = runner->logLines();
    auto at = [&](const char* text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const auto& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_LT(at("Share1"), at("Share2"));
    EXPECT_LT(at("Share3"), at("Share result"));
}

TEST_F(HomeTest, AShareWhoseClipboardRefusesReportsNotShared) {
    tilemoor::ShareServices sharing(*host, TM_ASSET_DIR, [](const std::string&) { return false; });
    StartHome();
    Run("tap BtnShare\nframes 1\nexpect log \"Share result: not shared, selected app: \"\n"
        "expect toast \"The share link could not be copied\"\n");
}

TEST_F(HomeTest, TheThemeListScrollsTheStoredThemeIntoViewAndFramesIt) {
    StartHome();
    for (int theme = 0; theme < tilemoor::kThemeCount; ++theme) {
        SCOPED_TRACE(theme);
        float x = tilemoor::BgEvent::kScrollOffsets[static_cast<size_t>(theme)];
        Run("pref BG " + std::to_string(theme) + "\ntap BtnBg\nwait 0.6\nexpect position content " +
            std::to_string(x) + " 0\n");
        for (int item = 0; item < tilemoor::kThemeCount; ++item) {
            auto& object = runner->Object("BtnSelect" + std::to_string(item));
            EXPECT_EQ(object.GetComponent<engine::Image>()->enabled(), item == theme);
            EXPECT_EQ(object.GetComponent<engine::Button>()->interactable, item != theme);
        }
        Run("key back\n");
    }
    // A stored value that names no theme keeps the list where it was and frames nothing; the
    // backgrounds show theme 0.
    Run("pref BG 9\ntap BtnBg\nwait 0.6\nexpect position content -978 0\n"
        "expect interactable BtnSelect5 true\nkey back\n");
    EXPECT_EQ(BackgroundSprite(), "art/bg_dawn.svg");
}

TEST_F(HomeTest, BackgroundsFollowAChoiceWhenThePopupClosesAndReportEachTime) {
    StartHome();
    EXPECT_EQ(BackgroundSprite(), "art/bg_dawn.svg");
    EXPECT_EQ(Reported("BgChange"), 1);
    Run("tap BtnBg\nwait 0.6\ndrag ThemeList -160 0\ntap BtnSelect2\nexpect pref BG 2\n");
    EXPECT_EQ(BackgroundSprite(), "art/bg_dawn.svg");  // not before the popup closes
    Run("tap BtnBgCancel\n");
    EXPECT_EQ(BackgroundSprite(), "art/bg_ocean.svg");
    EXPECT_EQ(Reported("BgChange", "BG_CHANGE", int64_t{2}), 1);
    // Closing without a change still fires the event and reports.
    Run("tap BtnBg\nwait 0.6\nkey back\n");
    EXPECT_EQ(Reported("BgChange", "BG_CHANGE", int64_t{2}), 2);
    EXPECT_EQ(HomeEvent::OnBgChange.SubscriberCount(), 1u);
    // The game scene shows the theme from its first frame, and leaves the event when it goes.
    Run("load Main\nframes 1\n");
    EXPECT_EQ(BackgroundSprite(), "art/bg_ocean.svg");
    Run("frames 1\n");
    EXPECT_EQ(Reported("BgChange", "BG_CHANGE", int64_t{2}), 3);
    EXPECT_EQ(HomeEvent::OnBgChange.SubscriberCount(), 1u);
    Run("load Home\nframes 2\n");
    EXPECT_EQ(HomeEvent::OnBgChange.SubscriberCount(), 1u);
}

}  // namespace
