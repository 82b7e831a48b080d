#include "app/window.h"

#include <iostream>

namespace tilemoor {

int RunWindow(const Settings&, std::optional<uint64_t>, const std::filesystem::path&) {
    std::cerr << "window: pending\n";
    return 1;
}

}  // namespace tilemoor
