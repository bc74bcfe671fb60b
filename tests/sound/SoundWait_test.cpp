// The sound tests' wait for the device's first sound ends by the mixer's own output: music that
// never sounds ends it once the mixer wrote its share without sound, and a device that writes
// nothing once it stood still; neither by the clock, so a slow machine only slows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SoundTestEnv.h"
#include "sound/Bgm.h"
#include "support/DiskAudio.h"

namespace testsupport {

namespace {

class SoundWaitTest : public ::testing::Test {
protected:
    void TearDown() override {
        DS_Release();
        unsetenv("SDL_DISKAUDIODELAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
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
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
    std::string why;
    EXPECT_TRUE(DiskAudioFromFirstSound(folder / "out.raw", DS_MIXER_RATE, &why).empty());
    ExpectGivenUpWithoutSound(why);
}

// The mixer runs on a device that writes no file.
TEST_F(SoundWaitTest, ADeviceThatWritesNothingIsHung) {
    ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
    std::string why;
    EXPECT_TRUE(DiskAudioFromFirstSound(folder / "out.raw", DS_MIXER_RATE, &why).empty());
    EXPECT_EQ(why.rfind("it is hung: no new frames of output for 30 s", 0), 0u) << why;
}

}  // namespace

}  // namespace testsupport
