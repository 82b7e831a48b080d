#pragma once
// What the fuzz targets share: a private folder for the run, and a log that swallows the lines
// (the targets look for crashes and sanitizer reports, not messages).

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/engine/log.h"

namespace fuzzsupport {

// The run's own temporary folder, made on first use and kept for the life of the process.
inline const std::filesystem::path& RunFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tm-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

inline void QuietLog() {
    static const int sink = engine::Log::AddSink([](double, engine::LogLevel, std::string_view) {});
    (void)sink;
}

}  // namespace fuzzsupport
