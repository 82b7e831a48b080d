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
// client (`net::Perform` on the worker thread; in a browser page, where there are no threads, the
// worker's steps run on browser timeouts and a batch goes through `net::HttpClient`, the
// browser's fetching), with its address rule, deadline and answer bound;
// a redirect is an answer like any other and is not followed. Each event carries its own id
// ("uuid"), so a batch sent again after a kill between the send and the acknowledgement is
// counted once by the collector. The API key goes only into the request body: it is never
// logged and never written to the queue.
//
// A report whose queue write fails (a full disk, a queue folder removed while the game runs) is
// kept in memory, up to 1 MiB, and written again with the next report or after a backoff; one
// error line says so, and an info line when the queue can be written again. A queue file that
// vanished is made again, with the unsent reports it held. Reports beyond the memory bound, and
// those still in memory at quit, are counted in an error line. The quit never waits longer than
// quitFlushSeconds for the worker, whatever state the queue is in.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/event_log.h"

namespace net {
struct HttpResult;
class HttpClient;
}  // namespace net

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
    // Events queued (in the file or still in memory) and not yet acknowledged.
    size_t Pending() const;

    // The capture event one report becomes (without the API key).
    static std::string CaptureEvent(const os::StampedEvent& stamped);
    // The address batches go to.
    static std::string BatchUrl(const std::string& url);

private:
    explicit AnalyticsUploader(UploadConfig config);
    bool OpenQueue(std::string* error);
    void Run();
    // Tells the worker that something is due (the web build: sets its browser timeout).
    void WakeWorker();
    // True when the open queue file is still the one at the queue's path (not removed, not
    // replaced).
    bool QueueFileIsOurs() const;
    // Takes the unsent lines of a queue file that vanished into memory and starts a new file.
    void RecoverQueue();
    // Opens an empty queue file at the queue's path, making the folder when it is missing.
    bool OpenFreshQueue(std::string* error);
    // Appends the reports kept in memory to the queue file, oldest first; false when a write
    // failed (they stay in memory and a retry is scheduled).
    bool WriteHeld();
    // Schedules a send `delay` seconds from now unless one is already scheduled (or backing off).
    void ScheduleSend(double delay);
    // Reads up to batchEvents complete lines after the mark; `bytes` is how far they reach.
    std::vector<std::string> ReadBatch(std::uintmax_t* bytes, size_t* lines);
    void Acknowledge(std::uintmax_t bytes, size_t lines);
    // A batch with nothing to send: its damaged lines are dropped, or a queue cut short by
    // someone else is counted again from what it holds.
    void SkipUnsendable(std::uintmax_t bytes, size_t lines);
    // The POST body of a batch: the key and the reports.
    std::string BatchBody(const std::vector<std::string>& events) const;
    // Acts on the collector's answer to a batch of `count` reports (`bytes`, `lines` of the
    // queue): acknowledged when taken or refused for good, otherwise sent again after a backoff.
    void Settle(const net::HttpResult& answer, size_t count, std::uintmax_t bytes, size_t lines);
    void WriteMark();

    UploadConfig config_;
    std::filesystem::path queueFile_, markFile_;
    int queueFd_ = -1;  // opened for appending and reading

    mutable std::mutex mutex_;
    std::condition_variable wake_, sent_;
    std::uintmax_t mark_ = 0;       // bytes of the queue file acknowledged
    std::uintmax_t queueSize_ = 0;  // bytes of the queue file
    size_t pending_ = 0;            // lines in the queue file after the mark
    bool sendSoon_ = false;
    double sendAt_ = 0;  // steady seconds
    double backoff_ = 0;
    bool failing_ = false;
    bool flushAsked_ = false;       // a Flush came while every report was still in memory
    std::deque<std::string> held_;  // lines not yet written to the queue file, oldest first
    std::uintmax_t heldBytes_ = 0;
    size_t dropped_ = 0;  // reports not kept because the memory bound was reached
    bool writeFailing_ = false;
    double writeRetryAt_ = 0;  // steady seconds
    double writeBackoff_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<double> quitDeadline_{0};
    bool fullSaid_ = false;
    std::thread worker_;
#if defined(__EMSCRIPTEN__)
    // One step of the worker's loop, on the page's main thread.
    void StepInPage();
    std::unique_ptr<net::HttpClient> client_;
    long timer_ = 0;         // the browser timeout of the next step, or 0
    bool inFlight_ = false;  // a batch is out and its answer not yet settled
#endif
};

}  // namespace desktop
