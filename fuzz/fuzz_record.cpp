// Fuzzes the record loader: any bytes as the preference database open to a usable store (the
// file moved aside, read, or kept in memory), which then reads and commits without a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_support.h"
#include "platform/os/sqlite_pref_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietLog();
    const auto dir = fuzzsupport::RunFolder() / "record";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::ofstream(dir / os::SqlitePrefStore::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto store = os::SqlitePrefStore::Open(dir);
    int32_t star = store->GetInt("STAR");
    store->SetInts({{"STAR", star}, {"WORD", 1}});
    store->SetInt("BEST", store->GetInt("BEST"));
    if (store->GetInt("WORD") != 1) __builtin_trap();
    return 0;
}
