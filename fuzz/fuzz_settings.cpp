// Fuzzes the settings loader: any bytes as settings.toml give settings whose addresses still keep
// the address rules, without a crash.

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "app/settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/net/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietLog();
    const auto file = fuzzsupport::RunFolder() / tilemoor::Settings::kFileName;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    tilemoor::Settings settings = tilemoor::Settings::Load(file);
    // Whatever the file said, a service address is empty or one the network layer accepts.
    for (const std::string* url : {&settings.remoteConfig.url, &settings.analytics.url})
        if (!url->empty() && !net::IsAllowedUrl(*url)) __builtin_trap();
    return 0;
}
