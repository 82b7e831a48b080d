#include "platform/desktop/analytics_uploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/engine/log.h"
#include "platform/net/http_client.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten/eventloop.h>
#endif

namespace desktop {

namespace {

constexpr const char* kQueueFileName = "queue.jsonl";
constexpr const char* kMarkFileName = "sent";
constexpr size_t kLongestLine = 64 * 1024;
constexpr size_t kLongestAnswer = 64 * 1024;  // a collector's answer is a short status document
constexpr std::uintmax_t kHeldBytes = 1024 * 1024;  // reports kept in memory while writes fail
constexpr double kNever = std::numeric_limits<double>::infinity();

double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// Writes all of `text` at the end of the file; on failure the file is cut back to `size`, so no
// part of a line stays in it, and the reason is in `error`.
bool AppendAll(int fd, std::string_view text, std::uintmax_t size, std::string* error) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? std::strerror(errno) : "nothing was written";
            // Cut back what part of the line was written (a file this process holds open can
            // always be cut), so the next line starts on a line of its own.
            if (done > 0) (void)!::ftruncate(fd, static_cast<off_t>(size));
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads `length` bytes from `offset`; fewer when the file is shorter.
std::string ReadRange(int fd, std::uintmax_t offset, std::uintmax_t length) {
    std::string text(static_cast<size_t>(length), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n =
            ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return text;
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

std::string AnalyticsUploader::CaptureEvent(const os::StampedEvent& stamped) {
    nlohmann::ordered_json properties;
    properties["distinct_id"] = stamped.installId;
    properties["$process_person_profile"] = false;
    properties["$lib"] = "tilemoor";
    properties["receiver"] = stamped.event.receiver;
    properties["game_seconds"] = std::round(stamped.event.gameSeconds * 1000.0) / 1000.0;
    nlohmann::ordered_json fields = os::FieldsJson(stamped.event);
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
    if (!uploader->OpenQueue(error)) return nullptr;
#if defined(__EMSCRIPTEN__)
    uploader->client_ =
        std::make_unique<net::HttpClient>([](std::function<void()> work) { work(); });
#else
    uploader->worker_ = std::thread([u = uploader.get()] { u->Run(); });
#endif
    return uploader;
}

bool AnalyticsUploader::OpenQueue(std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(config_.queueDir, ec);
    queueFile_ = config_.queueDir / kQueueFileName;
    markFile_ = config_.queueDir / kMarkFileName;
    queueFd_ = ::open(queueFile_.string().c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    struct stat info {};
    if (queueFd_ < 0 || ::fstat(queueFd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error) *error = "cannot open " + queueFile_.string() + ": " + std::strerror(errno);
        return false;
    }
    queueSize_ = static_cast<std::uintmax_t>(info.st_size);
    if (queueSize_ > config_.queueBytes) {
        // Never written by this queue, which stops at its bound: start afresh.
        engine::Log::Error("The analytics upload queue is larger than it can grow; it is emptied");
        if (::ftruncate(queueFd_, 0) != 0) {
            if (error) *error = "cannot empty " + queueFile_.string() + ": " + std::strerror(errno);
            return false;
        }
        queueSize_ = 0;
    }
    // Count the lines after the mark; a line cut short by a crash is closed so it is skipped.
    std::string content = ReadRange(queueFd_, 0, queueSize_);
    queueSize_ = content.size();
    std::string closing;
    if (!content.empty() && content.back() != '\n' &&
        AppendAll(queueFd_, "\n", queueSize_, &closing)) {
        content += '\n';
        ++queueSize_;
    }
    mark_ = ReadMark(markFile_);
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
        double now = SteadyNow();
        quitDeadline_ = now + config_.quitFlushSeconds;
        stopping_ = true;
        if (pending_ > 0) {
            sendSoon_ = true;
            sendAt_ = now;
        }
        writeRetryAt_ = now;  // one more try for what is kept in memory
    }
    WakeWorker();
    if (worker_.joinable()) worker_.join();
#if defined(__EMSCRIPTEN__)
    // A page has no quit to wait for: what is queued is sent at the next visit.
    if (timer_) emscripten_clear_timeout(timer_);
    client_.reset();
#endif
    if (!held_.empty() || dropped_ > 0) {
        engine::Log::Error(std::to_string(held_.size() + dropped_) +
                           " analytics report(s) could not be written to the upload queue and "
                           "are lost; they stay in the event log only");
    }
    if (queueFd_ >= 0) ::close(queueFd_);
}

void AnalyticsUploader::Enqueue(const os::StampedEvent& stamped) {
    std::string line = CaptureEvent(stamped) + "\n";
    {
        std::lock_guard lock(mutex_);
        if (line.size() > kLongestLine ||
            queueSize_ + heldBytes_ + line.size() > config_.queueBytes) {
            if (!fullSaid_)
                engine::Log::Error(
                    "The analytics upload queue is full; new reports stay in the event log only");
            fullSaid_ = true;
            return;
        }
        if (heldBytes_ + line.size() > kHeldBytes) {
            if (dropped_ == 0)
                engine::Log::Error(
                    "The analytics reports that cannot be written fill their memory bound; new "
                    "ones are dropped and counted until the queue can be written again");
            ++dropped_;
            return;
        }
        heldBytes_ += line.size();
        held_.push_back(std::move(line));
        WriteHeld();
        ScheduleSend(config_.flushDelaySeconds);
    }
    WakeWorker();
}

void AnalyticsUploader::ScheduleSend(double delay) {
    if (sendSoon_ || pending_ == 0) return;
    sendSoon_ = true;
    sendAt_ = SteadyNow() + delay;
}

void AnalyticsUploader::Flush() {
    {
        std::lock_guard lock(mutex_);
        // Reports still in memory go as soon as a retry writes them.
        if (pending_ == 0 && !held_.empty()) flushAsked_ = true;
        if (pending_ == 0 || failing_) return;
        sendSoon_ = true;
        sendAt_ = SteadyNow();
    }
    WakeWorker();
}

bool AnalyticsUploader::WaitUntilSent(double seconds) {
    std::unique_lock lock(mutex_);
    return sent_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return pending_ == 0 && held_.empty(); });
}

size_t AnalyticsUploader::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_ + held_.size();
}

bool AnalyticsUploader::QueueFileIsOurs() const {
    struct stat open {
    }, named{};
    return queueFd_ >= 0 && ::fstat(queueFd_, &open) == 0 && open.st_nlink > 0 &&
           ::stat(queueFile_.string().c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

void AnalyticsUploader::RecoverQueue() {
    if (queueFd_ >= 0) {
        // The open file still holds what was written to it: its unsent lines go back to memory,
        // ahead of the reports already waiting there.
        std::string unsent = ReadRange(queueFd_, mark_, queueSize_ - std::min(mark_, queueSize_));
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = unsent.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(unsent.substr(start, end - start + 1));
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            heldBytes_ += line->size();
            held_.push_front(std::move(*line));
        }
        engine::Log::Info("The analytics upload queue " + queueFile_.string() +
                          " was removed while the game ran; it is made again with its " +
                          std::to_string(lines.size()) + " unsent report(s)");
        ::close(queueFd_);
        queueFd_ = -1;
    }
    queueSize_ = 0;
    mark_ = 0;
    pending_ = 0;
    std::string error;
    OpenFreshQueue(&error);  // when it cannot be opened, the next write says why
}

bool AnalyticsUploader::OpenFreshQueue(std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(config_.queueDir, ec);
    queueFd_ = ::open(queueFile_.string().c_str(),
                      O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (queueFd_ < 0) {
        *error = "cannot open " + queueFile_.string() + ": " + std::strerror(errno);
        return false;
    }
    WriteMark();
    return true;
}

bool AnalyticsUploader::WriteHeld() {
    if (held_.empty()) return true;
    if (!QueueFileIsOurs()) RecoverQueue();
    std::string error;
    while (!held_.empty()) {
        const std::string& line = held_.front();
        // The queue file may be made here though the recovery could not make it a moment ago
        // (what stood at its path can go at any time); the line then goes into it at once, and
        // is only counted as queued once it is in the file.
        const bool written = (queueFd_ >= 0 || OpenFreshQueue(&error)) &&
                             AppendAll(queueFd_, line, queueSize_, &error);
        if (!written) {
            if (!writeFailing_) {
                engine::Log::Error("Cannot write the analytics upload queue (" + error + "); " +
                                   std::to_string(held_.size()) +
                                   " report(s) are kept in memory and written again later");
            }
            writeFailing_ = true;
            writeBackoff_ = writeBackoff_ == 0
                                ? config_.firstBackoffSeconds
                                : std::min(config_.lastBackoffSeconds, writeBackoff_ * 2);
            writeRetryAt_ = SteadyNow() + writeBackoff_;
            return false;
        }
        queueSize_ += line.size();
        heldBytes_ -= line.size();
        ++pending_;
        held_.pop_front();
    }
    // Reports a retry wrote are sent like any other, and at once when a flush asked for them.
    ScheduleSend(flushAsked_ ? 0 : config_.flushDelaySeconds);
    flushAsked_ = false;
    if (writeFailing_) {
        engine::Log::Info(
            "The analytics upload queue can be written again; the reports kept in "
            "memory are queued");
        if (dropped_ > 0)
            engine::Log::Error(std::to_string(dropped_) +
                               " analytics report(s) were dropped while it could not be written");
    }
    writeFailing_ = false;
    writeBackoff_ = 0;
    dropped_ = 0;
    return true;
}

std::vector<std::string> AnalyticsUploader::ReadBatch(std::uintmax_t* bytes, size_t* lines) {
    std::vector<std::string> events;
    *bytes = 0;
    *lines = 0;
    std::string text;
    size_t start = 0;
    for (std::uintmax_t offset = mark_; *lines < config_.batchEvents && offset < queueSize_;) {
        std::string chunk = ReadRange(queueFd_, offset,
                                      std::min<std::uintmax_t>(kLongestLine, queueSize_ - offset));
        if (chunk.empty()) break;
        offset += chunk.size();
        text.erase(0, start);
        text += chunk;
        start = 0;
        for (size_t end;
             *lines < config_.batchEvents && (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            *bytes += end - start + 1;
            ++*lines;
            if (end - start > kLongestLine) continue;
            auto parsed =
                nlohmann::json::parse(text.begin() + static_cast<long>(start),
                                      text.begin() + static_cast<long>(end), nullptr, false);
            if (IsCaptureEvent(parsed)) events.push_back(parsed.dump());
        }
    }
    return events;
}

void AnalyticsUploader::Acknowledge(std::uintmax_t bytes, size_t lines) {
    mark_ += bytes;
    pending_ -= std::min(pending_, lines);
    if (mark_ >= queueSize_ && queueFd_ >= 0 && ::ftruncate(queueFd_, 0) == 0) {
        // Everything is acknowledged: start the queue afresh. A crash between the two steps
        // leaves a mark past the end, which the next start reads as 0 over an empty queue.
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
        out.close();
        if (!out) return;  // the next run sends the unmarked part again, once more at most
    }
    std::error_code ec;
    std::filesystem::rename(temp, markFile_, ec);
}

#if !defined(__EMSCRIPTEN__)
void AnalyticsUploader::WakeWorker() { wake_.notify_all(); }
#else
// In a browser page there is no worker: a browser timeout set for what is due next runs one step
// of the worker's loop on the main thread, and a batch goes out through the browser's fetching,
// its answer settled when it comes. The bounds, backoff and acknowledgement are the worker's.
void AnalyticsUploader::WakeWorker() {
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
    if (inFlight_ || !client_) return;
    double due = pending_ > 0 && sendSoon_ ? sendAt_ : kNever;
    if (!held_.empty()) due = std::min(due, writeRetryAt_);
    if (due == kNever) return;
    timer_ = emscripten_set_timeout(
        [](void* self) {
            auto* uploader = static_cast<AnalyticsUploader*>(self);
            uploader->timer_ = 0;
            uploader->StepInPage();
        },
        std::max(0.0, due - SteadyNow()) * 1000, this);
}

void AnalyticsUploader::StepInPage() {
    const double now = SteadyNow();
    if (!held_.empty() && now >= writeRetryAt_) WriteHeld();
    if (pending_ > 0 && sendSoon_ && now >= sendAt_) {
        if (!QueueFileIsOurs()) {
            RecoverQueue();
            WriteHeld();
        } else {
            std::uintmax_t bytes = 0;
            size_t lines = 0;
            std::vector<std::string> events = ReadBatch(&bytes, &lines);
            if (events.empty()) {
                SkipUnsendable(bytes, lines);
            } else {
                net::HttpRequest request;
                request.url = BatchUrl(config_.url);
                request.method = net::HttpMethod::Post;
                request.timeoutSeconds = config_.timeoutSeconds;
                request.maxBodyBytes = kLongestAnswer;
                request.body = BatchBody(events);
                inFlight_ = true;
                client_->Send(std::move(request),
                              [this, count = events.size(), bytes, lines](net::HttpResult answer) {
                                  inFlight_ = false;
                                  Settle(answer, count, bytes, lines);
                                  WakeWorker();
                              });
                return;
            }
        }
    }
    WakeWorker();
}
#endif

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
        if (stopping_ && now >= quitDeadline_) break;
        if (!held_.empty() && now >= writeRetryAt_) {
            WriteHeld();
            sent_.notify_all();
        }
        // At quit, what is not in the queue file cannot be sent; it is counted by the owner.
        if (stopping_ && pending_ == 0) break;
        // Every wait has an end while quitting, so the quit keeps its bound.
        double due = pending_ > 0 && sendSoon_ ? sendAt_ : kNever;
        if (!held_.empty()) due = std::min(due, writeRetryAt_);
        if (stopping_) due = std::min<double>(due, quitDeadline_);
        if (now < due) {
            if (due == kNever) {
                wake_.wait(lock);
            } else {
                wake_.wait_for(lock, std::chrono::duration<double>(due - now));
            }
            continue;
        }
        if (pending_ == 0 || !sendSoon_) continue;  // due was a write retry
        if (!QueueFileIsOurs()) {
            RecoverQueue();
            WriteHeld();
            continue;
        }
        std::uintmax_t bytes = 0;
        size_t lines = 0;
        std::vector<std::string> events = ReadBatch(&bytes, &lines);
        if (events.empty()) {
            SkipUnsendable(bytes, lines);
            continue;
        }
        request.body = BatchBody(events);

        lock.unlock();
        net::HttpResult answer = net::Perform(request, abort);
        lock.lock();
        Settle(answer, events.size(), bytes, lines);
    }
}

void AnalyticsUploader::SkipUnsendable(std::uintmax_t bytes, size_t lines) {
    if (lines > 0) {
        // Only damaged lines: drop them, they can never be sent.
        Acknowledge(bytes, lines);
    } else {
        // Nothing whole after the mark, though lines were counted: the file was cut
        // by someone else. Its count starts again from what it holds.
        engine::Log::Error("The analytics upload queue " + queueFile_.string() +
                           " holds less than was written to it; the missing reports are lost");
        pending_ = 0;
    }
    sendSoon_ = pending_ > 0;
    sendAt_ = SteadyNow();
    sent_.notify_all();
}

std::string AnalyticsUploader::BatchBody(const std::vector<std::string>& events) const {
    std::string body = "{\"api_key\":" + nlohmann::json(config_.apiKey).dump() +
                       ",\"historical_migration\":false,\"batch\":[";
    for (size_t i = 0; i < events.size(); ++i) body += (i ? "," : "") + events[i];
    body += "]}";
    return body;
}

void AnalyticsUploader::Settle(const net::HttpResult& answer, size_t count, std::uintmax_t bytes,
                               size_t lines) {
    if (answer.outcome == net::HttpOutcome::Ok) {
        Acknowledge(bytes, lines);
        if (failing_) engine::Log::Info("Analytics upload works again");
        failing_ = false;
        backoff_ = 0;
        sendSoon_ = pending_ > 0;
        sendAt_ = SteadyNow();
    } else if (answer.outcome == net::HttpOutcome::HttpError && RefusedForGood(answer.status)) {
        engine::Log::Error("The analytics collector refused a batch of " + std::to_string(count) +
                           " reports as malformed (HTTP " + std::to_string(answer.status) +
                           "); they are dropped");
        Acknowledge(bytes, lines);
        sendSoon_ = pending_ > 0;
        sendAt_ = SteadyNow();
    } else {
        backoff_ = backoff_ == 0 ? config_.firstBackoffSeconds
                                 : std::min(config_.lastBackoffSeconds, backoff_ * 2);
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

}  // namespace desktop
