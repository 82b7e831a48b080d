#pragma once
// A fresh, private folder for a headless run that was given no data folder, removed when the run
// ends. Its name ("tilemoor-run-<process id>-<random>" in the system's temporary folder) is made
// by mkdtemp, so it is never one that exists already. A run that is killed cannot remove its
// folder; the next run sweeps such leftovers at its start: a folder of this pattern, owned by
// this user, a minute old or more, whose data-folder lock nobody holds.

#include <filesystem>
#include <string>

namespace os {

class ScratchDir {
public:
    static constexpr const char* kPrefix = "tilemoor-run-";

    // Sweeps stale scratch folders, then makes a new one; path() is empty when that failed.
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Removes the stale scratch folders under `tempDir` (see the class comment); returns how many.
    static int SweepStale(const std::filesystem::path& tempDir);

private:
    std::filesystem::path path_;
};

}  // namespace os
