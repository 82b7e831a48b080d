// The analytics upload queue against a loopback collector (cpp-httplib on an ephemeral port):
// batches in the batch capture format, a 500 and a timeout sent again after a backoff, and a
// process killed between the send and the acknowledgement: its batch is sent once more by the
// next run, with the same event ids, and never lost. A queue that cannot be written (its file
// replaced by a folder) or that vanishes keeps its reports in memory, and the quit keeps its bound.

#include "platform/desktop/analytics_uploader.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/os/os_test_util.h"
#include "tests/support/log_capture.h"

namespace {

using desktop::AnalyticsUploader;
using nlohmann::json;

// A collector that records every batch and answers as the test says.
class Collector {
public:
    // Answers one request: the status to send; may block (a slow or a vanished collector).
    using Policy = std::function<int(int requestIndex)>;

    explicit Collector(Policy policy) : policy_(std::move(policy)) {
        server_.Post("/batch/", [this](const httplib::Request& req, httplib::Response& res) {
            int index;
            {
                std::lock_guard lock(mutex_);
                index = static_cast<int>(bodies_.size());
                bodies_.push_back(json::parse(req.body, nullptr, false));
            }
            changed_.notify_all();
            res.status = policy_(index);
            res.set_content("{\"status\":1}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be lost, and the join would wait for ever.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Collector() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Waits until `n` requests came (10 s at most).
    bool WaitForRequests(size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return bodies_.size() >= n; });
    }
    std::vector<json> bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    // How often each event id arrived, over all requests.
    std::map<std::string, int> IdCounts() {
        std::map<std::string, int> counts;
        for (const json& body : bodies())
            for (const json& event : body["batch"]) ++counts[event["uuid"].get<std::string>()];
        return counts;
    }

private:
    Policy policy_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<json> bodies_;
};

desktop::UploadConfig Config(const std::filesystem::path& dir, const std::string& url) {
    desktop::UploadConfig config;
    config.url = url;
    config.apiKey = "phc-secret-key";
    config.queueDir = dir;
    config.flushDelaySeconds = 30;  // each test asks for the send with Flush
    config.firstBackoffSeconds = 0.05;
    config.lastBackoffSeconds = 0.2;
    // The loopback collector answers at once; bounds this long keep a loaded machine's slow
    // answer from becoming a timeout and a retry, or a quit that gives up on the queue.
    config.timeoutSeconds = 10;
    config.quitFlushSeconds = 10;
    return config;
}

std::unique_ptr<AnalyticsUploader> Start(const desktop::UploadConfig& config) {
    std::string error;
    auto uploader = AnalyticsUploader::Start(config, &error);
    EXPECT_TRUE(uploader) << error;
    return uploader;
}

// Queues n reports and asks for their send.
void Queue(AnalyticsUploader& uploader, int n) {
    for (int i = 0; i < n; ++i)
        uploader.Enqueue(os::Stamp({"custom",
                                    "PLAY_CHALLENGE",
                                    {{"PAY_TYPE", std::string("PAID_STAR")}, {"STAR", int64_t{i}}},
                                    1.5},
                                   "install-1"));
    uploader.Flush();
}

TEST(AnalyticsUploader, AnAnsweredBatchIsSentOnceInTheBatchCaptureFormat) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    {
        auto uploader = Start(Config(dir.path(), collector.url()));
        Queue(*uploader, 3);
        ASSERT_TRUE(uploader->WaitUntilSent(10));
    }
    auto bodies = collector.bodies();
    ASSERT_EQ(bodies.size(), 1u);
    const json& body = bodies[0];
    EXPECT_EQ(body["api_key"], "phc-secret-key");
    EXPECT_EQ(body["historical_migration"], false);
    ASSERT_EQ(body["batch"].size(), 3u);
    const json& event = body["batch"][2];
    EXPECT_EQ(event["event"], "PLAY_CHALLENGE");
    EXPECT_EQ(event["uuid"].get<std::string>().size(), 36u);
    EXPECT_EQ(event["timestamp"].get<std::string>().back(), 'Z');
    EXPECT_EQ(event["properties"]["distinct_id"], "install-1");
    EXPECT_EQ(event["properties"]["receiver"], "custom");
    EXPECT_EQ(event["properties"]["STAR"], 2);
    EXPECT_EQ(event["properties"]["PAY_TYPE"], "PAID_STAR");
    EXPECT_EQ(collector.IdCounts().size(), 3u);
    // The queue knows they were taken: a new run sends nothing.
    auto again = Start(Config(dir.path(), collector.url()));
    EXPECT_EQ(again->Pending(), 0u);
}

TEST(AnalyticsUploader, ARefusedOrUnansweredBatchIsSentAgainUntilTaken) {
    struct Case {
        const char* what;
        Collector::Policy policy;
    };
    const Case cases[] = {
        {"500", [](int i) { return i == 0 ? 500 : 200; }},
        {"a redirect, which is not followed", [](int i) { return i == 0 ? 307 : 200; }},
        {"timeout",
         [](int i) {
             if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(800));
             return 200;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ostest::TempDir dir;
        Collector collector(c.policy);
        testsupport::LogCapture log;
        {
            auto config = Config(dir.path(), collector.url());
            config.timeoutSeconds = 0.3;
            auto uploader = Start(config);
            Queue(*uploader, 4);
            ASSERT_TRUE(uploader->WaitUntilSent(10));
        }
        auto bodies = collector.bodies();
        ASSERT_GE(bodies.size(), 2u);
        EXPECT_EQ(bodies[0]["batch"], bodies.back()["batch"]) << "the same events, the same ids";
        auto counts = collector.IdCounts();
        EXPECT_EQ(counts.size(), 4u);
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u) << "one line for a run of failures";
        EXPECT_NE(errors[0].find("Analytics upload failed"), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("phc-secret-key"), std::string::npos) << "the key is never logged";
    }
}

TEST(AnalyticsUploader, AKillBetweenSendAndAcknowledgementSendsTheBatchOnceMore) {
    ostest::TempDir dir;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    Collector collector([&](int i) {
        if (i == 0) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        }
        return 200;
    });

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::string program = TM_UPLOAD_PROBE, queue = dir.path().string(), url = collector.url();
        std::string n = "5";
        char* argv[] = {program.data(), queue.data(), url.data(), n.data(), nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(out[1]);
    // The probe's batch reaches the collector, which holds its answer; the probe is killed.
    ASSERT_TRUE(collector.WaitForRequests(1));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();

    {
        auto uploader = Start(Config(dir.path(), collector.url()));
        EXPECT_EQ(uploader->Pending(), 5u) << "nothing was acknowledged";
        ASSERT_TRUE(uploader->WaitUntilSent(10));
    }
    auto counts = collector.IdCounts();
    ASSERT_EQ(counts.size(), 5u);
    for (const auto& [id, count] : counts)
        EXPECT_EQ(count, 2) << id << ": sent, then sent once more";
    auto last = Start(Config(dir.path(), collector.url()));
    EXPECT_EQ(last->Pending(), 0u);
}

TEST(AnalyticsUploader, TheEndOfTheRunSendsWhatIsQueued) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    {
        auto uploader = Start(Config(dir.path(), collector.url()));
        uploader->Enqueue(os::Stamp({"publisher", "game_started", {}, 0}, "install-1"));
        EXPECT_EQ(uploader->Pending(), 1u);
    }
    ASSERT_EQ(collector.bodies().size(), 1u);
    EXPECT_EQ(collector.bodies()[0]["batch"][0]["event"], "game_started");
}

TEST(AnalyticsUploader, ADamagedQueueLosesOnlyItsDamagedLines) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    // A line that is not JSON, one that is no capture event, one cut short by a crash, and a
    // mark that is not a number.
    std::filesystem::create_directories(dir.path());
    ostest::WriteFile(dir.path() / "queue.jsonl",
                      "not json\n{\"event\":\"A\",\"uuid\":\"1\",\"properties\":{}}\n"
                      "{\"uuid\":\"2\"}\n{\"event\":\"B\",\"uu");
    ostest::WriteFile(dir.path() / "sent", "many\n");
    {
        auto uploader = Start(Config(dir.path(), collector.url()));
        EXPECT_EQ(uploader->Pending(), 4u);
        uploader->Flush();
        ASSERT_TRUE(uploader->WaitUntilSent(10));
        Queue(*uploader, 1);
        ASSERT_TRUE(uploader->WaitUntilSent(10));
    }
    auto bodies = collector.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    ASSERT_EQ(bodies[0]["batch"].size(), 1u);
    EXPECT_EQ(bodies[0]["batch"][0]["event"], "A");
    EXPECT_EQ(bodies[1]["batch"][0]["event"], "PLAY_CHALLENGE");
}

TEST(AnalyticsUploader, ABatchRefusedAsMalformedIsDroppedAndTheQueueMovesOn) {
    ostest::TempDir dir;
    Collector collector([](int i) { return i == 0 ? 400 : 200; });
    testsupport::LogCapture log;
    {
        auto uploader = Start(Config(dir.path(), collector.url()));
        Queue(*uploader, 2);
        ASSERT_TRUE(uploader->WaitUntilSent(10));
        Queue(*uploader, 1);
        ASSERT_TRUE(uploader->WaitUntilSent(10));
    }
    auto bodies = collector.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["batch"].size(), 2u);
    EXPECT_EQ(bodies[1]["batch"].size(), 1u);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(AnalyticsUploader, AQueueBeyondItsBoundIsEmptied) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    ostest::WriteFile(dir.path() / "queue.jsonl", std::string(2000, 'x') + "\n");
    auto config = Config(dir.path(), collector.url());
    config.queueBytes = 1000;
    testsupport::LogCapture log;
    {
        auto uploader = Start(config);
        EXPECT_EQ(uploader->Pending(), 0u);
    }
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(collector.bodies().empty());
}

// Puts a folder where the queue file is, so that every write to the queue fails.
void BlockQueueFile(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "queue.jsonl");
}

TEST(AnalyticsUploader, ReportsThatCannotBeQueuedWaitInMemoryUntilTheQueueCanBeWritten) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    testsupport::LogCapture log;
    {
        auto uploader = Start(Config(dir.path(), collector.url()));
        BlockQueueFile(dir.path());
        Queue(*uploader, 2);
        EXPECT_EQ(uploader->Pending(), 2u) << "kept, not lost";
        EXPECT_FALSE(uploader->WaitUntilSent(0.3));
        ASSERT_EQ(log.Errors().size(), 1u) << "one line for a run of failed writes";
        EXPECT_NE(log.Errors()[0].find("Cannot write the analytics upload queue"),
                  std::string::npos)
            << log.Errors()[0];

        std::filesystem::remove_all(dir.path() / "queue.jsonl");
        Queue(*uploader, 1);
        ASSERT_TRUE(uploader->WaitUntilSent(10));
    }
    EXPECT_EQ(collector.IdCounts().size(), 3u);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "queue.jsonl"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Reports a flush asked for while they could only be kept in memory are sent once a retry
// writes them, with no later report or flush to carry them.
TEST(AnalyticsUploader, ReportsWrittenByARetryAreSentWithoutAnotherReport) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    testsupport::LogCapture log;
    auto uploader = Start(Config(dir.path(), collector.url()));
    BlockQueueFile(dir.path());
    Queue(*uploader, 2);
    EXPECT_FALSE(uploader->WaitUntilSent(0.3));
    std::filesystem::remove_all(dir.path() / "queue.jsonl");
    ASSERT_TRUE(collector.WaitForRequests(1));
    EXPECT_TRUE(uploader->WaitUntilSent(10));
    EXPECT_EQ(collector.IdCounts().size(), 2u);
}

TEST(AnalyticsUploader, AQuitWithAQueueThatCannotBeWrittenEndsInTimeAndCountsTheLoss) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    testsupport::LogCapture log;
    auto config = Config(dir.path(), collector.url());
    config.quitFlushSeconds = 1;
    auto uploader = Start(config);
    BlockQueueFile(dir.path());
    Queue(*uploader, 3);
    auto start = std::chrono::steady_clock::now();
    uploader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(collector.bodies().empty());
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("3 analytics report(s) could not be written"), std::string::npos)
        << errors[1];
}

TEST(AnalyticsUploader, AQueueFolderRemovedWhileTheGameRunsIsMadeAgainWithItsReports) {
    ostest::TempDir dir;
    Collector collector([](int) { return 200; });
    testsupport::LogCapture log;
    {
        auto config = Config(dir.path(), collector.url());
        config.quitFlushSeconds = 1;
        auto uploader = Start(config);
        for (int i = 0; i < 2; ++i)
            uploader->Enqueue(os::Stamp({"publisher", "before", {}, 0}, "install-1"));
        std::filesystem::remove_all(dir.path());
        Queue(*uploader, 1);
        EXPECT_EQ(uploader->Pending(), 3u);
        ASSERT_TRUE(uploader->WaitUntilSent(10));
    }
    auto bodies = collector.bodies();
    ASSERT_EQ(bodies.size(), 1u);
    ASSERT_EQ(bodies[0]["batch"].size(), 3u);
    EXPECT_EQ(bodies[0]["batch"][0]["event"], "before");
    EXPECT_EQ(bodies[0]["batch"][2]["event"], "PLAY_CHALLENGE");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "queue.jsonl"));
    EXPECT_TRUE(log.Errors().empty()) << "nothing was lost";
    bool said = false;
    for (const auto& line : log.lines()) said |= line.text.find("was removed") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(AnalyticsUploader, BatchesGoToTheBatchEndpoint) {
    EXPECT_EQ(AnalyticsUploader::BatchUrl("https://ph.example"), "https://ph.example/batch/");
    EXPECT_EQ(AnalyticsUploader::BatchUrl("https://ph.example/"), "https://ph.example/batch/");
    EXPECT_EQ(AnalyticsUploader::BatchUrl("https://ph.example/batch/"),
              "https://ph.example/batch/");
}

}  // namespace
