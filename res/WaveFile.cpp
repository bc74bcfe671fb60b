#include "res/WaveFile.h"

namespace res {
namespace {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t BITS_PER_SAMPLE = 16;
constexpr uint32_t FMT_CHUNK_SIZE = 16;

void WaveFilePut16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void WaveFilePut32(std::vector<uint8_t>& out, uint32_t v) {
    WaveFilePut16(out, v & 0xFFFF);
    WaveFilePut16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> EncodeWave(const WaveSound& sound) {
    const uint32_t blockAlign = static_cast<uint32_t>(sound.channels) * (BITS_PER_SAMPLE / 8);
    const uint32_t dataSize = static_cast<uint32_t>(sound.samples.size()) * (BITS_PER_SAMPLE / 8);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    PutTag(out, "RIFF");
    // "WAVE", the format chunk and the data chunk (16-bit samples keep it even: no pad byte).
    WaveFilePut32(out, 4 + (8 + FMT_CHUNK_SIZE) + (8 + dataSize));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    WaveFilePut32(out, FMT_CHUNK_SIZE);
    WaveFilePut16(out, WAVE_FORMAT_PCM);
    WaveFilePut16(out, static_cast<uint32_t>(sound.channels));
    WaveFilePut32(out, static_cast<uint32_t>(sound.sampleRate));
    WaveFilePut32(out, static_cast<uint32_t>(sound.sampleRate) * blockAlign);  // bytes per second
    WaveFilePut16(out, blockAlign);
    WaveFilePut16(out, BITS_PER_SAMPLE);
    PutTag(out, "data");
    WaveFilePut32(out, dataSize);
    for (int16_t s : sound.samples) WaveFilePut16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace res
