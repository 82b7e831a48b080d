// The HTTP client against a local server: an answer, a redirect, and every way a request fails
// (slow past the deadline, HTTP error, oversize body with and without a declared length, redirect
// loop, redirect to a refused address, nobody listening), plus the address rule; and a POST of a
// JSON body with its headers, which keeps the same rules, is never redirected and never shows its
// secrets in a result.

#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "tests/net/test_server.h"

namespace {

using net::HttpOutcome;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server.server();
        s.Get("/config", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"settings": {"CHAL_COST": 7}})", "application/json");
        });
        s.Get("/hop",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/config"); });
        s.Get("/loop",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/away", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://example.invalid/config");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            server.Stall(std::chrono::seconds(10));
            res.set_content("{}", "application/json");
        });
        s.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(70 * 1024, 'x'), "application/json");
        });
        s.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(postsMutex);
            posts.push_back(req);
            res.status = 201;
            res.set_content(R"({"status":1})", "application/json");
        });
        s.Post("/collect-hop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 307;
            res.set_header("Location", "/collect");
        });
        s.Post("/slow-collect", [this](const httplib::Request&, httplib::Response& res) {
            server.Stall(std::chrono::seconds(10));
            res.set_content("{}", "application/json");
        });
        s.Get("/echo-key", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Api-Key"), "text/plain");
        });
        s.Get("/hop-echo-key", [this](const httplib::Request& req, httplib::Response& res) {
            // To the same server under the other name of this machine when asked.
            std::string host = req.has_param("other") ? "localhost" : "127.0.0.1";
            res.set_redirect("http://" + host + ":" + std::to_string(server.port()) + "/echo-key");
        });
        s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 200 * 1024) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string block(8 * 1024, 'y');
                                                 return sink.write(block.data(), block.size());
                                             });
        });
    }

    // Runs one GET to completion through the world's queue.
    net::HttpResult Get(const std::string& url, double timeout = 5) {
        std::optional<net::HttpResult> result;
        net::HttpRequest request;
        request.url = url;
        request.timeoutSeconds = timeout;
        client.Send(request, [&](net::HttpResult r) { result = std::move(r); });
        EXPECT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
        return result.value_or(net::HttpResult{});
    }

    // A POST of `body` to `url` with the key in a header, on this thread.
    static net::HttpResult Post(const std::string& url, const std::string& body,
                                std::vector<std::string> headers = {"X-Api-Key: phc-secret-key"},
                                std::function<bool()> cancelled = {}) {
        net::HttpRequest request;
        request.url = url;
        request.method = net::HttpMethod::Post;
        request.body = body;
        request.headers = std::move(headers);
        return net::Perform(request, cancelled);
    }
    std::vector<httplib::Request> Posts() {
        std::lock_guard lock(postsMutex);
        return posts;
    }

    std::mutex postsMutex;
    std::vector<httplib::Request> posts;
    TestServer server;
    engine::World world;
    net::HttpClient client{[this](std::function<void()> work) { world.Post(std::move(work)); }};
};

TEST_F(HttpClientTest, AnAnswerArrivesOnTheMainThreadQueueWithItsBody) {
    std::optional<net::HttpResult> result;
    net::HttpRequest request;
    request.url = server.Url("/config");
    client.Send(request, [&](net::HttpResult r) { result = std::move(r); });
    // Nothing is delivered outside a frame, however long the worker has been done.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
    EXPECT_EQ(result->outcome, HttpOutcome::Ok);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, R"({"settings": {"CHAL_COST": 7}})");
}

TEST_F(HttpClientTest, ARedirectToAnAllowedAddressIsFollowed) {
    net::HttpResult result = Get(server.Url("/hop"));
    EXPECT_EQ(result.outcome, HttpOutcome::Ok);
    EXPECT_EQ(result.body, R"({"settings": {"CHAL_COST": 7}})");
}

TEST_F(HttpClientTest, ARequestsOwnHeaderLinesGoOnlyToItsFirstHost) {
    struct Case {
        const char* path;
        const char* keySeen;
    };
    for (const Case& c :
         {Case{"/echo-key", "k1"}, Case{"/hop-echo-key", "k1"}, Case{"/hop-echo-key?other", ""}}) {
        SCOPED_TRACE(c.path);
        net::HttpRequest request;
        request.url = server.Url(c.path);
        request.headers = {"X-Api-Key: k1"};
        net::HttpResult result = net::Perform(request);
        EXPECT_EQ(result.outcome, HttpOutcome::Ok) << net::Describe(result);
        EXPECT_EQ(result.body, c.keySeen);
    }
}

TEST_F(HttpClientTest, EveryFailureIsReportedAsWhatItIs) {
    struct Case {
        const char* path;
        HttpOutcome outcome;
        long status;
    };
    for (const Case& c :
         {Case{"/error", HttpOutcome::HttpError, 500}, Case{"/big", HttpOutcome::TooLarge, 0},
          Case{"/big-chunked", HttpOutcome::TooLarge, 0},
          Case{"/loop", HttpOutcome::TooManyRedirects, 302},
          Case{"/away", HttpOutcome::BadAddress, 0}}) {
        SCOPED_TRACE(c.path);
        net::HttpResult result = Get(server.Url(c.path));
        EXPECT_EQ(result.outcome, c.outcome) << net::Describe(result);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.body.empty());
    }
}

TEST_F(HttpClientTest, ASlowAnswerEndsAtTheDeadline) {
    net::HttpResult result = Get(server.Url("/slow"), 0.3);
    EXPECT_EQ(result.outcome, HttpOutcome::Timeout);
    EXPECT_EQ(net::Describe(result), "timed out");
}

TEST_F(HttpClientTest, NobodyListeningIsUnreachable) {
    int port;
    {
        TestServer closed;
        port = closed.port();
    }
    net::HttpResult result = Get("http://127.0.0.1:" + std::to_string(port) + "/config");
    EXPECT_EQ(result.outcome, HttpOutcome::Unreachable);
    EXPECT_FALSE(result.detail.empty());
    EXPECT_EQ(result.detail.find("127.0.0.1"), std::string::npos) << "the address stays out";
}

TEST_F(HttpClientTest, AClientThatGoesAwayDeliversNothing) {
    bool called = false;
    {
        net::HttpClient shortLived(
            [this](std::function<void()> work) { world.Post(std::move(work)); });
        net::HttpRequest request;
        request.url = server.Url("/slow");
        shortLived.Send(request, [&](net::HttpResult) { called = true; });
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 60.0);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, APostCarriesItsJsonBodyAndHeadersAndAnswersWithItsStatus) {
    const std::string body = R"({"api_key":"phc-secret-key","batch":[]})";
    net::HttpResult result = Post(server.Url("/collect"), body);
    EXPECT_EQ(result.outcome, HttpOutcome::Ok) << net::Describe(result);
    EXPECT_EQ(result.status, 201);
    EXPECT_EQ(result.body, R"({"status":1})");
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, body);
    EXPECT_EQ(posts[0].get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(posts[0].get_header_value("X-Api-Key"), "phc-secret-key");

    // The same request through the worker thread and the main-thread queue.
    std::optional<net::HttpResult> queued;
    net::HttpRequest request;
    request.url = server.Url("/collect");
    request.method = net::HttpMethod::Post;
    request.body = body;
    client.Send(request, [&](net::HttpResult r) { queued = std::move(r); });
    ASSERT_TRUE(StepUntil(world, [&] { return queued.has_value(); }));
    EXPECT_EQ(queued->outcome, HttpOutcome::Ok);
    EXPECT_EQ(queued->status, 201);
    EXPECT_EQ(Posts().size(), 2u);
}

TEST_F(HttpClientTest, APostKeepsTheRulesIsNeverRedirectedAndShowsNoSecret) {
    int closedPort;
    {
        TestServer closed;
        closedPort = closed.port();
    }
    struct Case {
        std::string url;
        std::vector<std::string> headers;
        HttpOutcome outcome;
        long status;
    };
    const std::string key = "X-Api-Key: phc-secret-key";
    const Case cases[] = {
        {server.Url("/collect-hop"), {key}, HttpOutcome::HttpError, 307},
        {"http://example.invalid/collect", {key}, HttpOutcome::BadAddress, 0},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/collect",
         {key},
         HttpOutcome::Unreachable,
         0},
        {server.Url("/collect"),
         {"X-Api-Key: phc-secret-key\r\nX-Other: 1"},
         HttpOutcome::BadHeader,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        net::HttpResult result = Post(c.url, R"({"api_key":"phc-secret-key"})", c.headers);
        EXPECT_EQ(result.outcome, c.outcome) << net::Describe(result);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(net::Describe(result).find("phc-secret-key"), std::string::npos);
        EXPECT_EQ(net::Describe(result).find("127.0.0.1"), std::string::npos);
    }
    EXPECT_TRUE(Posts().empty()) << "neither the redirect nor the broken header reached /collect";
}

TEST_F(HttpClientTest, APerformEndsWhenItsCallerCancels) {
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    net::HttpResult result =
        Post(server.Url("/slow-collect"), "{}", {}, [&] { return cancel.load(); });
    canceller.join();
    EXPECT_EQ(result.outcome, HttpOutcome::Cancelled) << net::Describe(result);
}

struct AddressCase {
    const char* url;
    bool allowed;
    bool local;
};

const std::vector<AddressCase>& AddressCases() {
    using Case = AddressCase;
    static const std::vector<AddressCase> cases{
        Case{"https://config.example/tilemoor.json", true, false},
        Case{"https://localhost/x", true, true},
        Case{"http://localhost:8080/x", true, true},
        Case{"http://127.0.0.1/x", true, true},
        Case{"http://[::1]:9/x", true, true},
        Case{"HTTP://LOCALHOST/x", true, true},
        Case{"http://config.example/x", false, false},
        Case{"http://localhost.config.example/x", false, false},
        Case{"http://localhost:80@config.example/x", false, false},
        Case{"https://user:secret@config.example/x", false, false},
        Case{"ftp://localhost/x", false, true},
        Case{"file:///etc/passwd", false, false},
        Case{"https://config.example/a b", false, false},
        Case{"localhost/x", false, false},
        Case{"", false, false}};
    return cases;
}

// Every case of AddressCases against one reading of the rule.
void ExpectTheAddressRule(bool (*rule)(std::string_view, bool*)) {
    for (const AddressCase& c : AddressCases()) {
        SCOPED_TRACE(c.url);
        bool local = false;
        EXPECT_EQ(rule(c.url, &local), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(local, c.local);
        }
    }
}

TEST(HttpAddressRule, HttpsAnywhereAndPlainHttpOnlyToThisMachine) {
    ExpectTheAddressRule(net::IsAllowedUrl);
}

// The reading from the text alone (the web build's) gives libcurl's answers, and refuses the
// backslash that a browser would read as a slash.
TEST(HttpAddressRule, TheReadingFromTheTextAloneAgreesWithLibcurls) {
    ExpectTheAddressRule(net::IsAllowedUrlText);
    for (const char* url : {"http://localhost\\@config.example/x", "https://config.example\\x",
                            "https://config.example/x\\xff", "http://[::1", "https://:443/x"})
        EXPECT_FALSE(net::IsAllowedUrlText(url)) << url;
}

}  // namespace
