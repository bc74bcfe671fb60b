// The built-in MIDI player stands in for the mixer's: one file at one registered volume must
// sound as loud through either. Measured on what SDL's disk driver writes, the device's own
// output, so the music volume, the synth and the final mix all count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "SoundTestEnv.h"
#include "sound/Bgm.h"
#include "support/DiskAudio.h"

namespace testsupport {

namespace {

constexpr int kRate = DS_MIXER_RATE;
constexpr size_t kWindowFrames = kRate * 3 / 2;  // well inside the held chord

// A held organ chord (it neither decays nor ends inside the window): 4 s at division 96 and 120
// quarters a minute.
Bytes HeldChordSong() {
    const Bytes organ("\xC0\x13", 2);
    const uint8_t keys[] = {57, 64, 69};
    Bytes events = Event(0, organ);
    for (uint8_t key : keys) events += Event(0, NoteOn(0, key, 90));
    events += Event(768, NoteOff(0, keys[0]));
    for (size_t i = 1; i < std::size(keys); ++i) events += Event(0, NoteOff(0, keys[i]));
    return SmfHeader(0, 1, 96) + SmfTrack(events + Event(0, EndOfTrack()));
}

struct Level {
    const char* name;
    int step;          // the options' music volume step, in percent
    int recordVolume;  // the music record's own volume
};
void PrintTo(const Level& level, std::ostream* os) { *os << level.name; }

class MidiLevelTest : public ::testing::TestWithParam<Level> {
protected:
    void TearDown() override {
        unsetenv("PLAYER_BUILTIN_MIDI");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Plays the song on one MIDI path and gives the RMS of the window that starts at its first
    // sound. The disk driver writes as the device would play.
    double MeasuredRms(bool builtIn, int volume) {
        const std::string raw = folder / (builtIn ? "builtin.raw" : "mixer.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        if (builtIn) setenv("PLAYER_BUILTIN_MIDI", "1", 1);
        else unsetenv("PLAYER_BUILTIN_MIDI");
        EXPECT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
        BgmOggEntry ogg[BGM_SLOTS];
        BgmMidiEntry midi[BGM_SLOTS];
        EXPECT_EQ(g_Bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0), 1);
        EXPECT_EQ(g_Bgm.OutsideMidi(), builtIn ? 0 : 1);
        g_Bgm.Register(0, folder / "chord.mid", volume);
        EXPECT_EQ(g_Bgm.Play(0, 0, 0, 0, 0), 1);

        const std::vector<int16_t> window = DiskAudioFromFirstSound(raw, kWindowFrames);
        g_Bgm.Release();
        DS_Release();
        SoundTable.clear();
        EXPECT_FALSE(window.empty()) << "no sound reached the device";
        double sum = 0.0;
        for (int16_t s : window) sum += static_cast<double>(s) * s;
        return window.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(window.size()));
    }

    TempFolder folder;
    LogCapture log;
};

TEST_P(MidiLevelTest, BuiltInPlayerIsAsLoudAsTheMixers) {
    const Level level = GetParam();
    WriteTextFile(folder / "chord.mid", HeldChordSong());
    const int volume = level.step * level.recordVolume / 100;
    const double mixer = MeasuredRms(false, volume);
    const double builtIn = MeasuredRms(true, volume);
    ASSERT_GT(mixer, 0.0);
    ASSERT_GT(builtIn, 0.0);
    const double difference = 20.0 * std::log10(builtIn / mixer);
    RecordProperty("mixer_rms", std::to_string(mixer));
    RecordProperty("builtin_rms", std::to_string(builtIn));
    EXPECT_LT(std::fabs(difference), 1.5) << "mixer RMS " << mixer << ", built-in RMS " << builtIn;
    EXPECT_EQ(log.Contents(), "");
}

INSTANTIATE_TEST_SUITE_P(Volumes, MidiLevelTest,
                         ::testing::Values(Level{"Full", 100, 100}, Level{"Step5Record80", 89, 80},
                                           Level{"Step2", 50, 100}, Level{"Step1Record60", 20, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace testsupport
