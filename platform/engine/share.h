#pragma once
// Sharing the game: the platform's share sheet, which hands a text and attached files to an app
// the player picks and reports the outcome, and the picture encoder that turns an art asset into
// PNG bytes for the attachment. Both are parts of the host (platform/engine/host.h); without them
// a share reports "not shared" and encoding fails, each with a log line. The desktop has no share sheet of its own:
// ClipboardShareSheet puts the text on the clipboard and says so in a toast.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ShareRequest {
    std::vector<std::string> files;  // paths of the attached files
    std::string subject;
    std::string text;
};

enum class ShareOutcome { Undetermined, Shared, NotShared };

// "undetermined", "shared" or "not shared".
const char* ShareOutcomeName(ShareOutcome outcome);

struct ShareResult {
    ShareOutcome outcome = ShareOutcome::Undetermined;
    std::string app;  // the target the player chose; may be empty
};

using ShareCallback = std::function<void(const ShareResult&)>;

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Opens the sheet; `done` is called on the main thread when it reports back.
    virtual void Share(const ShareRequest& request, ShareCallback done) = 0;
};

class PictureEncoder {
public:
    virtual ~PictureEncoder() = default;
    // The art asset rasterised to fit `pixels` x `pixels`, as PNG bytes; empty on failure.
    virtual std::optional<std::string> EncodePng(const std::string& asset, int pixels) = 0;
};

// The desktop form of the sheet: the text goes to the clipboard and a toast says so. The
// outcome is "shared" with the app "clipboard", or "not shared" when the clipboard refused it.
class ClipboardShareSheet final : public ShareSheet {
public:
    static constexpr const char* kCopied = "Share link copied to the clipboard";
    static constexpr const char* kNotCopied = "The share link could not be copied";

    using Clipboard = std::function<bool(const std::string& text)>;
    using Toast = std::function<void(const std::string& text)>;
    ClipboardShareSheet(Clipboard clipboard, Toast toast)
        : clipboard_(std::move(clipboard)), toast_(std::move(toast)) {}
    void Share(const ShareRequest& request, ShareCallback done) override;

private:
    Clipboard clipboard_;
    Toast toast_;
};

// Static front over the host's sheet and encoder (engine::Host).
class Sharing {
public:
    static void Share(const ShareRequest& request, ShareCallback done);
    static std::optional<std::string> EncodePng(const std::string& asset, int pixels);
};

}  // namespace engine
