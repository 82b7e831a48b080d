// The HTTP client of the web build: the same interface as the desktop's (http_client.h), carried
// out by the browser's own fetching (emscripten's Fetch, over XMLHttpRequest) on the page's main
// thread, asynchronously, so no request blocks a frame. What differs from libcurl's form, since
// the browser decides it: redirects are followed by the browser (which keeps https from going
// down to http on an https page), TLS is the browser's, and the answer's bound is checked once
// it has arrived. A request that must wait for its answer (Perform) cannot run in a page and
// ends Unreachable.

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "platform/net/http_client.h"

namespace net {

namespace {

// One request under way: what the browser's callback needs, owned by the callback.
struct FetchFlight {
    HttpClient::Poster post;
    HttpClient::Done done;
    std::shared_ptr<bool> clientGone;
    size_t maxBodyBytes = 0;
    double timeoutSeconds = 0;
    double startedAt = 0;  // ms
    std::vector<std::string> headerWords;
    std::vector<const char*> headerPointers;
    std::string body;
};

HttpResult ResultOf(const emscripten_fetch_t& fetch, const FetchFlight& flight) {
    const long status = fetch.status;
    if (status >= 200 && status <= 299) {
        if (fetch.numBytes > flight.maxBodyBytes)
            return Failure(HttpOutcome::TooLarge, "the answer is too large", status);
        HttpResult ok;
        ok.outcome = HttpOutcome::Ok;
        ok.status = status;
        ok.body.assign(fetch.data, static_cast<size_t>(fetch.numBytes));
        return ok;
    }
    if (status != 0)
        return Failure(HttpOutcome::HttpError, "HTTP status " + std::to_string(status), status);
    // No answer at all: the deadline when it has passed, else the network (or the browser's
    // rules for the address) refused it.
    const double elapsed = (emscripten_get_now() - flight.startedAt) / 1000;
    if (flight.timeoutSeconds > 0 && elapsed >= flight.timeoutSeconds * 0.98)
        return Failure(HttpOutcome::Timeout, "timed out");
    return Failure(HttpOutcome::Unreachable, "no answer from the network");
}

void Finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<FetchFlight> flight(static_cast<FetchFlight*>(fetch->userData));
    HttpResult result = ResultOf(*fetch, *flight);
    emscripten_fetch_close(fetch);
    if (*flight->clientGone) return;
    // Handed over between frames, as the desktop's worker threads do.
    flight->post([gone = flight->clientGone, done = std::move(flight->done),
                  result = std::move(result)]() mutable {
        if (!*gone) done(std::move(result));
    });
}

}  // namespace

bool IsAllowedUrl(std::string_view url, bool* thisMachine) {
    return IsAllowedUrlText(url, thisMachine);
}

HttpResult Perform(const HttpRequest&, const std::function<bool()>&) {
    return Failure(HttpOutcome::Unreachable, "a browser page cannot wait for an answer");
}

HttpClient::HttpClient(Poster post) : post_(std::move(post)) {}

HttpClient::~HttpClient() {
    // Requests still under way finish in the browser; their results are dropped.
    if (clientGone_) *clientGone_ = true;
}

void HttpClient::JoinFinished() {}

void HttpClient::Send(HttpRequest request, Done done) {
    if (!clientGone_) clientGone_ = std::make_shared<bool>(false);
    auto fail = [this, &done](HttpOutcome outcome, const char* detail) {
        post_([done = std::move(done), result = Failure(outcome, detail)]() mutable {
            done(std::move(result));
        });
    };
    auto flight = std::make_unique<FetchFlight>();
    for (const std::string& line : request.headers) {
        if (line.find_first_of("\r\n") != std::string::npos)
            return fail(HttpOutcome::BadHeader, "a header line holds a line break");
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        flight->headerWords.push_back(line.substr(0, colon));
        flight->headerWords.push_back(value);
    }
    if (!IsAllowedUrl(request.url))
        return fail(HttpOutcome::BadAddress, "the address is not allowed");
    flight->headerWords.insert(flight->headerWords.begin(), {"Accept", "application/json"});
    if (request.method == HttpMethod::Post)
        flight->headerWords.insert(flight->headerWords.begin(),
                                   {"Content-Type", "application/json"});
    for (const std::string& word : flight->headerWords)
        flight->headerPointers.push_back(word.c_str());
    flight->headerPointers.push_back(nullptr);
    flight->post = post_;
    flight->done = std::move(done);
    flight->clientGone = clientGone_;
    flight->maxBodyBytes = request.maxBodyBytes;
    flight->timeoutSeconds = std::max(0.0, request.timeoutSeconds);
    flight->startedAt = emscripten_get_now();
    flight->body = std::move(request.body);

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, request.method == HttpMethod::Post ? "POST" : "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned long>(flight->timeoutSeconds * 1000);
    attributes.requestHeaders = flight->headerPointers.data();
    if (request.method == HttpMethod::Post) {
        attributes.requestData = flight->body.data();
        attributes.requestDataSize = flight->body.size();
    }
    attributes.onsuccess = Finished;
    attributes.onerror = Finished;
    attributes.userData = flight.release();
    emscripten_fetch(&attributes, request.url.c_str());
}

}  // namespace net
