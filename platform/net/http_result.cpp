/*
 * Builds HTTP results for failures and turns a result into short text: a fixed word for success,
 * the status for an HTTP error, the stored detail otherwise.
 */
#include "platform/net/http_client.h"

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

}  // namespace net
