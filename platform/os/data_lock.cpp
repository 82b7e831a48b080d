#include "platform/os/data_lock.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace os {

#if !defined(_WIN32)

namespace {

// The process id that the holder wrote into the lock file, or "" when it cannot be read.
std::string HolderOf(int fd) {
    char buffer[32] = {};
    ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return {};
    std::string text(buffer, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return text;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kFileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        reason_ = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        if (error == EWOULDBLOCK) {
            std::string holder = HolderOf(fd_);
            state_ = State::Taken;
            reason_ = "the data folder " + dataDir.string() +
                      " is in use by another running Tilemoor" +
                      (holder.empty() ? std::string() : " (process " + holder + ")");
        } else {
            reason_ = "cannot lock " + file.string() + ": " + std::strerror(error);
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
        (void)written;  // the id only improves a message; the lock holds without it
    }
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

#else

// Windows: not locked yet; the desktop package targets Linux.
DataFolderLock::DataFolderLock(const std::filesystem::path&) {
    reason_ = "data folder locks are not available on this system";
}
DataFolderLock::~DataFolderLock() = default;

#endif

}  // namespace os
