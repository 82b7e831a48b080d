// The parts of the HTTP client that its desktop form (http_client.cpp, libcurl) and its web form
// (http_client_fetch.cpp, the browser) share.
#include "platform/net/http_client.h"

#include <algorithm>
#include <cctype>

namespace net {

HttpResult Failure(HttpOutcome outcome, std::string detail, long status) {
    HttpResult result;
    result.outcome = outcome;
    result.status = status;
    result.detail = std::move(detail);
    return result;
}

std::string Describe(const HttpResult& result) {
    switch (result.outcome) {
        case HttpOutcome::Ok:
            return "answered";
        case HttpOutcome::HttpError:
            return "HTTP status " + std::to_string(result.status);
        default:
            return result.detail;
    }
}

bool IsAllowedUrlText(std::string_view url, bool* thisMachine) {
    // A browser reads a backslash as a slash in an http address, so one is refused rather than
    // read differently here and there.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f || c == '\\') return false;
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    std::string scheme(url.substr(0, schemeEnd));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string_view rest = url.substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // A user name or password in the address is refused, as on the desktop.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    std::string host(authority);
    if (host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else if (size_t colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty()) return false;
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool local = host == "localhost" || host == "127.0.0.1" || host == "[::1]";
    if (thisMachine) *thisMachine = local;
    return scheme == "https" || (scheme == "http" && local);
}

}  // namespace net
