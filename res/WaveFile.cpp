/*
 * Builds a whole RIFF WAVE file in memory, front to back, working out the sizes from the sample
 * count first so that no header field needs patching afterwards.
 */
#include "res/WaveFile.h"

#include "res/LittleEndian.h"

namespace res {
namespace {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t BITS_PER_SAMPLE = 16;
constexpr uint32_t FMT_CHUNK_SIZE = 16;

// Copies exactly four characters and no terminator, hence the space that fills up "fmt ".
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> EncodeWave(const WaveSound& sound) {
    const uint32_t blockAlign = static_cast<uint32_t>(sound.channels) * (BITS_PER_SAMPLE / 8);
    // The sample count already covers all channels, so it isn't multiplied by them again.
    const uint32_t dataSize = static_cast<uint32_t>(sound.samples.size()) * (BITS_PER_SAMPLE / 8);
    std::vector<uint8_t> out;
    // 44 is 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
    out.reserve(44 + dataSize);
    PutTag(out, "RIFF");
    // "WAVE", the format chunk and the data chunk (16-bit samples keep it even: no pad byte).
    Put32(out, 4 + (8 + FMT_CHUNK_SIZE) + (8 + dataSize));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, FMT_CHUNK_SIZE);
    Put16(out, WAVE_FORMAT_PCM);
    Put16(out, static_cast<uint32_t>(sound.channels));
    Put32(out, static_cast<uint32_t>(sound.sampleRate));
    Put32(out, static_cast<uint32_t>(sound.sampleRate) * blockAlign);  // bytes per second
    Put16(out, blockAlign);
    Put16(out, BITS_PER_SAMPLE);
    PutTag(out, "data");
    Put32(out, dataSize);
    for (int16_t s : sound.samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace res
