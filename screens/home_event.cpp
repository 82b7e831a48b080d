/*
 * Runs the home screen: its popups, language and music settings, sharing, and the step into the
 * game scene. Button handlers write a choice to UserRecord first and then refresh the widgets,
 * which reread the record instead of taking the new value. Popups share one blur layer through
 * OpenPopup and ClosePopup, and the back key closes them through the same handlers as their cancel
 * buttons. BtnPlay fixes the game mode and takes the challenge fee before it loads the main scene.
 */
#include "screens/home_event.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/constant.h"
#include "platform/engine/app.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/share.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "record/user_record.h"
#include "screens/language.h"
#include "screens/main_event.h"
#include "screens/scenes.h"
#include "screens/sound.h"
#include "services/ads.h"
#include "services/analytics.h"

namespace tilemoor {

namespace {

constexpr const char* kShareFile = "ShareIcon.png";
constexpr int kShareIconPixels = 512;
// Said when the rating page cannot be opened: the desktop has no program that opens web pages.
constexpr const char* kNoBrowser = "Cannot open the web browser";

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The longest settings value the credits show whole, in characters (code points).
constexpr size_t kLongestCreditsValue = 36;

// A settings value for the credits: whole when it is short, else cut to kLongestCreditsValue
// characters ending in an ellipsis, so a long address still leaves the credits legible.
std::string CreditsValue(const std::string& value) {
    size_t characters = 0, cut = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;  // continuation byte
        // Remembers where the 36th character starts, leaving room for the ellipsis. A 40-letter
        // ASCII value sets cut to 35, and the 37th letter triggers the return of 35 letters plus
        // the ellipsis; a value of exactly 36 comes back whole.
        if (characters == kLongestCreditsValue - 1) cut = i;
        if (++characters > kLongestCreditsValue) return value.substr(0, cut) + "…";
    }
    return value;
}

// Writes the bytes to the file through a temporary beside it, so an earlier file is replaced
// whole or kept; false, with an error line, when it cannot be written.
bool ReplaceFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test catches
        // those as well as a failed flush.
        if (!out.flush()) {
            engine::Log::Error("Cannot write " + temporary.string());
            return false;
        }
    }
    std::error_code ec;
    // The inner block has closed the stream by now, so all bytes are handed over and no open
    // handle can block the rename on Windows.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        engine::Log::Error("Cannot write " + path.string() + ": " + ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// The share sheet's report, one log line; a single callback serves every share of the run.
const engine::ShareCallback& ShareResultLogger() {
    // Static, so the returned reference stays valid after ShareLink has finished.
    static const engine::ShareCallback logger = [](const engine::ShareResult& result) {
        engine::Log::Info(std::string("Share result: ") + engine::ShareOutcomeName(result.outcome) +
                          ", selected app: " + result.app);
    };
    return logger;
}

}  // namespace

std::string HomeEvent::CreditsText() {
    char year[8];
    // The remainder keeps the year to four digits, which fit the eight-byte buffer with the
    // terminator.
    std::snprintf(year, sizeof year, "%04d", engine::Application::Now().year % 10000);
    return "<Color=#A23C1A><b><Size=36>Tilemoor</Size></b></Color><Size=22>\nINFO AND "
           "SUPPORT:\n\nVERSION " +
           engine::Application::Version() + "\n" + year + " Brindlefox\n" +
           CreditsValue(Upper(Constant::CONTACT_EMAIL)) +
           "\nDEVELOPED AND PUBLISHED BY\nBRINDLEFOX, "
           "INC.</Size>\n\n<Color=#A23C1A><b><Size=36>Art "
           "Designed by:</Size></b></Color><Size=28>\n" +
           CreditsValue(Constant::ART_SITE) + "</Size>";
}

void HomeEvent::Start() {
    instance = this;
    LButtonLogic();
    SetAllText();
    SetMusicUI();
    // The language popup opens by itself only while this flag is 0; setting it to 1 straight away
    // means later visits to the home screen skip it, even if the player picks nothing.
    if (UserRecord::GetLSelect() == 0) {
        BtnLanguageSelection();
        UserRecord::SetLSelect(1);
    }
}

void HomeEvent::OnDestroy() {
    // Clears the pointer only if it still names this object, so a newer home screen that has
    // already registered itself is kept.
    if (instance == this) instance = nullptr;
}

void HomeEvent::Update() {
    // Back is ignored while the loading popup shows. Otherwise one press closes one popup, the
    // first active one in the order below, and with none open it asks about leaving.
    if (!engine::Input::BackKeyDown() || PopupLoading->activeInHierarchy()) return;
    if (PopupCredit->activeInHierarchy())
        BtnAboutCancel();
    else if (LSelection->activeInHierarchy())
        BtnLSelectionCancel();
    else if (WatchAd->activeInHierarchy())
        BtnWatchAdCancel();
    else if (PopupBg->activeInHierarchy())
        BtnBgCancel();
    else if (PopupExit->activeInHierarchy())
        BtnExitNo();
    else
        OpenPopup(*PopupExit);
}

void HomeEvent::LButtonLogic() {
    bool english = UserRecord::GetLang() != 0;
    buttonMark[1]->SetActive(english);
    buttonMark[0]->SetActive(!english);
    // Language::instance is used unchecked here and Start calls this method, so it must exist
    // before the home screen starts.
    Language::instance->SetTTFHome();
}

void HomeEvent::SetAllText() {
    textCredit->text = CreditsText();
    textStar->text = ZeroPad(UserRecord::GetStar(), 3);
    textHint->text = "∞";
    textChalCost->text = ZeroPad(Constant::CHAL_COST, 2);
}

void HomeEvent::SetMusicUI() { MusicOnOff->SetActive(UserRecord::GetMusic() != 0); }

void HomeEvent::OpenPopup(engine::GameObject& popup) { popIns_.Open(*this, *PopupBlur, popup); }

void HomeEvent::ClosePopup(engine::GameObject& popup) {
    // The blur goes off whichever popup closes, which relies on one popup being open at a time.
    PopupBlur->SetActive(false);
    popup.SetActive(false);
}

void HomeEvent::BtnPlay(int mode) {
    Sound::Tap();
    engine::Tweens::Current().CancelAll();
    Fb::instance->GamePlayType(mode);
    if (mode == 0) {
        // Set before the scene loads because UserRecord consults the mode when a solved word is
        // paid: CLASSIC advances the word count, TIME does not.
        Constant::cMode = Constant::CLASSIC;
    } else {
        Constant::cMode = Constant::TIME;
        int stars = UserRecord::GetStar();
        // Only mode 1 costs stars; any other nonzero mode plays TIME free. If the cost were 10, a
        // player with 9 stars would get the ad popup and stay here, while one with 10 would enter
        // with 0 left.
        if (mode == 1 && stars < Constant::CHAL_COST) {
            ShowWatchAd();
            return;
        }
        // Widened to 64 bits before negating, to match AddStar's delta. The fee is stored before
        // the scene changes, so the next screen reads the reduced balance.
        if (mode == 1) UserRecord::AddStar(-int64_t{Constant::CHAL_COST});
    }
    Ads::instance->UAChallenge(mode);
    world().LoadScene(kMainScene);
}

void HomeEvent::ShowWatchAd() { OpenPopup(*WatchAd); }

void HomeEvent::BtnWatchAd() {
    Sound::Tap();
    if (Ads::instance->CheckNetwork())
        PopupLoading->SetActive(true);
    else
        Ads::instance->ShowMsg();
}

void HomeEvent::BtnWatchAdCancel() {
    Sound::Tap();
    ClosePopup(*WatchAd);
}

void HomeEvent::BtnLanguageSelection() {
    Sound::Tap();
    OpenPopup(*LSelection);
}

void HomeEvent::SelectLanguage(int i) {
    Sound::Tap();
    // Must come before LButtonLogic, which rereads the language to place the mark. It also
    // switches which word counter the record uses. The popup stays open until it is cancelled.
    UserRecord::SetLang(i);
    LButtonLogic();
    Ads::instance->UALanguage();
}

void HomeEvent::BtnLSelectionCancel() {
    Sound::Tap();
    ClosePopup(*LSelection);
}

void HomeEvent::BtnMusic() {
    Sound::Tap();
    // Toggles between 0 and 1; any nonzero stored value counts as on and becomes 0.
    UserRecord::SetMusic(UserRecord::GetMusic() == 0 ? 1 : 0);
    SetMusicUI();
}

void HomeEvent::BtnRate() {
    Sound::Tap();
    if (!engine::Application::OpenStorePage(Constant::URL_RATE) && Ads::instance)
        Ads::instance->ShowMsg(std::string(kNoBrowser));
}

void HomeEvent::BtnShare() {
    Sound::Tap();
    StartCoroutine(ShareLink());
}

engine::Routine HomeEvent::ShareLink() {
    engine::Log::Info("Share1");
    // Suspends until the frame ends, so the PNG encoding and file write below do not run inside
    // the button's click handling.
    co_await engine::EndOfFrame();
    std::filesystem::path path =
        std::filesystem::path(engine::Application::TemporaryCachePath()) / kShareFile;
    std::optional<std::string> png = engine::Sharing::EncodePng(icon, kShareIconPixels);
    // The share call passes the file's path, so the icon must be fully written first; if encoding
    // or writing fails, no share is started.
    if (!png || !ReplaceFile(path, *png)) co_return;
    engine::Log::Info("Share2");
    engine::Log::Info("Share3");
    engine::Sharing::Share(
        {{path.string()}, "Tilemoor", "Tilemoor Download Now : " + Constant::URL_DOWNLOAD},
        ShareResultLogger());
}

void HomeEvent::BtnAbout() {
    Sound::Tap();
    OpenPopup(*PopupCredit);
}

void HomeEvent::BtnAboutCancel() {
    Sound::Tap();
    ClosePopup(*PopupCredit);
}

void HomeEvent::BtnExitYes() {
    Sound::Tap();
    engine::Application::Quit();
}

void HomeEvent::BtnExitNo() {
    Sound::Tap();
    ClosePopup(*PopupExit);
}

void HomeEvent::BtnBg() {
    Sound::Tap();
    OpenPopup(*PopupBg);
}

void HomeEvent::BtnBgCancel() {
    Sound::Tap();
    // Raised on closing, so each live BgManager rereads the stored theme and updates its picture.
    if (OnBgChange.SubscriberCount() > 0) OnBgChange.Raise();
    ClosePopup(*PopupBg);
}

}  // namespace tilemoor
