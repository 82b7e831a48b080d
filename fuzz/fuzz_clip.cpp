// Fuzzes the sound clip decoder: any bytes decode to a refusal with its reason and no samples, or
// to mono samples within the bound asked for, without a crash, a read past the bytes or an
// allocation they do not call for.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/sdl/sound_clip.h"

namespace {
// Two seconds at most, so that a seed of the game's music decodes in a few milliseconds.
constexpr std::size_t kBound = 2 * frontend::kMixRate;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietLog();
    const frontend::ClipDecoding decoding =
        frontend::DecodeClip(std::string_view(reinterpret_cast<const char*>(data), size), kBound);
    if (decoding.samples.size() > kBound) __builtin_trap();
    if (decoding.samples.empty() && decoding.problem.empty()) __builtin_trap();  // silent refusal
    return 0;
}
