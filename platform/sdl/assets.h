#pragma once
// Where the front end finds its files: asset paths such as "fonts/X.ttf" or "art/tile.svg" are
// relative to the asset root given by the host (an absolute path is taken as it is, for tools).
// A file that is missing or unreadable is reported once per path and process, so a scene that
// names it every frame writes one log line, not one a frame.

#include <string>

namespace frontend {

class Assets {
public:
    explicit Assets(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }
    std::string Resolve(const std::string& assetPath) const;
    bool Exists(const std::string& assetPath) const;
    // Reads the whole file; false when it cannot be read.
    bool Read(const std::string& assetPath, std::string& bytes) const;

    // Writes one error line for `assetPath` the first time it is reported.
    static void ReportOnce(const std::string& assetPath, const std::string& problem);

private:
    std::string root_;
};

}  // namespace frontend
