#include "platform/sdl/system_fonts.h"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>

#include "platform/os/shared_library.h"
#endif

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/engine/log.h"

namespace frontend {

namespace {

#if defined(__EMSCRIPTEN__)
// The web build has no installed fonts: the game's own are packed with it.
std::string Find(const char*, char32_t) { return {}; }
#else
#define TM_FONTCONFIG_FUNCTIONS(X)                      \
    X(initLoadConfigAndFonts, FcInitLoadConfigAndFonts) \
    X(nameParse, FcNameParse)                           \
    X(configSubstitute, FcConfigSubstitute)             \
    X(defaultSubstitute, FcDefaultSubstitute)           \
    X(fontSort, FcFontSort)                             \
    X(patternGetString, FcPatternGetString)             \
    X(patternGetCharSet, FcPatternGetCharSet)           \
    X(charSetHasChar, FcCharSetHasChar)                 \
    X(fontSetDestroy, FcFontSetDestroy)                 \
    X(patternDestroy, FcPatternDestroy)                 \
    X(configDestroy, FcConfigDestroy)
// The functions of fontconfig the search calls. Only a start whose bundled fonts are missing asks
// for an installed one, so the library is loaded then, not linked.
struct FontconfigApi {
    os::SharedLibrary library;
    TM_FONTCONFIG_FUNCTIONS(TM_LIBRARY_FUNCTION)

    bool Load() {
        return library.Open("libfontconfig.so.1") TM_FONTCONFIG_FUNCTIONS(TM_LIBRARY_BIND);
    }
};
#undef TM_FONTCONFIG_FUNCTIONS

// fontconfig, loaded by the first search of the process (under SystemFontFile's lock), or null
// when it cannot be (one error line says why). Kept to the end of the process.
const FontconfigApi* LoadFontconfig() {
    static const FontconfigApi* const api = []() -> const FontconfigApi* {
        std::string problem;
        const FontconfigApi* loaded = os::LoadTable<FontconfigApi>(problem);
        if (!loaded) engine::Log::Error("no installed fonts can be searched: " + problem);
        return loaded;
    }();
    return api;
}

// The first font of fontconfig's ranking for `pattern` that holds `probe` and is a regular file.
std::string Find(const char* pattern, FcChar32 probe) {
    const FontconfigApi* fc = LoadFontconfig();
    if (fc == nullptr) return {};
    FcConfig* config = fc->initLoadConfigAndFonts();
    if (config == nullptr) return {};
    std::string found;
    FcPattern* wanted = fc->nameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted != nullptr) {
        fc->configSubstitute(config, wanted, FcMatchPattern);
        fc->defaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = fc->fontSort(config, wanted, FcTrue, nullptr, &result);
        for (int i = 0; fonts != nullptr && i < fonts->nfont && found.empty(); ++i) {
            FcChar8* file = nullptr;
            FcCharSet* chars = nullptr;
            if (fc->patternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
                fc->patternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !fc->charSetHasChar(chars, probe))
                continue;
            std::error_code ec;
            std::string path = reinterpret_cast<const char*>(file);
            if (std::filesystem::is_regular_file(path, ec)) found = path;
        }
        if (fonts != nullptr) fc->fontSetDestroy(fonts);
        fc->patternDestroy(wanted);
    }
    fc->configDestroy(config);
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
