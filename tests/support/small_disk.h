#pragma once
// A small file system that a test can fill and free: a tmpfs of a few hundred KiB mounted on a
// fresh folder, unmounted and removed afterwards. Mounting needs root (CI runs as root); without
// it `Available` is false and `WhyUnavailable` says why, for GTEST_SKIP.

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(size_t kib = 512) {
        if (::geteuid() != 0) {
            why_ = "mounting a small tmpfs to fill needs root, and this test runs as a user";
            return;
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tm-small-disk-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        std::string options = "size=" + std::to_string(kib) + "k,mode=0700";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
            std::filesystem::remove(path_);
            path_.clear();
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove(path_, ec);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Available() const { return mounted_; }
    const std::string& WhyUnavailable() const { return why_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes a filler file until no byte is left.
    void Fill() {
        std::ofstream filler(path_ / "filler", std::ios::binary | std::ios::app);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }
    // Removes the filler: the space is back.
    void Free() {
        std::error_code ec;
        std::filesystem::remove(path_ / "filler", ec);
    }

private:
    std::filesystem::path path_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace testsupport
