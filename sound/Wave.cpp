/*
 * Turns a RIFF WAVE file into a format block and its sample bytes. DS_LoadWave reads the whole
 * file into memory and passes it to ParseWave, which checks the header and then looks up the
 * format and data chunks with FindChunk. Both searches start at the first chunk, so the order in
 * the file does not matter. The result code decides which message is logged.
 */
#include "sound/Wave.h"

#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "platform/Files.h"

namespace {

constexpr size_t kChunkHeader = 8;
constexpr size_t kRiffHeader = 12;
constexpr uint32_t kFmtMinimum = 14;  // the old WAVEFORMAT: no bits-per-sample field
constexpr uint32_t kFmtRead = 18;     // WAVEFORMATEX with its extra-size field

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct Chunk {
    const uint8_t* body = nullptr;
    uint32_t claimed = 0;  // the size the header gives
    size_t present = 0;    // what of it the file holds
};

// The first chunk of this id among [from, end).
bool FindChunk(const uint8_t* from, const uint8_t* end, const char* id, Chunk& out) {
    // from never passes end, since it moves on only while padded is below left; the unsigned
    // difference therefore cannot wrap.
    while (static_cast<size_t>(end - from) >= kChunkHeader) {
        const uint32_t size = Le32(from + 4);
        const uint8_t* body = from + kChunkHeader;
        const size_t left = static_cast<size_t>(end - body);
        if (std::memcmp(from, id, 4) == 0) {
            out.body = body;
            out.claimed = size;
            // A chunk that claims 1000 bytes with 600 left gives claimed 1000 and present 600.
            out.present = size < left ? size : left;
            return true;
        }
        // Chunks start at even offsets: a size of 5 takes up 6 bytes.
        const size_t padded = static_cast<size_t>(size) + (size & 1);
        if (padded >= left) return false;
        from = body + padded;
    }
    return false;
}

}  // namespace

WaveParse ParseWave(const uint8_t* bytes, size_t size, WaveData& out) {
    // Clears what an earlier parse left. A refusal after the format block was read still leaves
    // out.format filled, with data empty.
    out = WaveData{};
    if (size < kRiffHeader || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return WAVE_NOT_RIFF;
    }
    // The RIFF size bounds the chunks, the file bounds the RIFF size.
    const size_t riffBody = Le32(bytes + 4);
    const size_t inFile = size - kRiffHeader;
    const uint8_t* first = bytes + kRiffHeader;
    // The RIFF size also counts the four bytes of "WAVE": a size of 36 leaves 32 bytes of chunks.
    // A size below 4, or one reaching past the file, falls back to the bytes present.
    const uint8_t* end = first + (riffBody - 4 < inFile && riffBody >= 4 ? riffBody - 4 : inFile);

    Chunk fmt;
    if (!FindChunk(first, end, "fmt ", fmt) || fmt.claimed < kFmtMinimum) return WAVE_BAD_FORMAT;
    const uint32_t want = fmt.claimed < kFmtRead ? fmt.claimed : kFmtRead;
    if (fmt.present < want) return WAVE_BAD_FORMAT;
    // Zeroed first, so a 16-byte format chunk yields cbSize 0 and passes the extension test below.
    uint8_t block[kFmtRead] = {};
    std::memcpy(block, fmt.body, want);
    WAVEFORMATEX& f = out.format;
    f.wFormatTag = Le16(block);
    f.nChannels = Le16(block + 2);
    f.nSamplesPerSec = Le32(block + 4);
    f.nAvgBytesPerSec = Le32(block + 8);
    f.nBlockAlign = Le16(block + 12);
    f.wBitsPerSample = Le16(block + 14);
    f.cbSize = Le16(block + 16);
    if (f.cbSize != 0) return WAVE_BAD_FORMAT;

    Chunk data;
    if (!FindChunk(first, end, "data", data) || data.claimed == 0 || data.present == 0) return WAVE_NO_DATA;
    out.data.assign(data.body, data.body + data.present);
    return WAVE_OK;
}

int DS_LoadWave(const char* name, WaveData& out) {
    FILE* fp = platform::OpenProjectFile(name, "rb");
    if (!fp) return 0;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, fp)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(fp);
    switch (ParseWave(bytes.data(), bytes.size(), out)) {
    case WAVE_OK: return 1;
    case WAVE_NOT_RIFF: ReportLogDebug("%s の読み込みに失敗しました…\n不正なファイルです。", name); return 0;
    case WAVE_BAD_FORMAT:
        ReportLogDebug("%s の読み込みに失敗しました…。対応していない形式か、不正なwavファイルです。"
                       "本ソフトではWave拡張フォーマットが無効かつ非圧縮のPCM形式のみ再生できます。",
                       name);
        return 0;
    case WAVE_NO_DATA: return 0;
    }
    return 0;
}
