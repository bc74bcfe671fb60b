/*
 * Encodes generated sine tones with res::EncodeOggVorbis and checks the container around them:
 * testsupport::ReadOggPages splits the bytes into pages, whose flags, numbering, positions and
 * first header are compared with the source. The audio itself is not decoded. A second test
 * expects empty output for a zero channel count or sample rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "res/OggFile.h"
#include "support/SoundFileReader.h"

namespace {

constexpr uint8_t PAGE_CONTINUED = 1, PAGE_FIRST = 2, PAGE_LAST = 4;

// Samples are interleaved by frame, and channel c runs at c + 1 times the base frequency, so the
// channels differ. With 0 channels the sample list stays empty.
res::OggSource Tone(int rate, int channels, double seconds) {
    res::OggSource s;
    s.sampleRate = rate;
    s.channels = channels;
    const size_t frames = static_cast<size_t>(rate * seconds);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.samples.push_back(static_cast<float>(0.5 * std::sin(i * 0.05 * (c + 1))));
    return s;
}

TEST(OggFile, FirstPageIsTheVorbisIdentificationAndTheLastEndsTheStream) {
    struct Case {
        int rate, channels;
        double seconds;
    };
    for (const Case& c : {Case{22050, 1, 1.0}, Case{44100, 2, 0.25}}) {
        SCOPED_TRACE(c.rate);
        const res::OggSource source = Tone(c.rate, c.channels, c.seconds);
        const std::vector<uint8_t> bytes = res::EncodeOggVorbis(source);
        const std::vector<testsupport::OggPageRead> pages = testsupport::ReadOggPages(bytes);
        // Guards the front() and back() calls below.
        ASSERT_GE(pages.size(), 3u);
        size_t total = 0;
        for (const auto& p : pages) total += p.size;
        EXPECT_EQ(total, bytes.size());  // nothing but pages

        const testsupport::OggPageRead& first = pages.front();
        EXPECT_EQ(first.version, 0);
        EXPECT_EQ(first.headerType, PAGE_FIRST);
        EXPECT_EQ(first.granule, 0u);
        EXPECT_EQ(first.sequence, 0u);
        // The identification header, alone on its page: type 1, "vorbis", version 0, channels, rate.
        ASSERT_EQ(first.body.size(), 30u);
        EXPECT_EQ(first.body[0], 1);
        EXPECT_EQ(std::memcmp(first.body.data() + 1, "vorbis", 6), 0);
        EXPECT_EQ(first.body[7] | first.body[8] | first.body[9] | first.body[10], 0);
        EXPECT_EQ(first.body[11], c.channels);
        // The rate is stored low byte first: 44100 is 0xAC44, so bytes 12 to 15 read 44 AC 00 00.
        EXPECT_EQ(static_cast<uint32_t>(first.body[12] | first.body[13] << 8 | first.body[14] << 16 | first.body[15] << 24),
                  static_cast<uint32_t>(c.rate));

        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].serial, first.serial);
            EXPECT_EQ(pages[i].sequence, i);
            // Only the first-page bit is tested, so a page may also carry the continued or last
            // flag.
            EXPECT_EQ(pages[i].headerType & PAGE_FIRST, i == 0 ? PAGE_FIRST : 0);
        }
        // The last page ends the stream; its position counts every sample frame.
        EXPECT_EQ(pages.back().headerType & ~PAGE_CONTINUED, PAGE_LAST);
        // Counts frames, not single values: 0.25 s of stereo at 44100 is 22050 samples, hence
        // 11025.
        EXPECT_EQ(pages.back().granule, source.samples.size() / c.channels);
        // Same samples, same bytes.
        EXPECT_EQ(res::EncodeOggVorbis(source), bytes);
    }
}

TEST(OggFile, SettingsTheEncoderRefusesGiveNoFile) {
    EXPECT_TRUE(res::EncodeOggVorbis(Tone(22050, 0, 0.1)).empty());
    // The tone is made at a valid rate before the field is zeroed, so samples are present and the
    // refusal can't come from empty input.
    res::OggSource wrongRate = Tone(22050, 1, 0.1);
    wrongRate.sampleRate = 0;
    EXPECT_TRUE(res::EncodeOggVorbis(wrongRate).empty());
}

}  // namespace
