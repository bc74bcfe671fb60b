// The sound tests' wait for the device's first sound ends by the mixer's own output: music that
// never sounds ends it once the mixer wrote its share without sound, and a device that writes
// nothing once it stood still; neither by the clock, so a slow machine only slows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundTestEnv.h"
#include "sound/Bgm.h"
#include "support/DiskAudio.h"
#include "support/Progress.h"

namespace testsupport {

namespace {

class SoundWaitTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_Bgm.Release();
        DS_Release();
        unsetenv("SDL_DISKAUDIODELAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The mixer on SDL's disk driver, a millisecond a buffer.
    void OpenDiskDevice() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (folder / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
    }

    TempFolder folder;
    LogCapture log;
};

void ExpectGivenUpWithoutSound(const std::string& why) {
    EXPECT_EQ(why.rfind("what was awaited did not come in ", 0), 0u) << why;
    EXPECT_TRUE(why.ends_with(" frames of output")) << why;
}

TEST_F(SoundWaitTest, MusicOfSilenceEndsItOnceTheMixerWroteItsShare) {
    const std::string path = folder / "rest.ogg";
    ASSERT_TRUE(WriteOggTone(path, 60.0, 0.0));
    std::string why;
    EXPECT_TRUE(MusicOnDisk(path, path + ".raw", 100, 1.0, &why).empty());
    ExpectGivenUpWithoutSound(why);
}

TEST_F(SoundWaitTest, NothingPlayedEndsItOnceTheMixerWroteItsShare) {
    OpenDiskDevice();
    std::string why;
    EXPECT_TRUE(DiskAudioFromFirstSound(folder / "out.raw", DS_MIXER_RATE, &why).empty());
    ExpectGivenUpWithoutSound(why);
}

// The silence the device wrote while the music was not yet started (its synthesiser loading on a
// busy machine) is no part of the wait, however much of it there is.
TEST_F(SoundWaitTest, SilenceWrittenBeforeTheMusicStartedDoesNotCount) {
    OpenDiskDevice();
    ASSERT_TRUE(WaitWhileMoving(
        [&] {
            std::error_code error;
            return std::filesystem::file_size(folder / "out.raw", error) >= 4u * 60 * DS_MIXER_RATE;
        },
        ProgressWatch::ThisProgram()));
    BgmOggEntry ogg[BGM_SLOTS];
    BgmMidiEntry midi[BGM_SLOTS];
    ASSERT_EQ(g_Bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0), 1);
    ASSERT_TRUE(WriteOggTone(folder / "tune.ogg", 1.0, 440.0));
    g_Bgm.Register(0, folder / "tune.ogg", 100);
    ASSERT_EQ(g_Bgm.Play(0, 0, 1, 0, 0), 1);
    std::string why;
    EXPECT_FALSE(DiskAudioFromFirstSound(folder / "out.raw", DS_MIXER_RATE, &why).empty()) << why;
}

// The mixer runs on a device that writes no file.
TEST_F(SoundWaitTest, ADeviceThatWritesNothingIsHung) {
    ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
    const ShortHungTime shortHung;
    std::string why;
    EXPECT_TRUE(DiskAudioFromFirstSound(folder / "out.raw", DS_MIXER_RATE, &why).empty());
    const std::string hung = "it is hung: no new frames of output for " + std::to_string(kShortHungSeconds) + " s";
    EXPECT_EQ(why.rfind(hung, 0), 0u) << why;
}

}  // namespace

}  // namespace testsupport
