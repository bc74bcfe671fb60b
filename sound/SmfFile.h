// Standard MIDI files for the built-in player: a file is read whole, checked, its tracks parsed
// and merged in play order, and written out as one format-0 image in memory.
//
// Image layout (big-endian): "MThd", 6, format 0, 1 track, the source's division, "MTrk", the
// track length, then from byte 22 the events, each a variable-length delta and the complete event
// (every event carries its status byte).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Status bytes of the events that are no channel messages, and the meta event that ends a track.
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExEscape = 0xF7;
constexpr uint8_t kMetaEndOfTrack = 0x2F;

constexpr size_t SMF_IMAGE_HEADER = 22;
constexpr uint32_t SMF_VARLEN_MAX = 0x0FFFFFFF;

// One event in merged form: absolute time in ticks, status, and its bytes after the status (a
// channel message's data; a SysEx's data without its length; a meta event's type then its data).
struct SmfEvent {
    uint64_t nTime = 0;
    uint8_t byStatus = 0;
    std::vector<uint8_t> vData;
};

// Bytes used (1-4); 0 when the number runs past 4 bytes, -1 when the bytes end first.
int ReadVarLen(const uint8_t* bytes, size_t available, uint32_t& value);
// Bytes written (1-4) into out (4 bytes); 0 for a value above 0x0FFFFFFF.
int WriteVarLen(uint8_t* out, uint32_t value);

// Why a file was refused; SMF_OK when it was not.
enum SmfError { SMF_OK, SMF_TRUNCATED, SMF_VARLEN_TOO_LONG, SMF_NO_STATUS, SMF_GAP_TOO_LONG };

// One event list per track (the file's track count, bytes 10-11, from byte 14 on). A track ends at
// its end-of-track event or at the end of the bytes; one end-of-track event at the latest end time
// goes to the last list. count = every event, that one included.
std::vector<std::vector<SmfEvent>> ParseSmfTracks(const uint8_t* bytes, size_t size, size_t& count, SmfError& error);
// Every event in play order: the smallest time first, the lower track first on equal times.
std::vector<SmfEvent> MergeSmfEvents(std::vector<std::vector<SmfEvent>>& tracks, size_t count);
// The format-0 image; empty with SMF_GAP_TOO_LONG when two events lie further apart than a
// variable-length number can say.
std::vector<uint8_t> WriteFormat0(const uint8_t* bytes, const std::vector<SmfEvent>& merged, SmfError& error);

// One event read back from an image at pos (the delta first). False at the image's end or on a
// damaged event.
struct SmfImageEvent {
    uint32_t nDelta = 0;
    uint8_t byStatus = 0;
    const uint8_t* pData = nullptr;  // the bytes after the status (a meta event: type, then data)
    size_t nData = 0;
    const uint8_t* pBody = nullptr;  // SysEx and meta events: their data without the length
    size_t nBody = 0;
    uint8_t byMetaType = 0;
};
bool ReadImageEvent(const std::vector<uint8_t>& image, size_t& pos, SmfImageEvent& out);

class cSmfFile {
public:
    cSmfFile() = default;
    virtual ~cSmfFile() = default;
    cSmfFile(const cSmfFile&) = delete;
    cSmfFile& operator=(const cSmfFile&) = delete;

    // Keeps the name; the image of the file, or none (with one report line) when refused.
    void ReadFile(const std::string& name);
    // The image made from a file's bytes, or empty (with its report line).
    std::vector<uint8_t> CheckHeader(const uint8_t* bytes, size_t size);
    std::vector<uint8_t> MergeTracks(const uint8_t* bytes, size_t size);

    bool HasImage() const { return !m_vImage.empty(); }
    const std::string& Name() const { return m_strName; }
    const std::vector<uint8_t>& Image() const { return m_vImage; }

protected:
    std::string m_strName;
    std::vector<uint8_t> m_vImage;
};
