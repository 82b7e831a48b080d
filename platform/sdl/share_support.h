#pragma once
// What the SDL front offers a share: the picture encoder (an art asset rasterised and written as
// PNG bytes, with no window or renderer needed) and the system clipboard. This header is free of
// SDL so the application can include it.

#include <optional>
#include <string>

#include "platform/engine/share.h"

namespace frontend {

class PngPictureEncoder final : public engine::PictureEncoder {
public:
    explicit PngPictureEncoder(std::string assetDir) : assetDir_(std::move(assetDir)) {}
    std::optional<std::string> EncodePng(const std::string& asset, int pixels) override;

private:
    std::string assetDir_;
};

// Puts the text on the system clipboard; false, with an error line, when there is none (the
// clipboard needs the window's video subsystem).
bool SetClipboardText(const std::string& text);

}  // namespace frontend
