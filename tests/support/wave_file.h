#pragma once
// A PCM WAV file made in memory, for tests that need a clip of a known layout and samples.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The bytes of a PCM WAV file of 16-bit samples, `channels` of them interleaved a frame.
inline std::string WaveFile(int channels, int rate, const std::vector<std::int16_t>& samples) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto frameBytes = static_cast<std::uint32_t>(channels * 2);
    bytes += "RIFF";
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * frameBytes, 4);
    put(frameBytes, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    for (std::int16_t sample : samples) put(static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

}  // namespace testsupport
