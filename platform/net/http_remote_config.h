#pragma once
// The remote configuration service of the desktop game: a GET of the configuration document from
// the address in the settings, through the HTTP client. A document that arrives and passes the
// checks becomes the current configuration (origin remote) and is kept, written whole (temporary
// file and rename), in the cache folder; the next run starts on that copy (origin cached). A fetch
// that fails (refused, timed out, HTTP error, too large, malformed) leaves the configuration in
// use and completes with origin cached when a copy was kept, else default. With no address, or
// one the address rule refuses, there is nothing to reach. The address itself is never logged.

#include <filesystem>
#include <string>

#include "platform/engine/remote_config.h"
#include "platform/net/config_document.h"
#include "platform/net/http_client.h"

namespace net {

class HttpRemoteConfig final : public engine::RemoteConfigService {
public:
    struct Options {
        std::string url;  // empty: nothing to reach
        double timeoutSeconds = 5;
        std::filesystem::path cacheDir;
        std::string userAgent = "Tilemoor";
    };
    static constexpr const char* kCacheFile = "remote_config.json";
    static constexpr size_t kMaxDocumentBytes = 64 * 1024;

    // Reads the kept copy, if any, from the cache folder.
    HttpRemoteConfig(Options options, HttpClient::Poster post);

    void Fetch(Done done) override;
    engine::ConfigEndpoint Endpoint() const override { return endpoint_; }

private:
    void LoadCache();
    void OnAnswer(const HttpResult& result, const Done& done);
    void Fail(const std::string& why, const Done& done);
    void WriteCache(const ConfigDocument& document);

    Options options_;
    engine::ConfigEndpoint endpoint_ = engine::ConfigEndpoint::None;
    bool cached_ = false;
    HttpClient client_;  // last: its threads end before the rest goes
};

}  // namespace net
