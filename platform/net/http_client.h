#pragma once
// A small HTTP(S) client for the game's few outside requests: a GET of a document, or a POST of
// a JSON body. libcurl is loaded when the first address is checked or the first request runs,
// not at start; when it cannot be loaded (logged once) every address is refused and every
// request ends Unreachable, so the game runs offline. `HttpClient` runs each request with
// libcurl on a worker thread of its own and
// hands the result to the main thread through the poster it was made with (the world's
// main-thread queue), so the callback runs between frames; `Perform` runs one on the calling
// thread, for a caller that already has a thread of its own (the analytics uploader).
//
// What every request keeps to: only https, or plain http to this machine; TLS peers verified;
// one total deadline over every hop; at most `maxBodyBytes` of answer read; redirects of a GET
// followed by hand, at most `maxRedirects`, each hop checked by the same address rule and never
// from https down to http, the request's own header lines sent only to its first host; a POST
// never redirected, since its body may hold a secret that a redirect would hand to another host.
// Nothing of the address, the headers or the body goes into a result's `detail`, so a log line
// of it shows no secret. Destroying the client cancels what is still running, waits for its
// threads, and drops results not yet delivered.

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace net {

enum class HttpOutcome {
    Ok,                // a 2xx answer with its body
    BadAddress,        // the address breaks the address rule
    Unreachable,       // refused, no route, name not found, TLS failure
    Timeout,           // the deadline passed
    HttpError,         // an answer outside 2xx (status says which)
    TooLarge,          // the body is longer than the bound
    TooManyRedirects,  // more hops than allowed
    BadHeader,         // a header line holds a line break
    Cancelled,         // the client went away, or the caller's cancel said so
};

enum class HttpMethod { Get, Post };

struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::string body;                  // sent by a POST as application/json
    std::vector<std::string> headers;  // further "Name: value" lines, for the first host only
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

// A result that is not Ok: its outcome, what went wrong (never the address) and the status seen.
HttpResult Failure(HttpOutcome outcome, std::string detail, long status = 0);

// A short phrase for a log line: "timed out", "HTTP status 500", ...
std::string Describe(const HttpResult& result);

// Whether `url` may be fetched: https to any host, or http to this machine (localhost,
// 127.0.0.1, [::1]); no user name or password in it; no address when libcurl cannot be loaded.
// `thisMachine` tells whether the host is this machine.
bool IsAllowedUrl(std::string_view url, bool* thisMachine = nullptr);

// The same rule read from the address's text alone, where libcurl's parser is not at hand (the web
// build's client uses it); it also refuses a backslash, which browsers read as a slash.
bool IsAllowedUrlText(std::string_view url, bool* thisMachine = nullptr);

// Runs `request` to its end on the calling thread; `cancelled`, asked while it runs, ends it early
// with Cancelled once it says so.
HttpResult Perform(const HttpRequest& request, const std::function<bool()>& cancelled = {});

class HttpClient {
public:
    using Poster = std::function<void(std::function<void()>)>;
    using Done = std::function<void(HttpResult)>;

    explicit HttpClient(Poster post);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request on a worker thread; `done` runs once, through the poster, unless the
    // client is destroyed first.
    void Send(HttpRequest request, Done done);

private:
    struct Flight {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void JoinFinished();

    Poster post_;
    std::list<Flight> flights_;
    // The web build's form: set when the client goes, for requests the browser still runs.
    std::shared_ptr<bool> clientGone_;
};

}  // namespace net
