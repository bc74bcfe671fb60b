#include "sound/MidiStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "support/ChildProcess.h"
#include "support/SoundFixtures.h"

namespace testsupport {

namespace {

// Stands for the synth: notes each event with the sample at which it arrived.
class RecordingSink : public cMidiSink {
public:
    void ShortMessage(uint8_t status, uint8_t d1, uint8_t d2) override {
        Note(std::to_string(status) + " " + std::to_string(d1) + " " + std::to_string(d2));
    }
    void LongMessage(uint8_t status, const uint8_t* data, size_t size) override {
        Note("sysex " + std::to_string(status) + " " + std::to_string(size) + " " + std::to_string(data[0]));
    }
    void AllNotesOff() override { Note("off"); }
    void Render(float* stereo, int frames) override {
        for (int i = 0; i < 2 * frames; ++i) stereo[i] = 0.0f;
        clock += frames;
    }
    void Note(const std::string& what) { events.push_back({clock, what}); }

    long long clock = 0;
    std::vector<std::pair<long long, std::string>> events;
};

constexpr int kStreamRate = 44100;

class MidiSequencerTest : public ::testing::Test {
protected:
    std::unique_ptr<cMidiStream> Open(const Bytes& file) {
        const std::string path = folder / "song.mid";
        WriteTextFile(path, file);
        auto stream = std::make_unique<cMidiStream>(path);
        EXPECT_TRUE(stream->HasImage());
        return stream;
    }
    void Run(cMidiStream& stream, long long frames, int block = 1024) {
        std::vector<float> buffer(2 * static_cast<size_t>(block));
        while (frames > 0) {
            const int n = static_cast<int>(std::min<long long>(frames, block));
            stream.Render(sink, buffer.data(), n, kStreamRate);
            frames -= n;
        }
    }
    // The sample each event arrived at, in order, for the events whose text is given.
    long long At(const std::string& what, int nth = 0) const {
        for (const auto& [clock, text] : sink.events) {
            if (text == what && nth-- == 0) return clock;
        }
        return -1;
    }

    TempFolder folder;
    LogCapture log;
    RecordingSink sink;
};

// Division 480, first 600000 us a quarter (55.125 samples a tick), then 250000 (22.96875).
Bytes TempoSong() {
    return SmfHeader(0, 1, 480) + SmfTrack(Event(0, Tempo(600000)) + Event(0, NoteOn(0, 60, 100)) +
                                           Event(0, MetaText("marker")) + Event(1001, Tempo(250000)) +
                                           Event(0, Bytes("\xF0\x03\x7E\x7F\xF7", 5)) + Event(999, NoteOff(0, 60)) +
                                           Event(7, EndOfTrack()));
}

TEST_F(MidiSequencerTest, TicksBecomeSamplesAcrossATempoChange) {
    auto stream = Open(TempoSong());
    stream->Play(0);
    Run(*stream, kStreamRate * 2, 1000);  // blocks that do not meet the event times
    // 1001 ticks x 55.125 = 55180.125, then 999 x 22.96875 = 22945.78... more.
    EXPECT_EQ(At("144 60 100"), 0);
    EXPECT_NEAR(At("sysex 240 3 126"), 55180, 1);
    EXPECT_NEAR(At("128 60 0"), 55180 + 22946, 1);
    EXPECT_NEAR(At("off"), 55180 + 22946 + 161, 1);
    // Tempo and text never reach the synth: only the note, the SysEx and the end.
    EXPECT_EQ(sink.events.size(), 4u);
    EXPECT_EQ(stream->State(), MIDI_STOPPED);
    EXPECT_EQ(sink.clock, kStreamRate * 2);
}

TEST_F(MidiSequencerTest, ALoopingSongStartsAgainAfterItsEnd) {
    auto stream = Open(OneNoteSong(96));  // 96 ticks at 120 a minute: half a second
    stream->Play(1);
    Run(*stream, kStreamRate * 2 + 10);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(At("144 60 110", n), n * kStreamRate / 2) << n;
        EXPECT_EQ(At("off", n), (n + 1) * kStreamRate / 2) << n;
    }
    EXPECT_EQ(stream->State(), MIDI_PLAYING);
}

TEST_F(MidiSequencerTest, PauseKeepsThePositionAndStopRewinds) {
    auto stream = Open(OneNoteSong(96));
    stream->Play(0);
    Run(*stream, 10000);
    stream->Stop(1);
    EXPECT_EQ(stream->State(), MIDI_PAUSED);
    Run(*stream, 50000);
    stream->Play(0);
    Run(*stream, 20000);
    // The note ends 22050 samples of play after its start: 10000 before the pause, 12050 after.
    EXPECT_EQ(At("128 60 0"), 10000 + 50000 + 12050);
    EXPECT_EQ(At("off", 0), 10000);  // the pause lets the notes go

    stream->Stop(0);
    EXPECT_EQ(stream->State(), MIDI_STOPPED);
    const long long stopped = sink.clock;
    stream->Play(0);
    Run(*stream, 100);
    EXPECT_EQ(At("144 60 110", 1), stopped);  // from the first event again
}

TEST_F(MidiSequencerTest, PlayersWithoutAnImageDoNothing) {
    WriteTextFile(folder / "bad.mid", "not a song");
    cMidiStream stream(folder / "bad.mid");
    EXPECT_FALSE(stream.HasImage());
    stream.Play(1);
    Run(stream, 1000);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(stream.State(), MIDI_STOPPED);
}

TEST(MidiStreamList, PlaysOnlyMidFilesAndKeepsOnePlayer) {
    TempFolder folder;
    LogCapture log;
    WriteTextFile(folder / "a.mid", OneNoteSong(96));
    WriteTextFile(folder / "a.MID", OneNoteSong(96));
    cMidiStreamList list;
    list.Resize(1);
    EXPECT_EQ(list.Play(0, folder / "a.MID", 1, 100), 0);  // the extension must be exactly "mid"
    EXPECT_EQ(list.Play(0, folder / "missing.mid", 1, 100), 0);
    EXPECT_EQ(list.Play(0, folder / "a.mid", 1, 70), 1);
    ASSERT_NE(list.Player(0), nullptr);
    EXPECT_EQ(list.Player(0)->State(), MIDI_PLAYING);
    // The registered volume gives the gain the outside player gives the mixer, (floor(1.27 v)) / 127:
    // silent at 0.
    EXPECT_DOUBLE_EQ(list.Player(0)->Gain(), 88.0 / 127.0);
    EXPECT_EQ(list.Play(0, folder / "a.mid", 0, 0), 1);
    EXPECT_DOUBLE_EQ(list.Player(0)->Gain(), 0.0);
    list.StopAll(1);
    EXPECT_EQ(list.Player(0)->State(), MIDI_PAUSED);
    EXPECT_EQ(list.Play(1, folder / "a.mid", 0, 0), 0);  // no such channel
    EXPECT_EQ(list.Player(0), nullptr);
}

}  // namespace

}  // namespace testsupport
