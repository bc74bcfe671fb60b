// What reaches the audio device: with SDL's disk driver the mixed output is written to a file,
// which must hold sound; with the dummy driver the same runs must end cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "SoundTestEnv.h"
#include "sound/Bgm.h"
#include "support/DiskAudio.h"

namespace testsupport {

namespace {

enum class Source { kEffect, kOgg, kMidiOutside, kMidiBuiltIn };

class SoundOutputTest : public ::testing::TestWithParam<std::tuple<const char*, Source>> {
protected:
    void SetUp() override {
        driver = std::get<0>(GetParam());
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (folder / "out.raw").c_str(), 1);
        if (std::get<1>(GetParam()) == Source::kMidiBuiltIn) setenv("PLAYER_BUILTIN_MIDI", "1", 1);
        ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
    }
    void TearDown() override {
        g_Bgm.Release();
        DS_Release();
        SoundTable.clear();
        unsetenv("PLAYER_BUILTIN_MIDI");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Whether the audio thread writes a sample that is not silence (the disk driver writes as the
    // device would play) within half a second of its first sound.
    bool OutputHasSound() {
        return LevelOf(DiskAudioFromFirstSound(folder / "out.raw", DS_MIXER_RATE / 2)).peak > 500;
    }

    std::string driver;
    TempFolder folder;
    LogCapture log;
    BgmOggEntry ogg[BGM_SLOTS];
    BgmMidiEntry midi[BGM_SLOTS];
};

TEST_P(SoundOutputTest, PlaysAndEndsCleanly) {
    const Source source = std::get<1>(GetParam());
    if (source == Source::kEffect) {
        WriteTextFile(folder / "se.wav", WaveFile(WaveFormat{1, 1, 22050, 16, 16, 0}, 22050));
        CheckedVector<SoundNameEntry> names(1);
        names[0].strFile = folder / "se.wav";
        DS_CreateSoundTable(SoundTable, names, 0);
        PlaySoundSlot(0);
    } else {
        ASSERT_EQ(g_Bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0), 1);
        if (source != Source::kOgg) {
            EXPECT_EQ(g_Bgm.OutsideMidi(), source == Source::kMidiOutside ? 1 : 0);
        }
        if (source == Source::kOgg) {
            ASSERT_TRUE(WriteOggTone(folder / "tune.ogg", 1.0, 440.0));
            g_Bgm.Register(0, folder / "tune.ogg", 100);
        } else {
            WriteTextFile(folder / "tune.mid", OneNoteSong(480));
            g_Bgm.Register(0, folder / "tune.mid", 100);
        }
        ASSERT_EQ(g_Bgm.Play(0, 0, 1, 0, 0), 1);
    }
    if (driver == "disk") {
        EXPECT_TRUE(OutputHasSound());
    }
    EXPECT_EQ(log.Contents(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, SoundOutputTest,
                         ::testing::Combine(::testing::Values("disk", "dummy"),
                                            ::testing::Values(Source::kEffect, Source::kOgg, Source::kMidiOutside,
                                                              Source::kMidiBuiltIn)));

}  // namespace

}  // namespace testsupport
