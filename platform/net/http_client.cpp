#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/engine/log.h"
#include "platform/os/shared_library.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// The soname of the libcurl the program is built against (its ABI 4, every 7.x and 8.x).
constexpr const char* kCurlLibrary = "libcurl.so.4";

// libcurl's functions, bound by name when the first address is checked or the first request
// runs. The program does not link libcurl, so a run that never goes to the network (the default
// settings) does not load it and its TLS, Kerberos, LDAP and SSH libraries. Each pointer has the
// type of the real declaration; the variadic setopt and getinfo are called through the same
// variadic type.
#define TM_CURL_FUNCTIONS(X)               \
    X(global_init, curl_global_init)       \
    X(easy_init, curl_easy_init)           \
    X(easy_setopt, curl_easy_setopt)       \
    X(easy_perform, curl_easy_perform)     \
    X(easy_getinfo, curl_easy_getinfo)     \
    X(easy_strerror, curl_easy_strerror)   \
    X(easy_cleanup, curl_easy_cleanup)     \
    X(slist_append, curl_slist_append)     \
    X(slist_free_all, curl_slist_free_all) \
    X(url, curl_url)                       \
    X(url_set, curl_url_set)               \
    X(url_get, curl_url_get)               \
    X(url_cleanup, curl_url_cleanup)       \
    X(free, curl_free)
struct CurlApi {
    os::SharedLibrary library;
    TM_CURL_FUNCTIONS(TM_LIBRARY_FUNCTION)

    // Loads the library and binds every function; false with library.error() saying why.
    bool Load() { return library.Open(kCurlLibrary) TM_CURL_FUNCTIONS(TM_LIBRARY_BIND); }
};
#undef TM_CURL_FUNCTIONS

// libcurl, loaded and set up by the first caller on any thread (the others wait for it), or null
// when it cannot be loaded, which is logged once: then nothing is fetched and the game runs
// offline. curl_global_init runs here, once, before any other libcurl call of the process, as it
// must (it is not thread-safe in every libcurl the program may meet). The table is never freed:
// the library stays loaded to the end of the process and libcurl is never cleaned up, since its
// TLS library's exit handlers run at exit.
const CurlApi* Curl() {
    static const CurlApi* const api = []() -> const CurlApi* {
        std::string problem;
        std::unique_ptr<CurlApi> table(os::LoadTable<CurlApi>(problem));
        if (table) {
            const CURLcode code = table->global_init(CURL_GLOBAL_DEFAULT);
            if (code == CURLE_OK) return table.release();
            problem = std::string(kCurlLibrary) + ": cannot be set up (" +
                      table->easy_strerror(code) + ")";
        }
        engine::Log::Error(problem + "; the game makes no network request in this run");
        return nullptr;
    }();
    return api;
}

// The detail of a request's failure when libcurl cannot be loaded.
constexpr const char* kNoCurl = "the network library cannot be loaded";

struct UrlParts {
    std::string scheme;
    std::string host;
    bool hasCredentials = false;
};

// Splits an address with libcurl's own parser, so the rule sees the host curl would contact.
// Null when the address cannot be read.
std::optional<UrlParts> Split(const CurlApi& curl, std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    CURLU* handle = curl.url();
    if (!handle) return std::nullopt;
    std::string text(url);
    std::optional<UrlParts> parts;
    if (curl.url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        auto get = [&curl, handle](CURLUPart part) -> std::optional<std::string> {
            char* value = nullptr;
            if (curl.url_get(handle, part, &value, 0) != CURLUE_OK || !value) return std::nullopt;
            std::string copy(value);
            curl.free(value);
            return copy;
        };
        auto scheme = get(CURLUPART_SCHEME);
        auto host = get(CURLUPART_HOST);
        if (scheme && host && !host->empty()) {
            parts = UrlParts{*scheme, *host, get(CURLUPART_USER) || get(CURLUPART_PASSWORD)};
            for (std::string* s : {&parts->scheme, &parts->host})
                std::transform(s->begin(), s->end(), s->begin(),
                               [](unsigned char c) { return std::tolower(c); });
        }
    }
    curl.url_cleanup(handle);
    return parts;
}

bool IsThisMachine(const std::string& host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// What one request collects while curl runs it.
struct Transfer {
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;
    const std::function<bool()>* cancelled = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    if (transfer->body.size() + length > transfer->maxBody) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer
    }
    transfer->body.append(data, length);
    return length;
}

int CheckCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const std::function<bool()>& cancelled = *static_cast<Transfer*>(user)->cancelled;
    return cancelled && cancelled() ? 1 : 0;
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One hop: the request sent to `url` with `budget` left of the deadline.
struct Hop {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string location;
    std::string error;
};

// `ownHeaders` tells whether the request's own header lines go along (only to its first host).
Hop RunHop(const CurlApi& api, const HttpRequest& request, const std::string& url, bool ownHeaders,
           Clock::duration budget, Transfer& transfer) {
    Hop hop;
    CURL* curl = api.easy_init();
    if (!curl) {
        hop.code = CURLE_FAILED_INIT;
        return hop;
    }
    long millis = std::max<long>(
        1,
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count()));
    curl_slist* headers = api.slist_append(nullptr, "Accept: application/json");
    if (request.method == HttpMethod::Post) {
        headers = api.slist_append(headers, "Content-Type: application/json");
        // The body goes at once rather than after a wait for "100 Continue".
        headers = api.slist_append(headers, "Expect:");
        api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
        api.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    }
    if (ownHeaders)
        for (const std::string& line : request.headers)
            headers = api.slist_append(headers, line.c_str());
    api.easy_setopt(curl, CURLOPT_URL, url.c_str());
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, millis);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, millis);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    api.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // the bound applies to decoded bytes
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    hop.code = api.easy_perform(curl);
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &hop.status);
    char* location = nullptr;
    if (api.easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        hop.location = location;
    // libcurl's own phrase for the failure: its detailed message names the host, which stays out
    // of the log with the rest of the address.
    hop.error = api.easy_strerror(hop.code);
    api.easy_cleanup(curl);
    api.slist_free_all(headers);
    return hop;
}

}  // namespace

HttpResult Perform(const HttpRequest& request, const std::function<bool()>& cancelled) {
    for (const std::string& line : request.headers)
        if (line.find_first_of("\r\n") != std::string::npos)
            return Failure(HttpOutcome::BadHeader, "a header line holds a line break");
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::max(0.0, request.timeoutSeconds)));
    const CurlApi* curl = Curl();
    if (!curl) return Failure(HttpOutcome::Unreachable, kNoCurl);
    std::string url = request.url;
    bool secure = false;
    std::string firstHost;
    for (int hop = 0;; ++hop) {
        auto parts = Split(*curl, url);
        bool local = false;
        if (!parts || !IsAllowedUrl(url, &local))
            return Failure(HttpOutcome::BadAddress, hop == 0 ? "the address is not allowed"
                                                             : "a redirect leads to an address "
                                                               "that is not allowed");
        if (secure && parts->scheme != "https")
            return Failure(HttpOutcome::BadAddress, "a redirect leaves https");
        secure = parts->scheme == "https";
        if (hop == 0) firstHost = parts->host;
        Clock::duration budget = deadline - Clock::now();
        if (budget <= Clock::duration::zero()) return Failure(HttpOutcome::Timeout, "timed out");

        Transfer transfer;
        transfer.maxBody = request.maxBodyBytes;
        transfer.cancelled = &cancelled;
        // A header line may carry a secret meant for the first host only.
        Hop result = RunHop(*curl, request, url, parts->host == firstHost, budget, transfer);
        switch (result.code) {
            case CURLE_OK:
                break;
            case CURLE_OPERATION_TIMEDOUT:
                return Failure(HttpOutcome::Timeout, "timed out");
            case CURLE_ABORTED_BY_CALLBACK:
                return Failure(HttpOutcome::Cancelled, "cancelled");
            case CURLE_FILESIZE_EXCEEDED:
                return Failure(HttpOutcome::TooLarge, "the answer is too large");
            case CURLE_WRITE_ERROR:
                if (transfer.tooLarge)
                    return Failure(HttpOutcome::TooLarge, "the answer is too large");
                [[fallthrough]];
            default:
                return Failure(HttpOutcome::Unreachable, result.error);
        }
        // A POST's redirect is an answer like any other outside 2xx: it is not followed.
        if (IsRedirect(result.status) && !result.location.empty() &&
            request.method == HttpMethod::Get) {
            if (hop + 1 > request.maxRedirects)
                return Failure(HttpOutcome::TooManyRedirects, "too many redirects", result.status);
            url = result.location;
            continue;
        }
        if (result.status < 200 || result.status > 299)
            return Failure(HttpOutcome::HttpError, "HTTP status " + std::to_string(result.status),
                           result.status);
        HttpResult ok;
        ok.outcome = HttpOutcome::Ok;
        ok.status = result.status;
        ok.body = std::move(transfer.body);
        return ok;
    }
}

bool IsAllowedUrl(std::string_view url, bool* thisMachine) {
    const CurlApi* curl = Curl();
    if (!curl) return false;
    auto parts = Split(*curl, url);
    if (!parts || parts->hasCredentials) return false;
    bool local = IsThisMachine(parts->host);
    if (thisMachine) *thisMachine = local;
    return parts->scheme == "https" || (parts->scheme == "http" && local);
}

HttpClient::HttpClient(Poster post) : post_(std::move(post)) {}

HttpClient::~HttpClient() {
    for (Flight& flight : flights_) flight.cancelled->store(true);
    for (Flight& flight : flights_)
        if (flight.thread.joinable()) flight.thread.join();
}

void HttpClient::JoinFinished() {
    for (auto it = flights_.begin(); it != flights_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = flights_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpClient::Send(HttpRequest request, Done done) {
    JoinFinished();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    Flight flight{{}, cancelled, finished};
    flight.thread = std::thread([post = post_, cancelled, finished, request = std::move(request),
                                 done = std::move(done)]() mutable {
        HttpResult result = Perform(request, [&cancelled] { return cancelled->load(); });
        if (!cancelled->load())
            post([cancelled, done = std::move(done), result = std::move(result)]() mutable {
                if (!cancelled->load()) done(std::move(result));
            });
        finished->store(true);
    });
    flights_.push_back(std::move(flight));
}

}  // namespace net
