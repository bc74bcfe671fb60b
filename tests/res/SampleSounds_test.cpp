/*
 * Checks the sounds and music the sample generator makes, from their raw bytes up to what is
 * heard. The first tests read the generated files in memory with the test support's own wave, Ogg
 * and MIDI readers, and the next ones hand the same bytes to the player's parsers and playback
 * classes. The last test runs once per MIDI player, plays each song through SDL's disk audio
 * driver and measures the captured level. The playing tests share the process-wide sound device,
 * and the last one also g_Bgm, SoundTable and environment variables, so what one test opens or
 * sets has to be undone before the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "app/AppWindow.h"
#include "records/DbBgm.h"
#include "res/SampleSounds.h"
#include "sound/Bgm.h"
#include "sound/GgsPlayer.h"
#include "sound/OggPlayer.h"
#include "sound/SmfFile.h"
#include "sound/SoundEffects.h"
#include "sound/Wave.h"
#include "support/ChildProcess.h"
#include "support/DiskAudio.h"
#include "support/SoundFileReader.h"
#include "sysdata/OptionData.h"

namespace {

using testsupport::MidiEventRead;

constexpr int SOUND_RATE = 22050;
constexpr size_t SYSTEM_SOUNDS = 18;

// Keyed by path with its backslash, as the name lists spell it. Two generated files of the same
// path would collapse into one entry, the later one winning.
std::map<std::string, std::vector<uint8_t>> SoundFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const res::SampleFile& f : res::MakeSampleSounds()) files[f.path] = f.bytes;
    return files;
}

// The size test must come first: with a text shorter than the tail the unsigned subtraction would
// wrap round and compare would throw.
bool EndsWith(const std::string& text, const char* tail) {
    const std::string t = tail;
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

TEST(SampleSounds, EverySoundIsAShortAudibleDistinctPcmWave) {
    const auto files = SoundFiles();
    std::vector<std::string> names = res::SampleSystemSoundFiles();
    ASSERT_EQ(names.size(), SYSTEM_SOUNDS);
    const std::vector<res::SampleNamedFile> db = res::SampleDatabaseSounds();
    ASSERT_EQ(db.size(), static_cast<size_t>(res::SAMPLE_SOUND_KINDS));
    EXPECT_EQ(db[0].file, "");  // sound 0 is no sound
    // Sound 0 is left out because its empty name has no file to find.
    for (size_t k = 1; k < db.size(); ++k) names.push_back(db[k].file);

    std::set<std::vector<int16_t>> distinct;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(name.rfind("wave\\", 0), 0u);
        auto it = files.find(name);
        ASSERT_NE(it, files.end());
        const testsupport::WaveRead w = testsupport::ReadWave(it->second);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.formatTag, 1);
        EXPECT_EQ(w.fmtSize, 16u);
        EXPECT_EQ(w.bitsPerSample, 16);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.sampleRate, static_cast<uint32_t>(SOUND_RATE));
        // Between 20 ms and 1.5 s: at 22050 samples a second, 441 to 33075 samples.
        EXPECT_GE(w.samples.size(), SOUND_RATE / 50u);
        EXPECT_LE(w.samples.size(), SOUND_RATE * 3u / 2u);
        int peak = 0;
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 6000);
        // Fades in and out: no click at either end.
        EXPECT_LT(std::abs(w.samples.front()), 2000);
        EXPECT_LT(std::abs(w.samples.back()), 2000);
        distinct.insert(w.samples);
    }
    // Names are counted with repeats, so this fails for two files with equal samples and also for
    // one file listed twice.
    EXPECT_EQ(distinct.size(), names.size());
}

// What Summarise gathers over all tracks of a song. endTick stays 0 unless endTicks holds exactly
// one value, so check the size of endTicks before relying on it.
struct MidiSummary {
    uint32_t endTick = 0;
    std::set<uint32_t> endTicks;
    std::set<int> programChannels;
    std::set<std::string> tempos;  // the meta events' data bytes
    int tempoEvents = 0;
    int notes = 0;
    int unbalanced = 0;  // note-ons without their note-off, over all tracks
};

MidiSummary Summarise(const testsupport::MidiRead& m) {
    MidiSummary s;
    for (const std::vector<MidiEventRead>& track : m.tracks) {
        // Balanced per track: a note begun in one track and ended in another counts as unbalanced
        // in both.
        std::map<std::pair<int, int>, int> sounding;
        for (const MidiEventRead& e : track) {
            // The high half of a status byte is the event kind, the low half the channel: 0x93 is
            // a note-on (0x90) on channel 3. Meta events (0xFF) give kind 0xF0 and so match none
            // of the channel tests below.
            const int kind = e.status & 0xF0, channel = e.status & 0x0F;
            if (e.status == 0xFF && e.metaType == 0x51) {
                ++s.tempoEvents;
                s.tempos.insert(std::string(e.data.begin(), e.data.end()));
            }
            if (kind == 0xC0) s.programChannels.insert(channel);
            if (kind == 0x90 && e.data[1] > 0) {
                ++s.notes;
                ++sounding[{channel, e.data[0]}];
            }
            // In MIDI a note-on with velocity 0 is a note-off, so both forms close a note.
            if (kind == 0x80 || (kind == 0x90 && e.data[1] == 0)) --sounding[{channel, e.data[0]}];
        }
        // Adds one per channel and key, not per note: two unclosed note-ons of one key add 1. A
        // surplus note-off counts too, since -1 is also not 0.
        for (const auto& [key, count] : sounding) s.unbalanced += count != 0;
        // A track without the closing event enters UINT32_MAX, which beside a proper track makes
        // two end ticks. If every track lacks it, the single value left is odd and fails the
        // whole-bar check.
        if (!track.empty() && track.back().status == 0xFF && track.back().metaType == 0x2F)
            s.endTicks.insert(track.back().tick);
        else
            s.endTicks.insert(UINT32_MAX);  // a track without its end
    }
    if (s.endTicks.size() == 1) s.endTick = *s.endTicks.begin();
    return s;
}

TEST(SampleSounds, MusicIsALoopingOggTitleAndMultiTrackMidiFiles) {
    const auto files = SoundFiles();
    const std::vector<res::SampleNamedFile> music = res::SampleMusicList();
    ASSERT_EQ(music.size(), static_cast<size_t>(res::SAMPLE_BGM_KINDS));
    EXPECT_EQ(music[0].file, "");
    const std::vector<int32_t> screens = res::SampleScreenMusic();
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_EQ(music[screens[0]].file, "bgm\\Title.ogg");      // the start-up's preset title music
    EXPECT_TRUE(EndsWith(music[screens[1]].file, ".mid"));  // the world map
    for (int32_t n : screens) EXPECT_GT(n, 0);

    for (size_t k = 1; k < music.size(); ++k) {
        const std::string& name = music[k].file;
        SCOPED_TRACE(name);
        EXPECT_EQ(name.rfind("bgm\\", 0), 0u);
        auto it = files.find(name);
        ASSERT_NE(it, files.end());
        if (EndsWith(name, ".ogg")) {
            const std::vector<testsupport::OggPageRead> pages = testsupport::ReadOggPages(it->second);
            ASSERT_GE(pages.size(), 3u);
            EXPECT_EQ(pages.front().headerType, 2);
            ASSERT_EQ(pages.front().body.size(), 30u);
            EXPECT_EQ(pages.front().body[0], 1);
            EXPECT_EQ(pages.back().headerType & 4, 4);
            // A few seconds of music.
            const uint32_t rate = pages.front().body[12] | pages.front().body[13] << 8 | pages.front().body[14] << 16;
            // The rate is read low byte first: 44 AC 00 in hex is 44100. The last page's granule
            // counts samples, so at that rate 4 to 30 seconds means 176400 to 1323000.
            ASSERT_GT(rate, 0u);
            EXPECT_GE(pages.back().granule, 4u * rate);
            EXPECT_LE(pages.back().granule, 30u * rate);
            continue;
        }
        ASSERT_TRUE(EndsWith(name, ".mid"));
        const testsupport::MidiRead m = testsupport::ReadMidi(it->second);
        ASSERT_EQ(m.error, "");
        EXPECT_EQ(m.format, 1);
        EXPECT_GE(m.trackCount, 4);
        const MidiSummary s = Summarise(m);
        // Every track ends on the same bar line, so the song loops in time.
        ASSERT_EQ(s.endTicks.size(), 1u);
        EXPECT_GT(s.endTick, 0u);
        // A bar is four quarter notes: with 480 ticks a quarter it is 1920 ticks, so an end at
        // 7680 passes and one at 7000 does not.
        EXPECT_EQ(s.endTick % (4u * m.division), 0u);
        EXPECT_GE(s.programChannels.size(), 2u);
        EXPECT_GE(s.tempoEvents, 2);
        // Distinct values, unlike the count above: the same tempo written twice gives two events
        // but one entry here.
        EXPECT_GE(s.tempos.size(), 2u);  // the tempo changes on the way
        EXPECT_GT(s.notes, 20);
        EXPECT_EQ(s.unbalanced, 0);      // no note hangs over the loop point
    }
}

TEST(SampleSounds, ThePlayersOwnReadersTakeEveryWaveAndMidiFile) {
    for (const res::SampleFile& f : res::MakeSampleSounds()) {
        SCOPED_TRACE(f.path);
        // Ogg files match neither branch; the next test plays them.
        if (EndsWith(f.path, ".wav")) {
            WaveData wave;
            ASSERT_EQ(ParseWave(f.bytes.data(), f.bytes.size(), wave), WAVE_OK);
            EXPECT_EQ(wave.format.wFormatTag, WAVE_FORMAT_PCM);
            EXPECT_EQ(wave.format.wBitsPerSample, 16);
            EXPECT_FALSE(wave.data.empty());
        } else if (EndsWith(f.path, ".mid")) {
            // The built-in player merges the tracks into one image of its own.
            cSmfFile smf;
            const std::vector<uint8_t> image = smf.CheckHeader(f.bytes.data(), f.bytes.size());
            EXPECT_GT(image.size(), 22u + 100u);
        }
    }
}

TEST(SampleSounds, TheMixerPlaysTheTitleOggAndEveryMidiFile) {
    // The device opens before the two players and is released after both.
    ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
    testsupport::TempFolder folder;
    cOggPlayer ogg;
    ASSERT_EQ(ogg.Load(), 1);
    ASSERT_EQ(ogg.SetChannels(1), 1);
    cGgsPlayer midi;
    ASSERT_EQ(midi.Open(0), 1);
    for (const res::SampleFile& f : res::MakeSampleSounds()) {
        SCOPED_TRACE(f.path);
        // Keeps what follows the first backslash, so "bgm\\Title.ogg" is written as "Title.ogg"
        // directly in the temporary folder. Without a backslash, npos + 1 wraps to 0 and the whole
        // path is kept.
        const std::string path = folder / f.path.substr(f.path.find('\\') + 1);
        testsupport::WriteTextFile(path, std::string(f.bytes.begin(), f.bytes.end()));
        if (EndsWith(f.path, ".ogg")) {
            const BgmOggEntry entry{path, 100};
            EXPECT_EQ(ogg.Play(0, &entry, 1, 100), 1);
            ogg.Stop();
        } else if (EndsWith(f.path, ".mid")) {
            EXPECT_EQ(midi.Play(0, path, 1, 100), 1);
            midi.Stop(0);
        }
    }
    midi.Close();
    ogg.Release();
    DS_Release();
}

// Seconds of one pass of a song: its ticks through its tempo changes (120 quarters a minute until
// the first).
double SongSeconds(const testsupport::MidiRead& m) {
    // The entry at tick 0 ensures that the sum starts at the song's beginning; a tempo event at
    // tick 0 overwrites it. Tempo events of all tracks go into this one map, because they govern
    // the whole song.
    std::map<uint32_t, uint32_t> tempos{{0, 500000}};  // tick: microseconds per quarter note
    uint32_t end = 0;
    for (const std::vector<MidiEventRead>& track : m.tracks) {
        for (const MidiEventRead& e : track) {
            end = std::max(end, e.tick);
            if (e.status == 0xFF && e.metaType == 0x51 && e.data.size() == 3)
                tempos[e.tick] = static_cast<uint32_t>(e.data[0] << 16 | e.data[1] << 8 | e.data[2]);
        }
    }
    double seconds = 0.0;
    // Each tempo lasts until the next change or the song's end. With 480 ticks a quarter, 500000
    // up to tick 960 and 600000 up to the end at 1920 give 1.0 + 1.2 = 2.2 seconds.
    for (auto it = tempos.begin(); it != tempos.end() && it->first < end; ++it) {
        const auto next = std::next(it);
        const uint32_t to = next == tempos.end() ? end : std::min(end, next->first);
        seconds += static_cast<double>(to - it->first) * it->second / 1e6 / m.division;
    }
    return seconds;
}

struct MidiPlayerCase {
    const char* name;
    bool builtIn;
};
// Lets googletest show a case by its name instead of its raw bytes. It has to stay in the
// namespace of MidiPlayerCase to be found.
void PrintTo(const MidiPlayerCase& c, std::ostream* os) { *os << c.name; }

class SampleMusicLevelTest : public ::testing::TestWithParam<MidiPlayerCase> {
protected:
    // Runs even when an ASSERT leaves the test early, with the device still open. After a full run
    // it repeats the releases, so they must accept having nothing open. The dummy driver is put
    // back so that later tests do not write their audio to disk.
    void TearDown() override {
        g_Bgm.Release();
        DS_Release();
        SoundTable.clear();
        unsetenv("PLAYER_BUILTIN_MIDI");
        unsetenv("SDL_DISKAUDIODELAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    testsupport::TempFolder folder;
};

// Each MIDI file the sample writes, played as a stage plays it at the options' and the music
// record's default volumes, heard from its first sound through a whole pass and into the next:
// never at full scale, and still well above a whisper.
TEST_P(SampleMusicLevelTest, EveryMidiFileStaysBelowFullScaleAtTheDefaultVolume) {
    constexpr double kAudibleRms = 1000.0;  // about -30 dB below full scale
    constexpr double kIntoTheNextPass = 1.0;  // seconds: the tails over the loop point
    const bool builtIn = GetParam().builtIn;
    // Multiplied before dividing, as integer division drops the fraction: a step volume of 80 with
    // a record volume of 50 gives 40.
    const int volume = VolumeForBgmStep(cOptionData().m_nBgmVolume) * cDbBgm().m_nVolume / 100;
    if (builtIn) setenv("PLAYER_BUILTIN_MIDI", "1", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // The driver waits a millisecond a buffer instead of the buffer's own time: the music comes
    // many times faster than it plays. (Without any wait the driver's thread starves the player's
    // calls of the device lock.)
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    int files = 0;
    for (const res::SampleFile& f : res::MakeSampleSounds()) {
        if (!EndsWith(f.path, ".mid")) continue;
        ++files;
        SCOPED_TRACE(f.path);
        const std::string name = f.path.substr(f.path.find('\\') + 1);
        const std::string path = folder / name, raw = folder / (name + ".raw");
        testsupport::WriteTextFile(path, std::string(f.bytes.begin(), f.bytes.end()));
        const testsupport::MidiRead song = testsupport::ReadMidi(f.bytes);
        ASSERT_EQ(song.error, "");
        const double seconds = SongSeconds(song) + kIntoTheNextPass;

        // SDL's disk driver takes its file name when the device opens, so this precedes DS_Init,
        // and the device is reopened for each song to give it its own capture.
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
        BgmOggEntry ogg[BGM_SLOTS];
        BgmMidiEntry midi[BGM_SLOTS];
        ASSERT_EQ(g_Bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0), 1);
        // Confirms that the two runs really measure different players.
        EXPECT_EQ(g_Bgm.OutsideMidi(), builtIn ? 0 : 1);
        g_Bgm.Register(BGM_STAGE_SLOT, path, volume);
        EXPECT_EQ(g_Bgm.Play(0, BGM_STAGE_SLOT, 1, 0, 1), 1);
        const std::vector<int16_t> heard =
            testsupport::DiskAudioFromFirstSound(raw, static_cast<size_t>(seconds * DS_MIXER_RATE));
        // The capture is read above while the song still plays; only then are the music and the
        // device under it released. This happens before the ASSERT, so the next song starts
        // afresh.
        g_Bgm.Release();
        DS_Release();
        SoundTable.clear();
        ASSERT_FALSE(heard.empty()) << "no music reached the device";

        const testsupport::AudioLevel level = testsupport::LevelOf(heard);
        // Recorded in the test report even when the checks pass, so the margins can be compared
        // between runs.
        RecordProperty(name + "_peak", level.peak);
        RecordProperty(name + "_full_scale", static_cast<int>(level.fullScale));
        RecordProperty(name + "_rms", std::to_string(level.rms));
        EXPECT_EQ(level.fullScale, 0u) << "peak " << level.peak << ", RMS " << level.rms;
        EXPECT_GT(level.rms, kAudibleRms) << "peak " << level.peak;
    }
    // Without this the test would pass having played nothing, if no generated file ended in
    // ".mid".
    EXPECT_GE(files, 1);
}

// The case name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(MidiPlayers, SampleMusicLevelTest,
                         ::testing::Values(MidiPlayerCase{"Mixer", false}, MidiPlayerCase{"BuiltIn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
