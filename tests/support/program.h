#pragma once
// Runs another program for a test, as a player or a script would start it: its own process, its
// standard output and error collected together, and optionally without the rights to write
// folders it does not own (a root test run drops to the "nobody" account for that, since root
// ignores file permissions).

#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramRun {
    int code = -1;       // exit code; -N when killed by signal N
    std::string output;  // standard output and error, interleaved
};

struct ProgramOptions {
    std::vector<std::pair<std::string, std::string>> env;  // set in the child only
    bool unprivileged = false;                             // as "nobody" when the test runs as root
};

// A copy of `program` (and the `share/tilemoor` asset folder beside its folder) that the
// "nobody" account can reach: the build may lie below a folder only its owner may enter (a
// checkout in a private temporary folder), where an unprivileged exec of the original fails.
// Made once per program for the life of the test process, and removed at its end.
inline std::string ReachableByEveryone(const std::string& program) {
    namespace fs = std::filesystem;
    struct Copies {
        std::map<std::string, std::string> made;
        std::vector<fs::path> folders;
        ~Copies() {
            std::error_code ec;
            for (const fs::path& folder : folders) fs::remove_all(folder, ec);
        }
    };
    static Copies copies;
    if (auto found = copies.made.find(program); found != copies.made.end()) return found->second;
    std::string pattern = (fs::temp_directory_path() / "tm-program-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return program;
    const fs::path root = pattern;
    copies.folders.push_back(root);
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    std::error_code ec;
    fs::create_directories(root / "bin", ec);
    fs::create_directories(root / "share", ec);
    const fs::path exe = root / "bin" / fs::path(program).filename();
    fs::copy_file(program, exe, ec);
    const fs::path assets = fs::path(program).parent_path().parent_path() / "share" / "tilemoor";
    if (fs::exists(assets))
        fs::copy(fs::canonical(assets, ec), root / "share" / "tilemoor",
                 fs::copy_options::recursive, ec);
    for (const fs::path& folder : {root, root / "bin", root / "share"})
        fs::permissions(folder, open, ec);
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        fs::permissions(entry.path(),
                        entry.is_directory() || entry.path() == exe
                            ? open
                            : fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read,
                        ec);
    copies.made[program] = exe.string();
    return exe.string();
}

// A started program with its output on a pipe; Finish waits for it.
class Program {
public:
    Program(const std::vector<std::string>& argv, const ProgramOptions& options = {}) {
        const std::string reachable = options.unprivileged && geteuid() == 0 && !argv.empty()
                                          ? ReachableByEveryone(argv[0])
                                          : std::string();
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
            if (options.unprivileged && geteuid() == 0) {
                const gid_t none = 65534;
                if (setgroups(1, &none) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(126);
            }
            std::vector<std::string> copies = argv;
            if (!reachable.empty()) copies[0] = reachable;
            std::vector<char*> args;
            for (std::string& a : copies) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~Program() {
        if (pid_ > 0 && !finished_) {
            kill(pid_, SIGKILL);
            Finish();
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // What has been read so far, and reading the next piece of it (false at the end).
    const std::string& output() const { return output_; }
    bool Read() { return ReadSome(); }

    // Reads what is printed up to the first line containing `text` (or the end); true if seen.
    bool WaitForLine(const std::string& text) {
        while (true) {
            size_t at = output_.find(text);
            if (at != std::string::npos && output_.find('\n', at) != std::string::npos) return true;
            if (!ReadSome()) return false;
        }
    }

    // Waits for the end; returns the exit code and everything printed.
    ProgramRun Finish() {
        while (ReadSome()) {
        }
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        finished_ = true;
        if (out_ >= 0) close(out_);
        out_ = -1;
        ProgramRun run;
        run.output = output_;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return run;
    }

private:
    bool ReadSome() {
        if (out_ < 0) return false;
        char buffer[4096];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool finished_ = false;
    std::string output_;
};

// A fresh folder that others may enter (the unprivileged runs read scripts from it).
class OpenFolder {
public:
    OpenFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tm-start-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        std::filesystem::permissions(
            path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                       std::filesystem::perms::group_read | std::filesystem::perms::others_exec |
                       std::filesystem::perms::others_read);
    }
    ~OpenFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    // Writes a script into the folder and returns its path.
    std::string Script(const std::string& name, const std::string& text) const {
        std::filesystem::path file = path_ / name;
        std::ofstream(file) << text;
        std::filesystem::permissions(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// The whole content of `file`; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    for (char buffer[4096]; in.read(buffer, sizeof buffer) || in.gcount() > 0;)
        text.append(buffer, static_cast<size_t>(in.gcount()));
    return text;
}

inline ProgramRun RunProgram(const std::vector<std::string>& argv,
                             const ProgramOptions& options = {}) {
    return Program(argv, options).Finish();
}

}  // namespace testsupport
