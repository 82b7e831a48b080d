#pragma once
// Uploads analytics reports to a PostHog-compatible collector, only when one is configured.
//
// Every report is first appended to a persisted queue in the data folder (upload-queue/, one
// capture event a line), so nothing is lost across a crash, a kill or being offline. A worker
// thread sends the queue in batches as JSON to `<url>/batch/` in PostHog's batch capture format,
// a few seconds after a report and at quit. Only an answer of 2xx moves the acknowledged mark
// (written to the queue folder with a rename); a 400 or 422 (the batch itself is malformed)
// drops it with an error line; any other answer, a failed connection or a timeout retries the
// same batch later, backing off from 1 s to 60 s. The requests go through the platform's HTTP
// client (`net::Perform` on the worker thread), with its address rule, deadline and answer bound;
// a redirect is an answer like any other and is not followed. Each event carries its own id
// ("uuid"), so a batch sent again after a kill between the send and the acknowledgement is
// counted once by the collector. The API key goes only into the request body: it is never
// logged and never written to the queue.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/event_log.h"

namespace desktop {

struct UploadConfig {
    std::string url;  // the collector's address; "/batch/" is added unless it ends so
    std::string apiKey;
    std::filesystem::path queueDir;
    double flushDelaySeconds = 3;  // from the first unsent report to its send
    double timeoutSeconds = 10;    // per request
    double firstBackoffSeconds = 1;
    double lastBackoffSeconds = 60;
    double quitFlushSeconds = 3;  // how long the end of the run waits for the queue to empty
    size_t batchEvents = 100;
    std::uintmax_t queueBytes = 8 * 1024 * 1024;  // beyond this, new reports are not queued
};

class AnalyticsUploader {
public:
    // Opens (or creates) the queue and starts the worker; nothing when the folder cannot be used,
    // with the reason in `error`.
    static std::unique_ptr<AnalyticsUploader> Start(UploadConfig config, std::string* error);
    // Sends what is queued within quitFlushSeconds, then stops; what is left stays queued.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // Queues one report (written before this returns) and schedules a send.
    void Enqueue(const os::StampedEvent& stamped);
    // Asks for a send now.
    void Flush();
    // Waits until nothing is queued or `seconds` have passed; true when nothing is queued.
    bool WaitUntilSent(double seconds);
    // Events queued and not yet acknowledged.
    size_t Pending() const;

    // The capture event one report becomes (without the API key).
    static std::string CaptureEvent(const os::StampedEvent& stamped);
    // The address batches go to.
    static std::string BatchUrl(const std::string& url);

private:
    explicit AnalyticsUploader(UploadConfig config);
    bool OpenQueue(std::string* error);
    void Run();
    // Reads up to batchEvents complete lines after the mark; `bytes` is how far they reach.
    std::vector<std::string> ReadBatch(std::uintmax_t* bytes, size_t* lines);
    void Acknowledge(std::uintmax_t bytes, size_t lines);
    void WriteMark();

    UploadConfig config_;
    std::filesystem::path queueFile_, markFile_;
    std::FILE* queue_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable wake_, sent_;
    std::uintmax_t mark_ = 0;       // bytes of the queue file acknowledged
    std::uintmax_t queueSize_ = 0;  // bytes of the queue file
    size_t pending_ = 0;
    bool sendSoon_ = false;
    double sendAt_ = 0;  // steady seconds
    double backoff_ = 0;
    bool failing_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<double> quitDeadline_{0};
    bool fullSaid_ = false;
    std::thread worker_;
};

}  // namespace desktop
