#pragma once
// A small HTTP(S) client for the game's few outside requests. Each GET runs with libcurl on a
// worker thread of its own; the result is handed to the main thread through the poster the
// client was made with (the world's main-thread queue), so the callback runs between frames.
//
// What every request keeps to: only https, or plain http to this machine; TLS peers verified;
// one total deadline over every hop; at most `maxBodyBytes` of body read; redirects followed by
// hand, at most `maxRedirects`, each hop checked by the same address rule and never from https
// down to http. Destroying the client cancels what is still running, waits for its threads, and
// drops results not yet delivered.

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace net {

enum class HttpOutcome {
    Ok,                // a 2xx answer with its body
    BadAddress,        // the address breaks the address rule
    Unreachable,       // refused, no route, name not found, TLS failure
    Timeout,           // the deadline passed
    HttpError,         // an answer outside 2xx (status says which)
    TooLarge,          // the body is longer than the bound
    TooManyRedirects,  // more hops than allowed
    Cancelled,         // the client went away
};

struct HttpRequest {
    std::string url;
    double timeoutSeconds = 5;
    size_t maxBodyBytes = 64 * 1024;
    int maxRedirects = 5;
    std::string userAgent = "Tilemoor";
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Cancelled;
    long status = 0;     // the last HTTP status seen, 0 when none
    std::string body;    // only for Ok
    std::string detail;  // what went wrong, for a log line (never the address)
};

// A short phrase for a log line: "timed out", "HTTP status 500", ...
std::string Describe(const HttpResult& result);

// Whether `url` may be fetched: https to any host, or http to this machine (localhost,
// 127.0.0.1, [::1]); no user name or password in it. `thisMachine` tells whether the host is
// this machine.
bool IsAllowedUrl(std::string_view url, bool* thisMachine = nullptr);

class HttpClient {
public:
    using Poster = std::function<void(std::function<void()>)>;
    using Done = std::function<void(HttpResult)>;

    explicit HttpClient(Poster post);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; `done` runs once, through the poster, unless the client is destroyed
    // first.
    void Get(HttpRequest request, Done done);

private:
    struct Flight {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void JoinFinished();

    Poster post_;
    std::list<Flight> flights_;
};

}  // namespace net
