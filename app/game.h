#pragma once
// What the program runs: the scenes it registers and the scene it opens on. Both fronts, the
// window and the headless runner, start the same way through these.

#include <memory>
#include <string>

#include "platform/engine/host.h"
#include "platform/engine/share.h"
#include "platform/engine/world.h"

namespace tilemoor {

void RegisterScenes(engine::World& world);
std::string FirstScene();
// The share sheet and picture encoder of the desktop, set on the host for the life of the
// object: the share text goes to `clipboard` and a toast over the open scene says so.
class ShareServices {
public:
    ShareServices(engine::HostScope& host, const std::string& assetDir,
                  engine::ClipboardShareSheet::Clipboard clipboard);
    ~ShareServices();
    ShareServices(const ShareServices&) = delete;
    ShareServices& operator=(const ShareServices&) = delete;

private:
    engine::HostScope& host_;
    std::unique_ptr<engine::PictureEncoder> encoder_;
    std::unique_ptr<engine::ShareSheet> sheet_;
};

}  // namespace tilemoor
