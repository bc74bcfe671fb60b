// Writing RIFF WAVE files: uncompressed 16-bit PCM with a plain 16-byte format chunk, the form
// every WAVE reader takes.
#pragma once
#include <cstdint>
#include <vector>

namespace res {

struct WaveSound {
    int sampleRate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved by channel
};

// The whole file: RIFF header, "fmt " chunk, "data" chunk.
std::vector<uint8_t> EncodeWave(const WaveSound& sound);

}  // namespace res
