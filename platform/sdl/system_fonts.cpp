#include "platform/sdl/system_fonts.h"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace frontend {

namespace {

#if defined(__EMSCRIPTEN__)
// The web build has no installed fonts: the game's own are packed with it.
std::string Find(const char*, char32_t) { return {}; }
#else
// The first font of fontconfig's ranking for `pattern` that holds `probe` and is a regular file.
std::string Find(const char* pattern, FcChar32 probe) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    std::string found;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted != nullptr) {
        FcConfigSubstitute(config, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(config, wanted, FcTrue, nullptr, &result);
        for (int i = 0; fonts != nullptr && i < fonts->nfont && found.empty(); ++i) {
            FcChar8* file = nullptr;
            FcCharSet* chars = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, probe))
                continue;
            std::error_code ec;
            std::string path = reinterpret_cast<const char*>(file);
            if (std::filesystem::is_regular_file(path, ec)) found = path;
        }
        if (fonts != nullptr) FcFontSetDestroy(fonts);
        FcPatternDestroy(wanted);
    }
    FcConfigDestroy(config);
    return found;
}
#endif

}  // namespace

std::string SystemFontFile(bool devanagari) {
    static std::mutex mutex;
    static std::optional<std::string> answers[2];
    std::lock_guard lock(mutex);
    std::optional<std::string>& answer = answers[devanagari ? 1 : 0];
    if (!answer) answer = devanagari ? Find("sans-serif:lang=hi", 0x0915) : Find("sans-serif", 'A');
    return *answer;
}

}  // namespace frontend
