// Our reader of RIFF WAVE sound-effect files. It refuses what the game refuses (anything but plain
// PCM without a format extension), with the game's messages; the mixer's own loader would take more.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The format block of a "fmt " chunk; fields a short chunk does not reach stay 0.
struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WaveData {
    WAVEFORMATEX format;
    std::vector<uint8_t> data;
};

enum WaveParse { WAVE_OK, WAVE_NOT_RIFF, WAVE_BAD_FORMAT, WAVE_NO_DATA };

// Reads a whole file image. Chunks may come in any order; odd-sized chunks are padded; no size is
// trusted beyond the bytes that are there (a data chunk that claims more keeps what exists).
WaveParse ParseWave(const uint8_t* bytes, size_t size, WaveData& out);

// Reads a project file. 1 read; 0 when missing (no message) or refused (the game's report lines:
// not RIFF WAVE, or not plain PCM; a missing or empty data chunk adds nothing of its own).
int DS_LoadWave(const char* name, WaveData& out);
