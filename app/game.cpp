/*
 * Registers scenes by name, names the opening one and connects the share services to the host. A
 * world must pass through RegisterScenes before it loads FirstScene's name. ShareServices owns the
 * encoder and sheet, while the host is given only raw pointers.
 */
#include "app/game.h"

#include "app/demo_scene.h"
#include "platform/sdl/share_support.h"
#include "screens/scenes.h"
#include "services/ads.h"

namespace tilemoor {

void RegisterScenes(engine::World& world) {
    world.RegisterScene(kDemoScene, BuildDemoScene);
    world.RegisterScene(kMainScene, BuildMainScene);
    world.RegisterScene(kHomeScene, BuildHomeScene);
    world.RegisterScene(kLoadingScene, BuildLoadingScene);
}

// Every launch opens on the loading screen, which moves on to the home screen.
std::string FirstScene() { return kLoadingScene; }

ShareServices::ShareServices(engine::HostScope& host, const std::string& assetDir,
                             engine::ClipboardShareSheet::Clipboard clipboard)
    : host_(host),
      encoder_(std::make_unique<frontend::PngPictureEncoder>(assetDir)),
      sheet_(std::make_unique<engine::ClipboardShareSheet>(std::move(clipboard),
                                                           [](const std::string& text) {
                                                               // Looked up at the moment of sharing; with no Ads
                                                               // instance the message is dropped.
                                                               if (Ads::instance)
                                                                   Ads::instance->ShowMsg(text);
                                                           })) {
    host_.SetPictures(encoder_.get());
    host_.SetShare(sheet_.get());
}

// This body runs before the members are destroyed, so the host's pointers are cleared while both
// objects still exist.
ShareServices::~ShareServices() {
    host_.SetShare(nullptr);
    host_.SetPictures(nullptr);
}

}  // namespace tilemoor
