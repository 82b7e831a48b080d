#pragma once
// The local record of analytics reports. Each report is stamped once (`StampedEvent`: its own
// random id, the wall-clock time, the random install id) and written as one JSON line:
//   - to the event log in the data folder, events.jsonl, which is bounded: past kEventLogBytes
//     it becomes events.jsonl.1 (replacing an older one) and a new file starts;
//   - in headless runs to the --events-out file, in the automation format
//     {"t": <game seconds>, "receiver": ..., "name": ..., ...the report's own fields...}.
// The install id is a random identifier made on the first run and kept in the data folder; it
// names the installation, never the player, and no report carries personal data.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/analytics.h"

namespace os {

struct StampedEvent {
    engine::AnalyticsEvent event;
    std::string id;         // random UUID, version 4
    std::string installId;  // see LoadOrCreateInstallId
    std::string wallTime;   // UTC, ISO 8601 with milliseconds
};

// A new random UUID (version 4) in its usual text form.
std::string NewUuid();
// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string WallTimeNow();
StampedEvent Stamp(engine::AnalyticsEvent event, const std::string& installId);

// The report's fields as a JSON object, in the order made.
nlohmann::ordered_json FieldsJson(const engine::AnalyticsEvent& event);
// The automation line: {"t", "receiver", "name", fields...} on one line.
std::string AutomationLine(const engine::AnalyticsEvent& event);
// The event log line: {"id", "install_id", "t", "wall", "receiver", "name", "fields"}.
std::string EventLogLine(const StampedEvent& stamped);

inline constexpr const char* kInstallIdFileName = "install-id";
// Reads the install id kept in `dataDir`, or makes and keeps a new one. A file that does not
// hold a well-formed id is replaced. When the folder cannot be written (or the disk is full) the
// id lives for the run, and no file is left for it.
std::string LoadOrCreateInstallId(const std::filesystem::path& dataDir);

// An append-only file of JSON lines, one write and flush a line so that a crash loses no line
// already written; rotated past `rotateBytes` when that is not 0. Thread-safe.
class JsonLinesFile {
public:
    static std::unique_ptr<JsonLinesFile> Open(const std::filesystem::path& file, bool truncate,
                                               std::uintmax_t rotateBytes, std::string* error);
    ~JsonLinesFile();
    void Append(const std::string& line);

private:
    JsonLinesFile(std::filesystem::path file, std::FILE* f, std::uintmax_t size,
                  std::uintmax_t rotateBytes)
        : path_(std::move(file)), file_(f), size_(size), rotateBytes_(rotateBytes) {}
    void Rotate();

    std::mutex mutex_;
    std::filesystem::path path_;
    std::FILE* file_;
    std::uintmax_t size_;
    std::uintmax_t rotateBytes_;
};

inline constexpr const char* kEventLogFileName = "events.jsonl";
inline constexpr std::uintmax_t kEventLogBytes = 1024 * 1024;

}  // namespace os
