/*
 * Gives analytics events their identity and time, turns them into single JSON lines and appends
 * those lines to files that can rotate. Stamp adds a fresh id, the install id and the wall time,
 * and EventLogLine writes the stamped form; AutomationLine writes a flat form without the stamp.
 * The install id is kept in the data folder, so later runs find the same one. The id generator and
 * each JsonLinesFile have a mutex of their own.
 */
#include "platform/os/event_log.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>

namespace os {

namespace {

// A generator seeded from the system's random device, apart from the game's seeded source.
std::mt19937_64& Generator() {
    static std::mt19937_64 generator = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    return generator;
}

// The generator changes its state with each draw, so callers hold this mutex while they use it.
std::mutex& GeneratorMutex() {
    static std::mutex mutex;
    return mutex;
}

// Checks the shape only, 36 characters with dashes in the four usual places; the version and
// variant digits are not looked at, and capitals pass.
bool IsUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Game seconds rounded to milliseconds.
double Seconds3(double t) { return std::round(t * 1000.0) / 1000.0; }

void PutField(nlohmann::ordered_json& into, const std::string& key,
              const engine::AnalyticsValue& value) {
    // The visit assigns the value in the type the variant holds, so a number is not turned into
    // text. A key already present is overwritten.
    std::visit([&](const auto& v) { into[key] = v; }, value);
}

}  // namespace

std::string NewUuid() {
    std::array<uint8_t, 16> bytes;
    {
        std::lock_guard lock(GeneratorMutex());
        uint64_t a = Generator()();
        uint64_t b = Generator()();
        // Shifting fixes the byte order, whatever the order of the machine.
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<uint8_t>(a >> (8 * i));
            bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
        }
    }
    // The mask keeps the low half of the byte and sets the high half to 4: 0xab becomes 0x4b. The
    // next line sets the top two bits to 10, so 0xff becomes 0xbf.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where IsUuid
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

std::string WallTimeNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char out[40];
    std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(millis));
    return out;
}

StampedEvent Stamp(engine::AnalyticsEvent event, const std::string& installId) {
    return {std::move(event), NewUuid(), installId, WallTimeNow()};
}

nlohmann::ordered_json FieldsJson(const engine::AnalyticsEvent& event) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.fields) PutField(fields, key, value);
    return fields;
}

std::string AutomationLine(const engine::AnalyticsEvent& event) {
    nlohmann::ordered_json line;
    line["t"] = Seconds3(event.gameSeconds);
    line["receiver"] = event.receiver;
    line["name"] = event.name;
    // Fields share the top level here, so a field called "name" would replace the event's own;
    // EventLogLine nests them and has no such clash.
    for (const auto& [key, value] : event.fields) PutField(line, key, value);
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string EventLogLine(const StampedEvent& stamped) {
    nlohmann::ordered_json line;
    line["id"] = stamped.id;
    line["install_id"] = stamped.installId;
    line["t"] = Seconds3(stamped.event.gameSeconds);
    line["wall"] = stamped.wallTime;
    line["receiver"] = stamped.event.receiver;
    line["name"] = stamped.event.name;
    line["fields"] = FieldsJson(stamped.event);
    // Without indentation the dump stays on one line, since line breaks inside strings are
    // escaped. Invalid UTF-8 is replaced, where the default handler would throw.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string LoadOrCreateInstallId(const std::filesystem::path& dataDir) {
    std::filesystem::path file = dataDir / kInstallIdFileName;
    {
        std::ifstream in(file);
        std::string id;
        // A missing, empty or damaged file falls through to a new id.
        if (in && std::getline(in, id) && IsUuid(id)) return id;
    }
    std::string id = NewUuid();
    std::filesystem::path temp = file;
    temp += ".new";
    std::error_code ec;
    {
        // Kept only when the whole line reached the file: the write and the close are checked
        // (a full disk fails at the close), so no empty id file is ever left.
        std::ofstream out(temp, std::ios::trunc);
        out << id << "\n";
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            // The id still serves this run, but with no file kept the next run makes another.
            return id;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return id;
}

std::unique_ptr<JsonLinesFile> JsonLinesFile::Open(const std::filesystem::path& file, bool truncate,
                                                   std::uintmax_t rotateBytes, std::string* error) {
    std::FILE* f = std::fopen(file.string().c_str(), truncate ? "wb" : "ab");
    if (f == nullptr) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    std::error_code ec;
    // Appending starts from the length already on disk, so lines of earlier runs count towards the
    // rotation.
    std::uintmax_t size = truncate ? 0 : std::filesystem::file_size(file, ec);
    if (ec) size = 0;
    return std::unique_ptr<JsonLinesFile>(new JsonLinesFile(file, f, size, rotateBytes));
}

JsonLinesFile::~JsonLinesFile() {
    if (file_) std::fclose(file_);
}

void JsonLinesFile::Append(const std::string& line) {
    std::lock_guard lock(mutex_);
    // A limit of 0 means no rotation, and an empty file takes even an oversized line. With a limit
    // of 100 and 90 bytes written, a line of 9 still fits with its line break; a line of 10 makes
    // 101 and rotates first.
    if (rotateBytes_ != 0 && size_ > 0 && size_ + line.size() + 1 > rotateBytes_) Rotate();
    // Rotate may fail to reopen the file. Then size_ is 0, which also keeps later calls from
    // rotating and closing a null handle; their lines are dropped.
    if (file_ == nullptr) return;
    std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
    size_ += text.size();
}

void JsonLinesFile::Rotate() {
    // Append calls this with mutex_ held. The file is closed before the rename because Windows may
    // refuse to rename an open one.
    std::fclose(file_);
    std::filesystem::path old = path_;
    old += ".1";
    std::error_code ec;
    std::filesystem::rename(path_, old, ec);
    file_ = std::fopen(path_.string().c_str(), "wb");
    size_ = 0;
}

}  // namespace os
