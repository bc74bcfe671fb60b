// Reads back the sound files the sample writer makes (RIFF WAVE, standard MIDI files, Ogg pages),
// field by field, so tests check what a player would find in them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct WaveRead {
    std::string error;  // empty when the file reads as a plain PCM WAVE
    uint32_t riffSize = 0;
    uint32_t fmtSize = 0;
    uint16_t formatTag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0, bytesPerSecond = 0;
    std::vector<int16_t> samples;  // 16-bit files only
};
WaveRead ReadWave(const std::vector<uint8_t>& bytes);

struct MidiEventRead {
    uint32_t tick = 0;           // absolute
    uint8_t status = 0;          // 0xFF for meta events
    uint8_t metaType = 0;
    std::vector<uint8_t> data;   // channel data, or the meta event's data
};
struct MidiRead {
    std::string error;           // empty when every chunk and event reads
    uint16_t format = 0, trackCount = 0, division = 0;
    std::vector<std::vector<MidiEventRead>> tracks;
};
// Every event needs its status byte (the sample writer uses no running status).
MidiRead ReadMidi(const std::vector<uint8_t>& bytes);

struct OggPageRead {
    uint8_t version = 0, headerType = 0;
    uint64_t granule = 0;
    uint32_t serial = 0, sequence = 0;
    size_t size = 0;  // the whole page: header, segment table and body
    std::vector<uint8_t> body;
};
// The pages in file order; reading stops at the first byte that starts no page.
std::vector<OggPageRead> ReadOggPages(const std::vector<uint8_t>& bytes);

}  // namespace testsupport
