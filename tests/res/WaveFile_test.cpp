/*
 * Encodes three small sounds, mono, interleaved stereo and empty, to WAV bytes in memory, parses
 * them back with the test reader and compares the header fields and samples with what went in.
 */
#include <gtest/gtest.h>

#include "res/WaveFile.h"
#include "support/SoundFileReader.h"

namespace {

TEST(WaveFile, HeaderAndSamplesReadBack) {
    struct Case {
        int rate, channels;
        std::vector<int16_t> samples;
    };
    const Case kCases[] = {
        {22050, 1, {0, 1000, -1000, 32767, -32768}},
        {44100, 2, {1, -1, 2, -2}},  // interleaved left, right
        {11025, 1, {}},              // a file without sound still has its chunks
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rate);
        res::WaveSound sound;
        sound.sampleRate = c.rate;
        sound.channels = c.channels;
        sound.samples = c.samples;
        const std::vector<uint8_t> bytes = res::EncodeWave(sound);
        // Samples are counted over all channels: the stereo case has 4, so 8 data bytes and a file
        // of 52.
        const uint32_t dataBytes = static_cast<uint32_t>(2 * c.samples.size());
        ASSERT_EQ(bytes.size(), 44u + dataBytes);
        const testsupport::WaveRead w = testsupport::ReadWave(bytes);
        ASSERT_EQ(w.error, "");
        // The RIFF size leaves out the chunk's own 8-byte head, hence 36 and not 44.
        EXPECT_EQ(w.riffSize, 36u + dataBytes);
        // A plain 16-byte PCM format chunk: no extension a reader could refuse.
        EXPECT_EQ(w.fmtSize, 16u);
        EXPECT_EQ(w.formatTag, 1);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.sampleRate, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(w.blockAlign, 2 * c.channels);
        EXPECT_EQ(w.bytesPerSecond, static_cast<uint32_t>(c.rate * 2 * c.channels));
        EXPECT_EQ(w.bitsPerSample, 16);
        EXPECT_EQ(w.samples, c.samples);
    }
}

}  // namespace
