// Giving freed heap back: memory freed in the middle of the heap, which the allocator keeps,
// leaves the process's resident pages once it is asked to give it back.

#include "platform/os/freed_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The process's resident bytes (Linux).
long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator, which glibc's cannot trim
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(FreedMemory, FreedHeapBelowALiveBlockLeavesTheResidentPages) {
#ifndef __GLIBC__
    GTEST_SKIP() << "only glibc's allocator is asked to give memory back";
#endif
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator is not glibc's";
    // Blocks under the allocator's mmap threshold come from the heap; the last one stays
    // allocated, so the freed ones below it are not the heap's top, which free trims itself.
    constexpr size_t kBlock = 64 << 10, kBlocks = 256;  // 16 MiB
    std::vector<void*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        void* b = std::malloc(kBlock);
        ASSERT_NE(b, nullptr);
        std::memset(b, 0x5a, kBlock);
        blocks.push_back(b);
    }
    void* guard = std::malloc(kBlock);
    ASSERT_NE(guard, nullptr);
    std::memset(guard, 0x5a, kBlock);
    for (void* b : blocks) std::free(b);
    const long held = ResidentBytes();
    os::ReturnFreedMemory();
    const long after = ResidentBytes();
    std::free(guard);
    ASSERT_GT(held, 0);
    EXPECT_GE(held - after, static_cast<long>(kBlock * kBlocks / 2))
        << "resident " << held << " bytes before, " << after << " after";
}

}  // namespace
