/*
 * Checks how a Standard MIDI File is validated and rewritten as one format-0 track, working on
 * byte strings built in memory. The tests go from variable-length numbers through the header to
 * merging tracks and to damaged or cut input. An accepted file is compared byte for byte with the
 * expected image, while a refused one must give an empty image and, where the log is captured, a
 * single line naming the song and the reason.
 */
#include "sound/SmfFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "LogCapture.h"
#include "support/SoundFixtures.h"

namespace testsupport {

namespace {

std::vector<uint8_t> AsBytes(const Bytes& b) { return {b.begin(), b.end()}; }

// Sets the song name and hands bytes straight to CheckHeader, so these tests need no file on disk.
// The name matters because it appears in each log line compared below.
class SmfProbe : public cSmfFile {
public:
    explicit SmfProbe(const char* name) { m_strName = name; }
    std::vector<uint8_t> Check(const Bytes& file) {
        return CheckHeader(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    }
};

TEST(SmfVarLen, ReadsAndWritesEveryLength) {
    struct Case {
        uint32_t value;
        Bytes bytes;  // empty: cannot be written
    };
    // Each byte carries seven bits, high group first, and all but the last have the top bit set:
    // 0x80 is 1 x 128 + 0, hence 81 00. Four bytes hold 28 bits, so 0x0FFFFFFF is the largest
    // value that fits. Strings with a zero byte need an explicit length, or they would end at it.
    const Case kCases[] = {
        {0, Bytes(1, '\0')}, {0x7F, "\x7F"}, {0x80, Bytes("\x81\x00", 2)}, {0x3FFF, "\xFF\x7F"}, {0x4000, Bytes("\x81\x80\x00", 3)},
        {0x0FFFFFFF, "\xFF\xFF\xFF\x7F"}, {0x10000000, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        uint8_t out[4] = {};
        const int written = WriteVarLen(out, c.value);
        EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), static_cast<size_t>(written)), c.bytes);
        // A value that cannot be written gives length 0 and leaves no bytes to read back.
        if (c.bytes.empty()) continue;
        // Starts at 1 so that the case for 0 passes only if ReadVarLen really stores its result.
        uint32_t value = 1;
        EXPECT_EQ(ReadVarLen(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), value),
                  static_cast<int>(c.bytes.size()));
        EXPECT_EQ(value, c.value);
    }
    uint32_t value = 0;
    // The fourth byte still announces another, which makes the number too long and gives 0. With
    // only two bytes on offer the number is merely unfinished, and that gives -1.
    const uint8_t tooLong[] = {0x81, 0x80, 0x80, 0x80, 0x00};
    EXPECT_EQ(ReadVarLen(tooLong, sizeof tooLong, value), 0);
    EXPECT_EQ(ReadVarLen(tooLong, 2, value), -1);  // the bytes end first
}

TEST(SmfHeader, RefusedHeadersReportWhy) {
    const Bytes track = SmfTrack(Event(0, EndOfTrack()));
    struct Case {
        Bytes file;
        const char* line;
    };
    // The tag takes bytes 0-3 and the length bytes 4-7, so substr(4) replaces just the tag and
    // substr(8) replaces both. The last two cases have a good file header but a wrong track tag or
    // no track at all, and both report the same line as a bad file tag.
    const Case kCases[] = {
        {"MThx" + SmfHeader(0, 1, 96).substr(4) + track, "Midi song.mid Init 標準MIDIでない(4)\r\n"},
        {"MTh", "Midi song.mid Init 標準MIDIでない(4)\r\n"},
        {"MThd" + Be32(7) + SmfHeader(0, 1, 96).substr(8) + track, "Midi song.mid Init 標準MIDIでない(6)\r\n"},
        {SmfHeader(2, 1, 96) + track, "Midi song.mid Init 対応フォーマットが2でない\r\n"},
        {SmfHeader(3, 1, 96) + track, "Midi song.mid Init 対応フォーマットが0または1でない\r\n"},
        {SmfHeader(1, 1, 96) + "MTrx" + track.substr(4), "Midi song.mid Init 標準MIDIでない(4)\r\n"},
        {SmfHeader(1, 1, 96), "Midi song.mid Init 標準MIDIでない(4)\r\n"},
    };
    for (const Case& c : kCases) {
        LogCapture log;
        SmfProbe smf("song.mid");
        EXPECT_TRUE(smf.Check(c.file).empty());
        EXPECT_EQ(log.Contents(), c.line);
    }
}

// Three tracks of a format-1 file become one format-0 track: events in time order, simultaneous
// ones in track order, running status spelt out, one end of track at the latest end.
TEST(SmfMerge, ThreeTracksBecomeOneImage) {
    const Bytes conductor = SmfTrack(Event(0, Tempo(400000)) + Event(0, MetaText("t")) + Event(96, EndOfTrack()));
    // Absolute times in this track are 0, 48, 96 and 192. The event at 48 has no status byte and
    // reuses the note-on before it.
    const Bytes melody = SmfTrack(Event(0, NoteOn(0, 60, 100)) + Event(48, Bytes("\x3C\x00", 2)) +  // running
                                  Event(48, NoteOn(0, 62, 90)) + Event(96, NoteOff(0, 62)) + Event(0, EndOfTrack()));
    const Bytes bass = SmfTrack(Event(0, Bytes("\xC1\x21", 2)) + Event(96, NoteOn(1, 36, 80)) +
                                Event(10, Bytes("\xF0\x03\x7E\x7F\xF7", 5)) + Event(20, EndOfTrack()));
    const Bytes file = SmfHeader(1, 3, 480) + conductor + melody + bass;

    // Deltas are recomputed from absolute times. The bass SysEx falls at 96 + 10 = 106 and the
    // last note-off at 192, hence 86 between them. The tracks end at 96, 192 and 126, so the
    // single end of track stands at 192, with delta 0.
    const Bytes events = Event(0, Tempo(400000)) + Event(0, MetaText("t")) + Event(0, NoteOn(0, 60, 100)) +
                         Event(0, Bytes("\xC1\x21", 2)) + Event(48, NoteOn(0, 60, 0)) + Event(48, NoteOn(0, 62, 90)) +
                         Event(0, NoteOn(1, 36, 80)) + Event(10, Bytes("\xF0\x03\x7E\x7F\xF7", 5)) +
                         Event(86, NoteOff(0, 62)) + Event(0, EndOfTrack());
    const Bytes expected = "MThd" + Be32(6) + Be16(0) + Be16(1) + Be16(480) + SmfTrack(events);

    LogCapture log;
    SmfProbe smf("song.mid");
    EXPECT_EQ(smf.Check(file), AsBytes(expected));
    EXPECT_EQ(log.Contents(), "");
}

TEST(SmfMerge, ATrackWithoutEndEndsWithTheFile) {
    // The header promises two tracks but the data holds one, without an end event. The image must
    // declare one track and close it at the time of its last event.
    const Bytes file = SmfHeader(0, 2, 96) + SmfTrack(Event(0, NoteOn(0, 60, 1)) + Event(5, NoteOff(0, 60)));
    const Bytes expected = SmfHeader(0, 1, 96) +
                           SmfTrack(Event(0, NoteOn(0, 60, 1)) + Event(5, NoteOff(0, 60)) + Event(0, EndOfTrack()));
    SmfProbe smf("song.mid");
    EXPECT_EQ(smf.Check(file), AsBytes(expected));
}

// Cut anywhere, a file is either taken (cut between events: the track ends there) or refused with
// one line; no read passes the end.
TEST(SmfMerge, TruncationAtEveryByte) {
    const Bytes body = Event(0, NoteOn(0, 60, 100)) + Event(200, Bytes("\xF0\x02\x01\xF7", 4)) +
                       Event(0, MetaText("name")) + Event(0x4000, NoteOff(0, 60)) + Event(0, EndOfTrack());
    const Bytes file = SmfHeader(0, 1, 96) + SmfTrack(body);
    // Offsets where an event ends (a cut there leaves a whole file).
    std::vector<size_t> whole = {22};
    // 22 is the 14-byte file header plus the 8-byte track header. Event sizes include the delta:
    // 200 takes two bytes, so the SysEx event is 2 + 4 = 6, and 0x4000 takes three, so the
    // note-off is 3 + 3 = 6. Clean cuts are therefore at 22, 26, 32, 40 and 46.
    for (size_t n : {4, 6, 8, 6}) whole.push_back(whole.back() + n);
    for (size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        LogCapture log;
        SmfProbe smf("cut.mid");
        const std::vector<uint8_t> image = smf.Check(file.substr(0, cut));
        const bool atBoundary = std::find(whole.begin(), whole.end(), cut) != whole.end();
        EXPECT_EQ(!image.empty(), atBoundary);
        const std::string lines = log.Contents();
        EXPECT_EQ(lines.empty(), atBoundary);
        if (!atBoundary) {
            EXPECT_EQ(lines.find("Midi cut.mid Init "), 0u);
            // The first line break is also the end of the text, so exactly one line was written.
            EXPECT_EQ(lines.find("\r\n"), lines.size() - 2);
        }
    }
}

TEST(SmfMerge, DamagedEventsAreRefused) {
    struct Case {
        Bytes events;
        const char* line;
    };
    // In order: a five-byte delta, a five-byte SysEx length, data bytes with no earlier status to
    // reuse, and a text event that claims 16 bytes where 5 are left.
    const Case kCases[] = {
        {Bytes("\x81\x80\x80\x80\x00", 5) + NoteOn(0, 60, 1), "Midi bad.mid Init 可変長数値が4バイトを超える\r\n"},
        {Event(0, Bytes("\xF0\x81\x80\x80\x80\x00", 6)), "Midi bad.mid Init 可変長数値が4バイトを超える\r\n"},
        {Event(0, Bytes("\x3C\x40", 2)), "Midi bad.mid Init ステータスのないイベント\r\n"},
        {Event(0, Bytes("\xFF\x01\x10", 3) + "short"), "Midi bad.mid Init データが途中で切れている\r\n"},
    };
    for (const Case& c : kCases) {
        LogCapture log;
        SmfProbe smf("bad.mid");
        EXPECT_TRUE(smf.Check(SmfHeader(0, 1, 96) + SmfTrack(c.events)).empty());
        EXPECT_EQ(log.Contents(), c.line);
    }
}

TEST(SmfMerge, AGapNoNumberCanHoldIsRefused) {
    const Bytes header = SmfHeader(0, 1, 96);
    std::vector<SmfEvent> merged(2);
    merged[0] = {0, 0x90, {60, 1}};
    // One more than the largest four-byte number. The events go directly to WriteFormat0 because
    // no single delta in a file could express this gap.
    merged[1] = {0x10000000, 0x80, {60, 0}};
    SmfError error = SMF_OK;
    EXPECT_TRUE(WriteFormat0(reinterpret_cast<const uint8_t*>(header.data()), merged, error).empty());
    EXPECT_EQ(error, SMF_GAP_TOO_LONG);
}

TEST(SmfFile, AFileThatDoesNotOpenWritesTheCreateLine) {
    LogCapture log;
    cSmfFile smf;
    smf.ReadFile("/no/such/folder/song.mid");
    EXPECT_FALSE(smf.HasImage());
    EXPECT_EQ(log.Contents(), "Midi /no/such/folder/song.mid Create ファイルが開けません\r\n");
}

}  // namespace

}  // namespace testsupport
