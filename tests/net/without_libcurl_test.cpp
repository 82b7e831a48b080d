// The network pieces on a machine whose libcurl cannot be loaded. CTest runs this program with a
// folder first on the loader's search path that holds a "libcurl.so.4" which is no library, so
// loading libcurl fails as it does where the library is missing or broken: making the client and
// the remote configuration service with no address loads nothing, the first request or address
// check tries once and logs one line naming the library and why, and every request then ends
// Unreachable, as with no network, on the calling thread and through the client alike.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/net/http_client.h"
#include "platform/net/http_remote_config.h"
#include "tests/net/test_server.h"
#include "tests/support/log_capture.h"

namespace {

TEST(WithoutLibcurl, TheGameRunsOfflineAfterOneLineSayingWhy) {
    testsupport::LogCapture log;
    TestServer server;  // listening, so only the missing library can fail the requests
    server.server().Get("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    engine::World world;
    auto post = [&world](std::function<void()> work) { world.Post(std::move(work)); };
    {
        net::HttpClient client(post);
        net::HttpRemoteConfig remote({}, post);
        EXPECT_EQ(remote.Endpoint(), engine::ConfigEndpoint::None);
    }
    EXPECT_TRUE(log.Errors().empty()) << "nothing tried to load libcurl: " << log.Errors()[0];

    net::HttpRequest request;
    request.url = server.Url("/config");
    net::HttpResult first = net::Perform(request);
    EXPECT_EQ(first.outcome, net::HttpOutcome::Unreachable);
    EXPECT_EQ(net::Describe(first), "the network library cannot be loaded");
    ASSERT_EQ(log.Errors().size(), 1u);
    const std::string line = log.Errors()[0];
    EXPECT_NE(line.find("libcurl.so.4: cannot be loaded ("), std::string::npos) << line;
    EXPECT_NE(line.find("no network request"), std::string::npos) << line;

    EXPECT_FALSE(net::IsAllowedUrl(server.Url("/config")));
    net::HttpClient client(post);
    std::optional<net::HttpResult> sent;
    client.Send(request, [&sent](net::HttpResult result) { sent = std::move(result); });
    ASSERT_TRUE(StepUntil(world, [&sent] { return sent.has_value(); }));
    EXPECT_EQ(sent->outcome, net::HttpOutcome::Unreachable);
    EXPECT_EQ(log.Errors().size(), 1u) << "the failure is told once: " << log.Errors().back();
}

}  // namespace
