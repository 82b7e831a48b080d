/*
 * Supplies the remote configuration from two sources, a copy kept on disk and an HTTP fetch.
 * Construction judges the address and loads the copy; Fetch then sends the request, and the answer
 * either parses, is kept and becomes current, or goes through Fail with the configuration in use
 * untouched. Both paths share cached_, which a loaded or newly written copy sets and which decides
 * the origin that a failure reports.
 */
#include "platform/net/http_remote_config.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

#include "platform/engine/log.h"

namespace net {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWhat = "Remote configuration: ";

void Problem(const std::string& text) { engine::Log::Error(kWhat + text); }

// Problems can accompany a document that is still accepted, so the callers log them and carry on.
void LogProblems(const ParsedConfig& parsed) {
    for (const std::string& line : parsed.problems) engine::Log::Error(line);
}

// The whole file when it is a regular file of at most `limit` bytes.
std::optional<std::string> ReadSmallFile(const fs::path& file, size_t limit) {
    // An error in either query also ends in nullopt, so a file that vanishes between the two
    // checks counts as unreadable.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > limit || ec)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return text.str();
}

// Writes `text` to a fresh file beside `target` and renames it over `target`, so a reader sees
// the old copy or the new one, never a part.
bool WriteWhole(const fs::path& target, const std::string& text, std::string& error) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::path temporary = target.parent_path() / (target.filename().string() + ".tmp-" +
                                                 std::to_string(std::random_device{}()));
    std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary.filename().string();
        return false;
    }
    // The bytes go from the C buffer to the system, then by fsync to the disk, all before the
    // rename; renaming first could leave the final name on an unfinished file after a power cut.
    bool ok =
        std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
#if __has_include(<unistd.h>)
    ok = ok && ::fsync(::fileno(file)) == 0;
#endif
    // fclose stands first in the expression so that the handle is closed even when an earlier step
    // failed.
    ok = std::fclose(file) == 0 && ok;
    if (ok) fs::rename(temporary, target, ec);
    if (!ok || ec) {
        // The message is taken before remove, which overwrites ec.
        error = ok ? ec.message() : "cannot write " + temporary.filename().string();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(Options options, HttpClient::Poster post)
    : options_(std::move(options)), client_(std::move(post)) {
    bool local = false;
    if (options_.url.empty()) {
        endpoint_ = engine::ConfigEndpoint::None;
    } else if (!IsAllowedUrl(options_.url, &local)) {
        Problem(
            "the address in the settings is not https (or http to this machine); "
            "nothing is fetched");
        endpoint_ = engine::ConfigEndpoint::None;
    } else {
        endpoint_ = local ? engine::ConfigEndpoint::ThisMachine : engine::ConfigEndpoint::Internet;
    }
    LoadCache();
}

void HttpRemoteConfig::LoadCache() {
    fs::path file = options_.cacheDir / kCacheFile;
    std::error_code ec;
    // An empty folder setting turns the cache off, here and in WriteCache.
    if (options_.cacheDir.empty() || !fs::exists(file, ec)) return;
    auto text = ReadSmallFile(file, kMaxDocumentBytes);
    ParsedConfig parsed = text ? ParseConfigDocument(*text) : ParsedConfig{};
    if (!parsed.document) {
        Problem("the kept copy " + file.filename().string() + " cannot be read; it is ignored");
        return;
    }
    LogProblems(parsed);
    current_ = {engine::ConfigOrigin::Cached, std::move(parsed.document->settings),
                std::move(parsed.document->assignment)};
    cached_ = true;
}

void HttpRemoteConfig::Fetch(Done done) {
    // Without a usable address done runs inside this call, before Fetch returns.
    if (endpoint_ == engine::ConfigEndpoint::None) {
        Fail("no address is set", done);
        return;
    }
    HttpRequest request;
    request.url = options_.url;
    request.timeoutSeconds = options_.timeoutSeconds;
    request.maxBodyBytes = kMaxDocumentBytes;
    request.userAgent = options_.userAgent;
    // The callback holds this. It relies on client_ being the last member, destroyed first, while
    // the members that OnAnswer uses still exist.
    client_.Send(std::move(request),
                 [this, done = std::move(done)](HttpResult result) { OnAnswer(result, done); });
}

void HttpRemoteConfig::OnAnswer(const HttpResult& result, const Done& done) {
    if (result.outcome != HttpOutcome::Ok) {
        Fail("the fetch failed (" + Describe(result) + ")", done);
        return;
    }
    ParsedConfig parsed = ParseConfigDocument(result.body);
    if (!parsed.document) {
        Fail("the fetched document is malformed (" + parsed.error + ")", done);
        return;
    }
    LogProblems(parsed);
    // The copy is written first because the next statement moves the settings and the assignment
    // out of the document. A failed write does not keep the document from becoming current.
    WriteCache(*parsed.document);
    current_ = {engine::ConfigOrigin::Remote, std::move(parsed.document->settings),
                std::move(parsed.document->assignment)};
    done({engine::ConfigOrigin::Remote, engine::ConfigRequestStatus::Success});
}

void HttpRemoteConfig::Fail(const std::string& why, const Done& done) {
    engine::ConfigOrigin origin =
        cached_ ? engine::ConfigOrigin::Cached : engine::ConfigOrigin::Default;
    engine::RemoteConfig::LogFetchFailure(why, origin);
    done({origin, engine::ConfigRequestStatus::Failed});
}

void HttpRemoteConfig::WriteCache(const ConfigDocument& document) {
    if (options_.cacheDir.empty()) return;
    std::string error;
    // A failed write leaves cached_ as it was, so a copy loaded earlier still counts.
    if (WriteWhole(options_.cacheDir / kCacheFile, SerializeConfigDocument(document), error))
        cached_ = true;
    else
        Problem("the fetched document cannot be kept (" + error + ")");
}

}  // namespace net
