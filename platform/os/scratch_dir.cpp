#include "platform/os/scratch_dir.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "platform/os/data_lock.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace os {

namespace fs = std::filesystem;

namespace {

// A folder younger than this may belong to a run that has not taken its lock yet.
constexpr auto kMinimumAge = std::chrono::minutes(1);

// Whether `dir` is a real folder (not a link) owned by this user.
bool OwnFolder(const fs::path& dir) {
#if !defined(_WIN32)
    struct stat info {};
    return ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
#else
    std::error_code ec;
    return fs::symlink_status(dir, ec).type() == fs::file_type::directory;
#endif
}

}  // namespace

int ScratchDir::SweepStale(const fs::path& tempDir) {
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(tempDir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        if (!dir.filename().string().starts_with(kPrefix) || !OwnFolder(dir)) continue;
        std::error_code timeError;
        auto changed = fs::last_write_time(dir, timeError);
        if (timeError || now - changed < kMinimumAge) continue;
        DataFolderLock lock(dir);  // held while the folder goes, so no run can start on it
        if (lock.state() != DataFolderLock::State::Held) continue;
        std::error_code removeError;
        fs::remove_all(dir, removeError);
        if (!removeError) ++removed;
    }
    return removed;
}

ScratchDir::ScratchDir() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) return;
    SweepStale(temp);
#if !defined(_WIN32)
    std::string pattern =
        (temp / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;  // mkdtemp makes it 0700
#else
    for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
        fs::path p = temp / (std::string(kPrefix) + std::to_string(std::rand()));
        if (fs::create_directory(p, ec)) path_ = p;
    }
#endif
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace os
