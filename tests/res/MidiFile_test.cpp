/*
 * Builds a conductor track and a melody track through res::MidiTrack, encodes them with
 * res::EncodeMidi and reads the bytes back with testsupport::ReadMidi. The decoded events are then
 * compared one by one with hand-written tables, so order, absolute ticks and data bytes all have
 * to match.
 */
#include <gtest/gtest.h>

#include "res/MidiFile.h"
#include "support/SoundFileReader.h"

namespace {

using testsupport::MidiEventRead;

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

TEST(MidiFile, HeaderTracksAndEventsReadBack) {
    res::MidiTrack conductor;
    conductor.Name("Song");
    conductor.Tempo(0, 120);    // 500000 microseconds a beat
    // 60000000 / 90 is 666666.67, so the expected bytes 0A 2C 2B (666667) also pin rounding to
    // nearest; truncation would end in 2A.
    conductor.Tempo(960, 90);   // 666667
    conductor.endTick = 1920;
    res::MidiTrack melody;
    melody.Name("Lead");
    melody.Program(0, 2, 80);
    // The same key twice in a row: the first note must end before the second starts.
    melody.Note(0, 480, 2, 60, 100);
    melody.Note(480, 480, 2, 60, 90);
    // The delta counts from the note-off at tick 960: 200000 - 960 = 199040, above 16383, the most
    // that two 7-bit groups hold.
    melody.Note(200000, 10, 2, 72, 64);  // a long gap: a delta of three bytes
    melody.endTick = 1920;               // earlier than the last event: the track ends after it

    const testsupport::MidiRead m = testsupport::ReadMidi(res::EncodeMidi(480, {conductor, melody}));
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.format, 1);
    EXPECT_EQ(m.trackCount, 2);
    EXPECT_EQ(m.division, 480);
    // Stops here on a wrong count, since the loop below indexes both tracks.
    ASSERT_EQ(m.tracks.size(), 2u);

    struct Expected {
        uint32_t tick;
        uint8_t status, metaType;
        std::vector<uint8_t> data;
    };
    const std::vector<Expected> kConductor = {
        {0, 0xFF, 0x03, Bytes({'S', 'o', 'n', 'g'})},
        {0, 0xFF, 0x51, Bytes({0x07, 0xA1, 0x20})},
        {960, 0xFF, 0x51, Bytes({0x0A, 0x2C, 0x2B})},
        {1920, 0xFF, 0x2F, {}},
    };
    // The low four bits of a status are the channel, here 2. At tick 480 the note-off comes first;
    // the other way round it would silence the new note on the same key.
    const std::vector<Expected> kMelody = {
        {0, 0xFF, 0x03, Bytes({'L', 'e', 'a', 'd'})},
        {0, 0xC2, 0, Bytes({80})},
        {0, 0x92, 0, Bytes({60, 100})},
        {480, 0x82, 0, Bytes({60, 0})},
        {480, 0x92, 0, Bytes({60, 90})},
        {960, 0x82, 0, Bytes({60, 0})},
        {200000, 0x92, 0, Bytes({72, 64})},
        {200010, 0x82, 0, Bytes({72, 0})},
        {200010, 0xFF, 0x2F, {}},
    };
    const std::vector<Expected>* kTracks[2] = {&kConductor, &kMelody};
    for (size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const std::vector<MidiEventRead>& got = m.tracks[t];
        ASSERT_EQ(got.size(), kTracks[t]->size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = (*kTracks[t])[i];
            EXPECT_EQ(got[i].tick, e.tick);
            EXPECT_EQ(got[i].status, e.status);
            // Channel events carry no meta type, so the 0 in their table rows is not compared.
            if (e.status == 0xFF) {
                EXPECT_EQ(got[i].metaType, e.metaType);
            }
            EXPECT_EQ(got[i].data, e.data);
        }
    }
}

}  // namespace
