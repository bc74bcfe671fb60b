/*
 * Drives the Ogg player and the outside MIDI player against the real SDL_mixer, then asks the
 * mixer what is playing and how loud. Both players use the mixer's single music stream, so each
 * test stops its music before it ends.
 */
#include "sound/OggPlayer.h"

#include <SDL_mixer.h>

#include "SoundTestEnv.h"
#include "sound/GgsPlayer.h"

namespace testsupport {

namespace {

// Through the mixer itself: what the game takes for Ogg must be Ogg, whatever its name says.
TEST_F(SoundDeviceTest, OggMusicPlaysOnlyOggVorbisAtItsVolume) {
    cOggPlayer ogg;
    ASSERT_EQ(ogg.Load(), 1);
    ASSERT_EQ(ogg.SetChannels(1), 1);
    // WAVE data under an .ogg name: the refusal has to come from the content, and no channel may
    // be left as current.
    const BgmOggEntry wave{Write("wave.ogg", WaveFile(WaveFormat{}, 1000)), 100};
    EXPECT_EQ(ogg.Play(0, &wave, 1, 100), 0);
    EXPECT_EQ(ogg.CurrentChannel(), -1);
    EXPECT_EQ(ogg.Play(0, nullptr, 1, 100), 0);

    ASSERT_TRUE(WriteOggTone(folder / "tone.ogg", 0.5, 440.0));
    const BgmOggEntry tone{folder / "tone.ogg", 50};
    EXPECT_EQ(ogg.Play(0, &tone, 1, 50), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_EQ(ogg.Play(0, &tone, 1, 100), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    ogg.Stop();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    ogg.Release();
}

TEST_F(SoundDeviceTest, OutsideMidiPlaysThroughTheMixersSynth) {
    cGgsPlayer midi;
    ASSERT_EQ(midi.Open(0), 1);
    const std::string song = Write("song.mid", OneNoteSong(96 * 60));
    EXPECT_EQ(midi.Play(0, folder / "song.MID", 1, 100), 0);  // only "mid"
    EXPECT_EQ(midi.Play(0, song, 1, 71), 1);
    // floor(1.27 x 71) = 90, and 90 - 127 = -37.
    EXPECT_EQ(midi.m_nMasterVolume, -37);
    EXPECT_EQ(Mix_VolumeMusic(-1), 91);  // 90 / 127 of 128
    midi.Stop(1);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    midi.Stop(0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    midi.Close();
}

}  // namespace

}  // namespace testsupport
