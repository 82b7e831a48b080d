/*
 * Queues analytics events in a local file and posts them in batches to a collector from a worker
 * thread. Enqueue appends each event as one JSON line and arms a send time; Run waits for that
 * time, reads a batch from behind the mark, posts it and moves the mark on. The mark is a byte
 * offset kept in a second file, so lines not yet acknowledged can outlive the process and go out
 * after a later start. One mutex guards the queue's state once the worker runs, and the worker
 * lets go of it while it waits or posts.
 */
#include "platform/services/analytics_uploader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/net/http_client.h"

namespace desktop {

namespace {

constexpr const char* kQueueFileName = "queue.jsonl";
constexpr const char* kMarkFileName = "sent";
constexpr size_t kLongestLine = 64 * 1024;
constexpr size_t kLongestAnswer = 64 * 1024;  // a collector's answer is a short status document

// Due times and deadlines use the steady clock, so a change of the wall clock neither delays nor
// hurries a send.
double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A missing or malformed mark reads as 0, which sends the queue from its beginning. The limit of
// 19 digits keeps stoull from throwing: the largest such number, just under 10^19, still fits in
// 64 bits.
std::uintmax_t ReadMark(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text) || text.empty() || text.size() > 19) return 0;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoull(text);
}

// A queued line that a collector can take: an event name, an id and properties.
bool IsCaptureEvent(const nlohmann::json& event) {
    if (!event.is_object()) return false;
    auto name = event.find("event");
    auto id = event.find("uuid");
    auto properties = event.find("properties");
    return name != event.end() && name->is_string() && id != event.end() && id->is_string() &&
           properties != event.end() && properties->is_object();
}

// An answer that says the batch itself is wrong, so sending it again cannot help.
bool RefusedForGood(long status) { return status == 400 || status == 422; }

}  // namespace

std::string AnalyticsUploader::BatchUrl(const std::string& url) {
    std::string base = url;
    if (base.size() >= 7 && base.compare(base.size() - 7, 7, "/batch/") == 0) return base;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/batch/";
}

// The result must be a single line, since the queue file is split at line ends: dump without
// indentation adds none and escapes those inside strings. Invalid UTF-8 is replaced instead of
// throwing.
std::string AnalyticsUploader::CaptureEvent(const os::StampedEvent& stamped) {
    nlohmann::ordered_json properties;
    properties["distinct_id"] = stamped.installId;
    properties["$process_person_profile"] = false;
    properties["$lib"] = "tilemoor";
    properties["receiver"] = stamped.event.receiver;
    // Rounds to milliseconds: 12.34567 becomes 12.346.
    properties["game_seconds"] = std::round(stamped.event.gameSeconds * 1000.0) / 1000.0;
    nlohmann::ordered_json fields = os::FieldsJson(stamped.event);
    // The event's own fields come last, so one that shares a key with a property above replaces
    // its value.
    for (auto& [key, value] : fields.items()) properties[key] = value;
    nlohmann::ordered_json event;
    event["event"] = stamped.event.name;
    event["uuid"] = stamped.id;
    event["timestamp"] = stamped.wallTime;
    event["properties"] = std::move(properties);
    return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AnalyticsUploader::AnalyticsUploader(UploadConfig config) : config_(std::move(config)) {}

std::unique_ptr<AnalyticsUploader> AnalyticsUploader::Start(UploadConfig config,
                                                            std::string* error) {
    std::unique_ptr<AnalyticsUploader> uploader(new AnalyticsUploader(std::move(config)));
    // The queue is opened before the worker exists, which is why OpenQueue takes no lock. On
    // failure the destructor copes with a thread that never started and a queue that may be null.
    if (!uploader->OpenQueue(error)) return nullptr;
    uploader->worker_ = std::thread([u = uploader.get()] { u->Run(); });
    return uploader;
}

bool AnalyticsUploader::OpenQueue(std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(config_.queueDir, ec);
    queueFile_ = config_.queueDir / kQueueFileName;
    markFile_ = config_.queueDir / kMarkFileName;
    queue_ = std::fopen(queueFile_.string().c_str(), "ab+");
    if (queue_ == nullptr) {
        if (error) *error = "cannot open " + queueFile_.string();
        return false;
    }
    queueSize_ = std::filesystem::file_size(queueFile_, ec);
    if (ec) queueSize_ = 0;
    if (queueSize_ > config_.queueBytes) {
        // Never written by this queue, which stops at its bound: start afresh.
        engine::Log::Error("The analytics upload queue is larger than it can grow; it is emptied");
        // freopen closes the old stream even when it fails, so queue_ has to take the result, null
        // included, or the destructor would close a dead stream.
        std::FILE* fresh = std::freopen(queueFile_.string().c_str(), "wb+", queue_);
        queue_ = fresh;
        if (queue_ == nullptr) {
            if (error) *error = "cannot open " + queueFile_.string();
            return false;
        }
        queueSize_ = 0;
    }
    // Count the lines after the mark; a line cut short by a crash is closed so it is skipped.
    std::ifstream in(queueFile_, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!content.empty() && content.back() != '\n') {
        std::fputc('\n', queue_);
        std::fflush(queue_);
        content += '\n';
        ++queueSize_;
    }
    mark_ = ReadMark(markFile_);
    // A usable mark lies directly behind a line end. With two lines of 10 bytes each, 10 is
    // accepted and leaves one line pending; 15 falls inside the second line and 25 past the end,
    // so both become 0.
    if (mark_ > content.size() || (mark_ > 0 && content[mark_ - 1] != '\n')) mark_ = 0;
    pending_ = static_cast<size_t>(
        std::count(content.begin() + static_cast<long>(mark_), content.end(), '\n'));
    if (pending_ > 0) {
        sendSoon_ = true;
        sendAt_ = SteadyNow();
    }
    return true;
}

AnalyticsUploader::~AnalyticsUploader() {
    {
        std::lock_guard lock(mutex_);
        // The deadline is stored before the flag because the worker's abort callback tests the
        // flag first and then reads the deadline, while the mutex is released.
        quitDeadline_ = SteadyNow() + config_.quitFlushSeconds;
        stopping_ = true;
        if (pending_ > 0) {
            sendSoon_ = true;
            // Makes the send due at once, cutting short a flush delay or a backoff.
            sendAt_ = SteadyNow();
        }
    }
    wake_.notify_all();
    // Join before closing, since the worker may still reopen queue_ while acknowledging its last
    // batch.
    if (worker_.joinable()) worker_.join();
    if (queue_) std::fclose(queue_);
}

void AnalyticsUploader::Enqueue(const os::StampedEvent& stamped) {
    std::string line = CaptureEvent(stamped) + "\n";
    {
        std::lock_guard lock(mutex_);
        if (queue_ == nullptr) return;  // the queue file could not be reopened
        // Acknowledged lines count towards the bound too, because the file shrinks only when
        // Acknowledge empties it as a whole.
        if (line.size() > kLongestLine || queueSize_ + line.size() > config_.queueBytes) {
            if (!fullSaid_)
                engine::Log::Error(
                    "The analytics upload queue is full; new reports stay in the event log only");
            fullSaid_ = true;
            return;
        }
        std::fwrite(line.data(), 1, line.size(), queue_);
        // ReadBatch reads through a stream of its own, so a line still in this buffer would be
        // counted as pending but not found.
        std::fflush(queue_);
        queueSize_ += line.size();
        ++pending_;
        // Only the first event arms the timer. With a delay of 10 seconds, events at 0, 4 and 8
        // are all due at 10; a later event neither postpones the send nor shortens a backoff.
        if (!sendSoon_) {
            sendSoon_ = true;
            sendAt_ = SteadyNow() + config_.flushDelaySeconds;
        }
    }
    wake_.notify_all();
}

void AnalyticsUploader::Flush() {
    {
        std::lock_guard lock(mutex_);
        // While uploads are failing the backoff keeps its schedule, so repeated calls cannot
        // hammer the collector.
        if (pending_ == 0 || failing_) return;
        sendSoon_ = true;
        sendAt_ = SteadyNow();
    }
    wake_.notify_all();
}

// True once nothing is pending, which includes reports that were dropped, not only those the
// collector accepted.
bool AnalyticsUploader::WaitUntilSent(double seconds) {
    std::unique_lock lock(mutex_);
    return sent_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return pending_ == 0; });
}

size_t AnalyticsUploader::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

// Needs the mutex held. bytes and lines count skipped lines as well, so that Acknowledge steps
// over them: three lines of 100 characters with a damaged one in the middle give two events, 3
// lines and 303 bytes.
std::vector<std::string> AnalyticsUploader::ReadBatch(std::uintmax_t* bytes, size_t* lines) {
    std::vector<std::string> events;
    *bytes = 0;
    *lines = 0;
    std::ifstream in(queueFile_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(mark_));
    std::string line;
    while (events.size() < config_.batchEvents && std::getline(in, line)) {
        if (in.eof()) break;  // no line end: not a whole line
        *bytes += line.size() + 1;
        ++*lines;
        if (line.size() > kLongestLine) continue;
        // With exceptions turned off, a parse failure gives a discarded value, which is not an
        // object and so fails the check below.
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (IsCaptureEvent(parsed)) events.push_back(parsed.dump());
    }
    return events;
}

void AnalyticsUploader::Acknowledge(std::uintmax_t bytes, size_t lines) {
    mark_ += bytes;
    pending_ -= std::min(pending_, lines);
    // Enqueue may have appended during the request. If 500 bytes were sent and 200 more arrived,
    // the mark is 500 of 700 and the file has to stay.
    if (mark_ >= queueSize_) {
        // Everything is acknowledged: start the queue afresh. A crash between the two steps
        // leaves a mark past the end, which the next start reads as 0 over an empty queue.
        std::FILE* fresh = std::freopen(queueFile_.string().c_str(), "wb+", queue_);
        queue_ = fresh ? fresh : std::fopen(queueFile_.string().c_str(), "ab+");
        queueSize_ = 0;
        mark_ = 0;
    }
    WriteMark();
}

void AnalyticsUploader::WriteMark() {
    std::filesystem::path temp = markFile_;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << mark_ << "\n";
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, markFile_, ec);
}

void AnalyticsUploader::Run() {
    net::HttpRequest request;
    request.url = BatchUrl(config_.url);
    request.method = net::HttpMethod::Post;
    request.timeoutSeconds = config_.timeoutSeconds;
    request.maxBodyBytes = kLongestAnswer;
    const std::function<bool()> abort = [this] { return stopping_ && SteadyNow() > quitDeadline_; };
    std::unique_lock lock(mutex_);
    for (;;) {
        double now = SteadyNow();
        if (stopping_ && (pending_ == 0 || now >= quitDeadline_)) break;
        if (!sendSoon_ || pending_ == 0) {
            // No predicate is needed: every wake-up goes back to the top, where all conditions are
            // tested again under the lock.
            wake_.wait(lock);
            continue;
        }
        // When stopping, the wait ends at the quit deadline at the latest, even if a backoff would
        // run longer.
        double due = stopping_ ? std::min<double>(sendAt_, quitDeadline_) : sendAt_;
        if (now < due) {
            wake_.wait_for(lock, std::chrono::duration<double>(due - now));
            continue;
        }
        std::uintmax_t bytes = 0;
        size_t lines = 0;
        std::vector<std::string> events = ReadBatch(&bytes, &lines);
        if (events.empty()) {
            // Only damaged lines: drop them, they can never be sent.
            if (lines > 0) Acknowledge(bytes, lines);
            // With no whole line read, the send is disarmed and the worker sleeps until the next
            // wake-up; otherwise this loop would spin.
            sendSoon_ = pending_ > 0 && lines > 0;
            sent_.notify_all();
            continue;
        }
        request.body = "{\"api_key\":" + nlohmann::json(config_.apiKey).dump() +
                       ",\"historical_migration\":false,\"batch\":[";
        // The events are already serialised JSON, so they are joined as text; only the key above
        // needs quoting and escaping.
        for (size_t i = 0; i < events.size(); ++i) request.body += (i ? "," : "") + events[i];
        request.body += "]}";

        // Unlocked so that Enqueue does not block on the network. Only this thread moves the mark,
        // so bytes and lines still describe the batch afterwards.
        lock.unlock();
        net::HttpResult answer = net::Perform(request, abort);
        lock.lock();

        if (answer.outcome == net::HttpOutcome::Ok) {
            Acknowledge(bytes, lines);
            if (failing_) engine::Log::Info("Analytics upload works again");
            failing_ = false;
            backoff_ = 0;
            // What is left is due at once, so a backlog goes out batch after batch without the
            // flush delay.
            sendSoon_ = pending_ > 0;
            sendAt_ = SteadyNow();
        } else if (answer.outcome == net::HttpOutcome::HttpError && RefusedForGood(answer.status)) {
            engine::Log::Error("The analytics collector refused a batch of " +
                               std::to_string(events.size()) + " reports as malformed (HTTP " +
                               std::to_string(answer.status) + "); they are dropped");
            Acknowledge(bytes, lines);
            sendSoon_ = pending_ > 0;
            sendAt_ = SteadyNow();
        } else {
            // The wait doubles up to its limit: a first backoff of 5 and a last of 60 give 5, 10,
            // 20, 40, 60, 60.
            backoff_ = backoff_ == 0 ? config_.firstBackoffSeconds
                                     : std::min(config_.lastBackoffSeconds, backoff_ * 2);
            // Logged only for the first failure of a streak; a success clears the flag.
            if (!failing_) {
                engine::Log::Error("Analytics upload failed (" + net::Describe(answer) +
                                   "); the reports stay queued and are sent again later");
            }
            failing_ = true;
            sendSoon_ = true;
            sendAt_ = SteadyNow() + backoff_;
        }
        sent_.notify_all();
    }
}

}  // namespace desktop
