#pragma once
// Where the front end finds its files: asset paths such as "fonts/X.ttf" or "art/tile.svg" are
// relative to the asset root given by the host (an absolute path is taken as it is, for tools).
// A file that is missing or unreadable is reported once per path and process, so a scene that
// names it every frame writes one log line, not one a frame. Only regular files are opened: a
// folder, device or pipe in an asset's place reads as missing (SDL's loaders would take a folder
// for a file of endless size), and no asset is read beyond kMaxBytes.

#include <string>

struct SDL_RWops;

namespace frontend {

class Assets {
public:
    explicit Assets(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }
    static constexpr long long kMaxBytes = 64ll << 20;

    std::string Resolve(const std::string& assetPath) const;
    bool Exists(const std::string& assetPath) const;
    // Reads the whole file; false when it cannot be read.
    bool Read(const std::string& assetPath, std::string& bytes) const;
    // Opens the file for reading through SDL; null when it cannot be (see the class comment).
    SDL_RWops* Open(const std::string& assetPath) const;

    // Writes one error line for `assetPath` the first time it is reported.
    // `key`, when given, tells problems of one asset apart (which text of a font) without being
    // logged: a label's text may hold a settings value, which never goes to the log.
    static void ReportOnce(const std::string& assetPath, const std::string& problem,
                           const std::string& key = {});

private:
    std::string root_;
};

}  // namespace frontend
