#pragma once
// The exclusive lock on a data folder, held for the life of the process, so that two games never
// play on one player record (each would overwrite what the other earned). The lock is an advisory
// lock (flock) on the file "tilemoor.lock" in the folder; the system drops it when the process
// ends in any way, killed included, so a crash never leaves the folder locked. The file holds the
// process id of the holder, for the message that names it.
//
// A folder where no lock file can be made (read-only, a file in the way) is not locked: the store
// keeps nothing there then either, so no progress can be lost to a second game.

#include <filesystem>
#include <string>

namespace os {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "tilemoor.lock";

    enum class State {
        Held,         // this process holds the lock
        Taken,        // another running process holds it
        Unavailable,  // no lock file could be made; the folder is not locked
    };

    // Tries once, without waiting, to lock `dataDir` (which must exist).
    explicit DataFolderLock(const std::filesystem::path& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    // Why the lock is Taken or Unavailable, naming the folder (and the holder's process id when
    // it is known); empty when Held.
    const std::string& reason() const { return reason_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string reason_;
};

}  // namespace os
