/*
 * Writes small wave files byte by byte, loads each through DS_CreateSound into a SoundEntry and
 * checks the resulting chunk or the report log. The accepted files vary the fmt size, the chunk
 * order, the padding and the declared data size. The refused ones must leave the entry without a
 * chunk and log exact text. The fixture opens the mixer before each test and supplies the scratch
 * folder.
 */
#include "sound/Wave.h"

#include <SDL_mixer.h>

#include "SoundTestEnv.h"

namespace testsupport {

namespace {

constexpr uint32_t kFrames = 1000;

// Loaded at 44100 Hz, each source frame becomes one stereo 16-bit frame of the mixer.
TEST_F(SoundDeviceTest, AcceptedWaveFilesBecomeChunksOfTheirFrames) {
    // The fifth value is the size of the fmt body and the sixth the extension size. A 14-byte body
    // ends before the bits-per-sample field, so the loader has to settle on 8 bits without it: the
    // 1000 data bytes must come out as 1000 frames, where 16 bits would give 500.
    const WaveFormat mono8{1, 1, 44100, 8, 16, 0};
    const WaveFormat stereo16{1, 2, 44100, 16, 16, 0};
    const WaveFormat fmt14{1, 1, 44100, 8, 14, 0};
    const WaveFormat fmt18{1, 1, 44100, 8, 18, 0};
    const Bytes odd = RiffChunk("LIST", Bytes("abc", 3));  // 3 bytes and a pad byte
    struct Case {
        const char* what;
        Bytes file;
        uint32_t frames;
    };
    // The last case declares 50000 data bytes but holds 1000, and only those present may count.
    const Case kCases[] = {
        {"8-bit mono", WaveFile(mono8, kFrames), kFrames},
        {"16-bit stereo", WaveFile(stereo16, kFrames), kFrames},
        {"fmt of 14 bytes", WaveFile(fmt14, kFrames), kFrames},
        {"fmt of 18 bytes", WaveFile(fmt18, kFrames), kFrames},
        {"data before fmt", RiffFile("WAVE", RiffChunk("data", SquareWave(mono8, kFrames)) +
                                                 RiffChunk("fmt ", FmtBody(mono8))), kFrames},
        {"odd chunk padded", RiffFile("WAVE", odd + RiffChunk("fmt ", FmtBody(mono8)) + odd +
                                                  RiffChunk("data", SquareWave(mono8, kFrames))), kFrames},
        {"odd data size", RiffFile("WAVE", RiffChunk("fmt ", FmtBody(mono8)) +
                                               RiffChunk("data", SquareWave(mono8, 999))), 999},
        {"data longer than the file", RiffFile("WAVE", RiffChunk("fmt ", FmtBody(mono8)) +
                                                           RiffChunk("data", SquareWave(mono8, kFrames), 50000)),
         kFrames},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SoundEntry entry;
        ASSERT_EQ(DS_CreateSound(entry, Write("se.wav", c.file), 1, 0), 1);
        ASSERT_NE(entry.pChunk.get(), nullptr);
        // Two channels of two bytes make 4 bytes a frame: 1000 frames give 4000 bytes, and the odd
        // data size of 999 gives 3996.
        EXPECT_EQ(entry.pChunk->alen, c.frames * 4);
        DS_ReleaseSound(entry);
    }
    EXPECT_EQ(log.Contents(), "");
}

TEST_F(SoundDeviceTest, RefusedWaveFilesReportWhy) {
    const WaveFormat pcm{1, 1, 44100, 8, 16, 0};
    const WaveFormat extensible{0xFFFE, 1, 44100, 8, 40, 22};
    const std::string unsupported =
        " の読み込みに失敗しました…。対応していない形式か、不正なwavファイルです。"
        "本ソフトではWave拡張フォーマットが無効かつ非圧縮のPCM形式のみ再生できます。\r\n";
    struct Case {
        const char* what;
        Bytes file;
        std::string firstLine;  // after the file name; empty when only the general line is written
    };
    // A bad format and a bad container have different first lines; a file without usable data has
    // none. The cut fmt declares 16 bytes while the file ends after 10.
    const Case kCases[] = {
        {"extensible format", WaveFile(extensible, kFrames), unsupported},
        {"fmt shorter than 14", RiffFile("WAVE", RiffChunk("fmt ", FmtBody(pcm).substr(0, 12)) +
                                                     RiffChunk("data", SquareWave(pcm, 10))), unsupported},
        {"fmt cut by the file end", RiffFile("WAVE", RiffChunk("fmt ", FmtBody(pcm).substr(0, 10), 16)), unsupported},
        {"not RIFF", "RIFX" + WaveFile(pcm, kFrames).substr(4), " の読み込みに失敗しました…\r\n不正なファイルです。\r\n"},
        {"not WAVE", RiffFile("AVI ", RiffChunk("fmt ", FmtBody(pcm))), " の読み込みに失敗しました…\r\n不正なファイルです。\r\n"},
        {"no data chunk", RiffFile("WAVE", RiffChunk("fmt ", FmtBody(pcm))), ""},
        {"data size 0", RiffFile("WAVE", RiffChunk("fmt ", FmtBody(pcm)) + RiffChunk("data", "")), ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A capture for each case keeps the lines of earlier cases out of the exact comparison
        // below.
        LogCapture caseLog;
        const std::string path = Write("bad.wav", c.file);
        SoundEntry entry;
        EXPECT_EQ(DS_CreateSound(entry, path, 1, 0), 0);
        EXPECT_EQ(entry.pChunk.get(), nullptr);
        const std::string general = path + " の読み込みに失敗しました！\r\n";
        EXPECT_EQ(caseLog.Contents(), (c.firstLine.empty() ? "" : path + c.firstLine) + general);
        // A slot without buffers plays nothing.
        DS_Play(&entry, 0);
        // Channel -1 asks SDL_mixer for the number of all playing channels.
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
}

TEST_F(SoundDeviceTest, AMissingFileIsReportedOnceAndLeavesTheSlotSilent) {
    SoundEntry entry;
    EXPECT_EQ(DS_CreateSound(entry, folder / "none.wav", 1, 0), 0);
    EXPECT_EQ(log.Contents(), folder / "none.wav" + " の読み込みに失敗しました！\r\n");
}

}  // namespace

}  // namespace testsupport
