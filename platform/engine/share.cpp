#include "platform/engine/share.h"

#include "platform/engine/log.h"

namespace engine {

namespace {
ShareSheet* g_sheet = nullptr;
PictureEncoder* g_encoder = nullptr;
}  // namespace

const char* ShareOutcomeName(ShareOutcome outcome) {
    switch (outcome) {
        case ShareOutcome::Shared:
            return "shared";
        case ShareOutcome::NotShared:
            return "not shared";
        case ShareOutcome::Undetermined:
            break;
    }
    return "undetermined";
}

void ClipboardShareSheet::Share(const ShareRequest& request, ShareCallback done) {
    bool copied = clipboard_ && clipboard_(request.text);
    if (toast_) toast_(copied ? kCopied : kNotCopied);
    if (done)
        done({copied ? ShareOutcome::Shared : ShareOutcome::NotShared, copied ? "clipboard" : ""});
}

void Sharing::Install(ShareSheet* sheet) { g_sheet = sheet; }
void Sharing::InstallEncoder(PictureEncoder* encoder) { g_encoder = encoder; }

void Sharing::Share(const ShareRequest& request, ShareCallback done) {
    if (g_sheet) {
        g_sheet->Share(request, std::move(done));
        return;
    }
    Log::Error("No share sheet on this platform");
    if (done) done({ShareOutcome::NotShared, ""});
}

std::optional<std::string> Sharing::EncodePng(const std::string& asset, int pixels) {
    if (g_encoder) return g_encoder->EncodePng(asset, pixels);
    Log::Error("No picture encoder: cannot encode " + asset);
    return std::nullopt;
}

}  // namespace engine
