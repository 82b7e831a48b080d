/*
 * Forwards share requests and PNG encoding to the host's sheet and encoder, and implements the
 * clipboard form of the sheet, which finishes within the call: copy, then toast, then callback.
 */
#include "platform/engine/share.h"

#include "platform/engine/host.h"

namespace engine {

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
    // An empty clipboard function counts as a refused copy, so the toast shows kNotCopied and the
    // callback gets NotShared.
    bool copied = clipboard_ && clipboard_(request.text);
    if (toast_) toast_(copied ? kCopied : kNotCopied);
    if (done)
        done({copied ? ShareOutcome::Shared : ShareOutcome::NotShared, copied ? "clipboard" : ""});
}

void Sharing::Share(const ShareRequest& request, ShareCallback done) {
    HostShare().Share(request, std::move(done));
}

std::optional<std::string> Sharing::EncodePng(const std::string& asset, int pixels) {
    return HostPictures().EncodePng(asset, pixels);
}

}  // namespace engine
