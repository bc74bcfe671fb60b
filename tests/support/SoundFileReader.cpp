/*
 * Takes WAVE, MIDI and Ogg files apart by walking their chunks or pages with an offset that each
 * length field moves on. LE, BE and Tag read at that offset; of these just Tag checks the end of
 * the data, so the walkers compare lengths with the file's size before they step. When ReadWave or
 * ReadMidi sets error, the fields read up to then stay in the result; ReadOggPages has no error
 * and returns the pages before the one it cannot take.
 */
#include "SoundFileReader.h"

#include <cstring>

namespace testsupport {
namespace {

// Starts at the highest byte: C0 5D gives 0x5D, then 0x5D00 | 0xC0, which is 24000. The caller
// must know that n bytes are there.
uint32_t LE(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

uint32_t BE(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
}

bool Tag(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

WaveRead ReadWave(const std::vector<uint8_t>& b) {
    WaveRead w;
    if (!Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) {
        w.error = "no RIFF WAVE header";
        return w;
    }
    w.riffSize = LE(b, 4, 4);
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const uint32_t size = LE(b, at + 4, 4);
        if (at + 8 + size > b.size()) {
            w.error = "chunk runs past the end";
            return w;
        }
        if (Tag(b, at, "fmt ")) {
            w.fmtSize = size;
            w.formatTag = static_cast<uint16_t>(LE(b, at + 8, 2));
            w.channels = static_cast<uint16_t>(LE(b, at + 10, 2));
            w.sampleRate = LE(b, at + 12, 4);
            w.bytesPerSecond = LE(b, at + 16, 4);
            w.blockAlign = static_cast<uint16_t>(LE(b, at + 20, 2));
            w.bitsPerSample = static_cast<uint16_t>(LE(b, at + 22, 2));
            haveFormat = true;
        } else if (Tag(b, at, "data")) {
            if (!haveFormat) {
                w.error = "data before fmt";
                return w;
            }
            // Other depths leave samples empty without an error. An odd last byte is dropped, and
            // the cast brings back the sign: 40 A2 reads as 41536 and becomes -24000.
            if (w.bitsPerSample == 16)
                for (uint32_t i = 0; i + 1 < size; i += 2)
                    w.samples.push_back(static_cast<int16_t>(LE(b, at + 8 + i, 2)));
            return w;
        }
        // The pad byte after an odd chunk is not in its size: a size of 5 moves on by 8 + 5 + 1 =
        // 14.
        at += 8 + size + (size & 1);
    }
    w.error = "no data chunk";
    return w;
}

MidiRead ReadMidi(const std::vector<uint8_t>& b) {
    MidiRead m;
    if (!Tag(b, 0, "MThd") || b.size() < 14 || BE(b, 4, 4) != 6) {
        m.error = "no MThd chunk of 6 bytes";
        return m;
    }
    m.format = static_cast<uint16_t>(BE(b, 8, 2));
    m.trackCount = static_cast<uint16_t>(BE(b, 10, 2));
    m.division = static_cast<uint16_t>(BE(b, 12, 2));
    size_t at = 14;
    for (int t = 0; t < m.trackCount; ++t) {
        if (!Tag(b, at, "MTrk") || at + 8 > b.size()) {
            m.error = "track " + std::to_string(t) + ": no MTrk chunk";
            return m;
        }
        const size_t end = at + 8 + BE(b, at + 4, 4);
        if (end > b.size()) {
            m.error = "track " + std::to_string(t) + ": runs past the end";
            return m;
        }
        size_t p = at + 8;
        auto varLen = [&](uint32_t& v) {
            v = 0;
            // Seven bits a byte, the high bit meaning that more follow: 81 48 gives 1 * 128 + 72 =
            // 200. It fails when a fourth byte still asks for more or the chunk ends first.
            for (int i = 0; i < 4 && p < end; ++i) {
                const uint8_t c = b[p++];
                v = v << 7 | (c & 0x7F);
                if (!(c & 0x80)) return true;
            }
            return false;
        };
        std::vector<MidiEventRead> events;
        uint32_t tick = 0;
        while (p < end) {
            uint32_t delta = 0, length = 0;
            if (!varLen(delta) || p >= end || !(b[p] & 0x80)) {
                m.error = "track " + std::to_string(t) + ": bad event";
                return m;
            }
            tick += delta;
            MidiEventRead e;
            e.tick = tick;
            e.status = b[p++];
            if (e.status == 0xFF) {
                e.metaType = b[p++];
                if (!varLen(length)) break;
            } else if (e.status == 0xF0 || e.status == 0xF7) {
                if (!varLen(length)) break;
            } else {
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                length = (e.status & 0xF0) == 0xC0 || (e.status & 0xF0) == 0xD0 ? 1 : 2;
            }
            if (p + length > end) break;
            e.data.assign(b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(p + length));
            p += length;
            events.push_back(e);
        }
        if (p != end) {
            m.error = "track " + std::to_string(t) + ": an event runs past the chunk";
            return m;
        }
        // A track is added whole, so an error in track 2 leaves tracks 0 and 1 to look at.
        m.tracks.push_back(events);
        at = end;
    }
    if (at != b.size()) m.error = "bytes after the last track";
    return m;
}

std::vector<OggPageRead> ReadOggPages(const std::vector<uint8_t>& b) {
    std::vector<OggPageRead> pages;
    size_t at = 0;
    while (Tag(b, at, "OggS") && at + 27 <= b.size()) {
        OggPageRead page;
        page.version = b[at + 4];
        page.headerType = b[at + 5];
        // The low half comes first in the page; the high half is widened before the shift, which
        // would be undefined on 32 bits.
        page.granule = static_cast<uint64_t>(LE(b, at + 10, 4)) << 32 | LE(b, at + 6, 4);
        page.serial = LE(b, at + 14, 4);
        page.sequence = LE(b, at + 18, 4);
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) break;
        size_t length = 0;
        // The segment table holds lengths of at most 255 whose sum is the body: 255, 255 and 10
        // make 520, and page.size is then 27 + 3 + 520 = 550.
        for (size_t i = 0; i < segments; ++i) length += b[at + 27 + i];
        const size_t body = at + 27 + segments;
        if (body + length > b.size()) break;
        page.body.assign(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(body + length));
        page.size = body + length - at;
        pages.push_back(page);
        at = body + length;
    }
    return pages;
}

}  // namespace testsupport
