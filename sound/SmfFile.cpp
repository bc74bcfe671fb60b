/*
 * Turns a format 0 or 1 MIDI file into a single-track image held in memory, and reads events back
 * out of such an image. ReadFile loads the bytes, CheckHeader tests the fixed header fields, and
 * MergeTracks runs the parse, the merge by absolute time and the writing. Deltas become absolute
 * times while parsing and turn back into deltas on writing, since the neighbours of an event
 * change in the merge. An error at any step yields an empty image, so HasImage tells whether the
 * file was accepted.
 */
#include "sound/SmfFile.h"

#include <cstdio>
#include <cstring>
#include <queue>

#include "base/Log.h"
#include "platform/Files.h"

namespace {

constexpr size_t kFileHeader = 14;  // "MThd", length, format, tracks, division
constexpr size_t kTrackHeader = 8;  // "MTrk" and a length that is not used

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Data bytes that follow a channel or system status of fixed length.
size_t FixedDataLength(uint8_t status) { return (status >= 0xC0 && status <= 0xDF) ? 1 : 2; }

// Advances pos only on success. At the end of the bytes ReadVarLen gets 0 available and the result
// is SMF_TRUNCATED.
bool ReadVar(const uint8_t* bytes, size_t size, size_t& pos, uint32_t& value, SmfError& error) {
    const int used = ReadVarLen(bytes + pos, size - pos, value);
    if (used <= 0) {
        error = used == 0 ? SMF_VARLEN_TOO_LONG : SMF_TRUNCATED;
        return false;
    }
    pos += static_cast<size_t>(used);
    return true;
}

bool Take(const uint8_t* bytes, size_t size, size_t& pos, size_t n, std::vector<uint8_t>& out, SmfError& error) {
    // pos never exceeds size, so the subtraction cannot wrap, whereas pos + n could overflow for a
    // huge length.
    if (n > size - pos) {
        error = SMF_TRUNCATED;
        return false;
    }
    out.insert(out.end(), bytes + pos, bytes + pos + n);
    pos += n;
    return true;
}

const char* ErrorText(SmfError error) {
    switch (error) {
    case SMF_TRUNCATED: return "データが途中で切れている";
    case SMF_VARLEN_TOO_LONG: return "可変長数値が4バイトを超える";
    case SMF_NO_STATUS: return "ステータスのないイベント";
    case SMF_GAP_TOO_LONG: return "イベントの間隔が長すぎる";
    case SMF_OK: break;
    }
    return "";
}

}  // namespace

// Each byte carries seven bits, highest group first, and a set top bit means another byte follows.
// 0x81 0x48 gives 1 x 128 + 72 = 200 and returns 2.
int ReadVarLen(const uint8_t* bytes, size_t available, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (static_cast<size_t>(i) >= available) return -1;
        value = value << 7 | (bytes[i] & 0x7F);
        if (!(bytes[i] & 0x80)) return i + 1;
    }
    return 0;
}

// The loop first finds how many seven-bit groups the value needs, at least one so that 0 still
// writes a byte. 200 needs two groups, 1 and 72, written as 0x81 0x48: all but the last get the
// top bit.
int WriteVarLen(uint8_t* out, uint32_t value) {
    if (value > SMF_VARLEN_MAX) return 0;
    int n = 1;
    while (n < 4 && (value >> (7 * n)) != 0) ++n;
    for (int i = 0; i < n; ++i) {
        const uint8_t group = static_cast<uint8_t>(value >> (7 * (n - 1 - i)) & 0x7F);
        out[i] = static_cast<uint8_t>(group | (i + 1 < n ? 0x80 : 0));
    }
    return n;
}

// Walks the tracks one after another with a single position; the length in a track header is
// stepped over, so a track's end is found by reading its events. Times are 64-bit sums of the
// deltas, starting from 0 in each track. On an error the returned lists are empty and count stays
// 0.
std::vector<std::vector<SmfEvent>> ParseSmfTracks(const uint8_t* bytes, size_t size, size_t& count, SmfError& error) {
    error = SMF_OK;
    count = 0;
    const int tracks = size >= 12 ? Be16(bytes + 10) : 0;
    std::vector<std::vector<SmfEvent>> lists(static_cast<size_t>(tracks));
    uint64_t latestEnd = 0;
    size_t pos = kFileHeader;
    // A file with fewer tracks than its header declares is accepted: the lists of the absent
    // tracks stay empty.
    for (int t = 0; t < tracks && pos < size; ++t) {
        if (size - pos < kTrackHeader) {
            error = SMF_TRUNCATED;
            return {};
        }
        pos += kTrackHeader;
        std::vector<SmfEvent>& list = lists[static_cast<size_t>(t)];
        uint64_t time = 0;
        uint8_t status = 0;
        // A track without its end-of-track event ends with the bytes.
        while (pos < size) {
            uint32_t delta = 0;
            if (!ReadVar(bytes, size, pos, delta, error)) return {};
            time += delta;
            if (pos >= size) {
                error = SMF_TRUNCATED;
                return {};
            }
            // Running status: a byte without the top bit is already data, so the previous status
            // stays in force and pos does not move. 0 can mean "none yet" because a real status
            // has its top bit set.
            if (bytes[pos] & 0x80) status = bytes[pos++];
            if (status == 0) {
                error = SMF_NO_STATUS;
                return {};
            }
            SmfEvent e;
            e.nTime = time;
            e.byStatus = status;
            if (status == kSysEx || status == kSysExEscape) {
                uint32_t length = 0;
                if (!ReadVar(bytes, size, pos, length, error) || !Take(bytes, size, pos, length, e.vData, error)) return {};
            } else if (status == kMeta) {
                uint32_t length = 0;
                if (!Take(bytes, size, pos, 1, e.vData, error) || !ReadVar(bytes, size, pos, length, error) ||
                    !Take(bytes, size, pos, length, e.vData, error)) {
                    return {};
                }
                // The event is dropped, but its delta is already in time, so silence at the end of
                // a track still counts towards latestEnd.
                if (e.vData[0] == kMetaEndOfTrack && length == 0) break;
            } else if (!Take(bytes, size, pos, FixedDataLength(status), e.vData, error)) {
                return {};
            }
            list.push_back(std::move(e));
        }
        if (time > latestEnd) latestEnd = time;
    }
    // A header that declares 0 tracks leaves no list, and lists.back() below needs one.
    if (lists.empty()) lists.resize(1);
    SmfEvent end;
    end.nTime = latestEnd;
    end.byStatus = kMeta;
    end.vData = {kMetaEndOfTrack};
    // Its time is at least that of every other event and its list is the highest, so the merge
    // puts it last even on a tie.
    lists.back().push_back(std::move(end));
    for (const auto& list : lists) count += list.size();
    return lists;
}

std::vector<SmfEvent> MergeSmfEvents(std::vector<std::vector<SmfEvent>>& tracks, size_t count) {
    // (time, track) ordered: the lower track wins a tie, as a scan from track 0 that only takes a
    // strictly smaller time would choose.
    using Head = std::pair<uint64_t, size_t>;
    // std::greater puts the smallest pair on top. The heap holds one entry for each track with
    // events left, so it never grows beyond the track count.
    std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
    std::vector<size_t> next(tracks.size(), 0);
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (!tracks[t].empty()) heads.push({tracks[t][0].nTime, t});
    }
    std::vector<SmfEvent> merged;
    merged.reserve(count);
    while (!heads.empty()) {
        const size_t t = heads.top().second;
        heads.pop();
        // The events are moved out, which leaves the caller's lists with emptied data. With times
        // 0, 96 in track 0 and 0, 48 in track 1, the order is track 0, track 1, track 1, track 0.
        merged.push_back(std::move(tracks[t][next[t]++]));
        if (next[t] < tracks[t].size()) heads.push({tracks[t][next[t]].nTime, t});
    }
    return merged;
}

// Needs at least 14 source bytes, for the division at 12-13, and events sorted by time, so that
// the unsigned difference between neighbours does not wrap.
std::vector<uint8_t> WriteFormat0(const uint8_t* bytes, const std::vector<SmfEvent>& merged, SmfError& error) {
    error = SMF_OK;
    std::vector<uint8_t> image = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, bytes[12], bytes[13],
                                  'M', 'T', 'r', 'k', 0, 0, 0, 0};
    uint64_t previous = 0;
    uint8_t var[4];
    for (const SmfEvent& e : merged) {
        const uint64_t delta = e.nTime - previous;
        previous = e.nTime;
        if (delta > SMF_VARLEN_MAX) {
            error = SMF_GAP_TOO_LONG;
            return {};
        }
        // WriteVarLen fills var while the arguments are evaluated, so insert copies finished
        // bytes. The check above ensures that it writes at least one.
        image.insert(image.end(), var, var + WriteVarLen(var, static_cast<uint32_t>(delta)));
        image.push_back(e.byStatus);
        if (e.byStatus == kSysEx || e.byStatus == kSysExEscape) {
            image.insert(image.end(), var, var + WriteVarLen(var, static_cast<uint32_t>(e.vData.size())));
            image.insert(image.end(), e.vData.begin(), e.vData.end());
        } else if (e.byStatus == kMeta) {
            // vData[0] is the meta type, which is not part of the length: six stored bytes are
            // written as the type, the length 5 and five data bytes.
            image.push_back(e.vData[0]);
            image.insert(image.end(), var, var + WriteVarLen(var, static_cast<uint32_t>(e.vData.size() - 1)));
            image.insert(image.end(), e.vData.begin() + 1, e.vData.end());
        } else {
            image.insert(image.end(), e.vData.begin(), e.vData.end());
        }
    }
    // The track length is known only now; it goes into the four zero bytes at offset 18 and counts
    // from byte 22. An image of 30 bytes gets 8.
    PutBe32(image.data() + 18, static_cast<uint32_t>(image.size() - SMF_IMAGE_HEADER));
    return image;
}

// Works on a local position and moves pos only when the whole event fits, so a failed call can
// leave out partly filled but pos unchanged. The pointers in out lead into the image and hold only
// while it is neither changed nor destroyed.
bool ReadImageEvent(const std::vector<uint8_t>& image, size_t& pos, SmfImageEvent& out) {
    const uint8_t* bytes = image.data();
    const size_t size = image.size();
    size_t at = pos;
    if (at >= size) return false;
    const int used = ReadVarLen(bytes + at, size - at, out.nDelta);
    if (used <= 0) return false;
    at += static_cast<size_t>(used);
    if (at >= size) return false;
    out.byStatus = bytes[at++];
    out.pData = bytes + at;
    out.byMetaType = 0;
    size_t length = 0;
    if (out.byStatus == kSysEx || out.byStatus == kSysExEscape || out.byStatus == kMeta) {
        size_t lengthAt = at;
        if (out.byStatus == kMeta) {
            if (lengthAt >= size) return false;
            out.byMetaType = bytes[lengthAt++];
        }
        uint32_t body = 0;
        const int n = ReadVarLen(bytes + lengthAt, size - lengthAt, body);
        if (n <= 0 || body > size - lengthAt - static_cast<size_t>(n)) return false;
        out.pBody = bytes + lengthAt + n;
        out.nBody = body;
        // Counts everything after the status, the length bytes included. For a meta event with
        // three data bytes this is 1 type + 1 length + 3 = 5, while nBody is 3.
        length = lengthAt + static_cast<size_t>(n) + body - at;
    } else {
        length = FixedDataLength(out.byStatus);
        if (length > size - at) return false;
        out.pBody = nullptr;
        out.nBody = 0;
    }
    out.nData = length;
    pos = at + length;
    return true;
}

void cSmfFile::ReadFile(const std::string& name) {
    m_strName = name;
    // Cleared before the open, so a file that fails to open does not leave the previous image
    // behind.
    m_vImage.clear();
    FILE* fp = platform::OpenProjectFile(name, "rb");
    if (!fp) {
        ReportLogDebug("Midi %s Create ファイルが開けません", name.c_str());
        return;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, fp)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(fp);
    m_vImage = CheckHeader(bytes.data(), bytes.size());
}

std::vector<uint8_t> cSmfFile::CheckHeader(const uint8_t* bytes, size_t size) {
    const char* name = m_strName.c_str();
    if (size < 4 || std::memcmp(bytes, "MThd", 4) != 0) {
        ReportLogDebug("Midi %s Init 標準MIDIでない(4)", name);
        return {};
    }
    // The length must be exactly 6, because the first track is looked for at the fixed offset 14.
    if (size < 8 || Be32(bytes + 4) != 6) {
        ReportLogDebug("Midi %s Init 標準MIDIでない(6)", name);
        return {};
    }
    // A file too short for this field passes as format 0 here and is refused by the size test for
    // the track tag.
    const int format = size >= 10 ? Be16(bytes + 8) : 0;
    if (format == 2) {
        ReportLogDebug("Midi %s Init 対応フォーマットが2でない", name);
        return {};
    }
    if (format > 2) {
        ReportLogDebug("Midi %s Init 対応フォーマットが0または1でない", name);
        return {};
    }
    // Only the first track's tag is compared. The size test also ensures that the division bytes
    // WriteFormat0 copies exist.
    if (size < kFileHeader + 4 || std::memcmp(bytes + kFileHeader, "MTrk", 4) != 0) {
        ReportLogDebug("Midi %s Init 標準MIDIでない(4)", name);
        return {};
    }
    return MergeTracks(bytes, size);
}

std::vector<uint8_t> cSmfFile::MergeTracks(const uint8_t* bytes, size_t size) {
    size_t count = 0;
    SmfError error = SMF_OK;
    std::vector<std::vector<SmfEvent>> tracks = ParseSmfTracks(bytes, size, count, error);
    std::vector<uint8_t> image;
    // WriteFormat0 resets error at its start, so it runs only after a clean parse; otherwise it
    // would hide the parse error.
    if (error == SMF_OK) image = WriteFormat0(bytes, MergeSmfEvents(tracks, count), error);
    if (error != SMF_OK) {
        ReportLogDebug("Midi %s Init %s", m_strName.c_str(), ErrorText(error));
        return {};
    }
    return image;
}
