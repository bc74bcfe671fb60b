/*
 * Builds sound files from the bottom up as byte strings: the Le and Be functions give the
 * integers, the chunk and event functions join them, and WaveFile and OneNoteSong put whole files
 * together. Values go in as given, with no check that they agree, so a caller can also make files
 * that contradict themselves. WriteOggTone stands apart: it runs a sine through libvorbis and
 * libogg and writes the finished pages to disk.
 */
#include "SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace testsupport {

Bytes Le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
Bytes Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }
Bytes Be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
Bytes Be32(uint32_t v) { return Be16(static_cast<uint16_t>(v >> 16)) + Be16(static_cast<uint16_t>(v)); }

Bytes RiffChunk(const std::string& id, const Bytes& body, int64_t claimedSize, bool pad) {
    // A claim changes only the size field. A 3-byte body claimed as 100 is still written as 3
    // bytes, and the pad goes by the real length.
    const uint32_t size = claimedSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(claimedSize);
    Bytes out = id + Le32(size) + body;
    if (pad && body.size() % 2) out += '\0';
    return out;
}

Bytes RiffFile(const std::string& form, const Bytes& chunks) {
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

Bytes FmtBody(const WaveFormat& f) {
    const uint16_t align = static_cast<uint16_t>(f.channels * f.bits / 8);
    Bytes body = Le16(f.tag) + Le16(f.channels) + Le32(f.rate) + Le32(f.rate * align) + Le16(align);
    if (f.size >= 16) body += Le16(f.bits);
    if (f.size >= 18) body += Le16(f.extraSize);
    // Makes the body exactly f.size bytes: 14 has nothing added, while 40 gets 22 zeros after the
    // 18 bytes written above.
    body.resize(f.size, '\0');
    return body;
}

Bytes SquareWave(const WaveFormat& f, uint32_t frames) {
    Bytes out;
    for (uint32_t i = 0; i < frames; ++i) {
        // Fifty frames high and fifty low make 441 Hz at a rate of 44100. 8-bit samples are
        // unsigned around 0x80, so 0xE0 and 0x20 lie 96 above and below it.
        const bool high = (i / 50) % 2 == 0;
        for (int c = 0; c < f.channels; ++c) {
            if (f.bits == 8) out += static_cast<char>(high ? 0xE0 : 0x20);
            else out += Le16(static_cast<uint16_t>(high ? 24000 : -24000));
        }
    }
    return out;
}

Bytes WaveFile(const WaveFormat& f, uint32_t frames) {
    return RiffFile("WAVE", RiffChunk("fmt ", FmtBody(f)) + RiffChunk("data", SquareWave(f, frames)));
}

Bytes VarLen(uint32_t value) {
    // Works from the last byte back: 200 leaves 48 hex at the end, then 200 >> 7 = 1 goes in front
    // as 81. Zero still gives one byte.
    Bytes out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

Bytes SmfHeader(uint16_t format, uint16_t tracks, uint16_t division) {
    return "MThd" + Be32(6) + Be16(format) + Be16(tracks) + Be16(division);
}

Bytes SmfTrack(const Bytes& events) { return "MTrk" + Be32(static_cast<uint32_t>(events.size())) + events; }
Bytes Event(uint32_t delta, const Bytes& event) { return VarLen(delta) + event; }
Bytes NoteOn(uint8_t ch, uint8_t key, uint8_t vel) {
    // The channel must be 0 to 15, as higher bits would change the kind of event.
    return {static_cast<char>(0x90 | ch), static_cast<char>(key), static_cast<char>(vel)};
}
Bytes NoteOff(uint8_t ch, uint8_t key) { return {static_cast<char>(0x80 | ch), static_cast<char>(key), 0}; }
Bytes Tempo(uint32_t us) {
    // Three bytes, highest first: 500000 becomes 07 A1 20. The top byte of us is left out, so it
    // must stay below 2^24.
    return Bytes("\xFF\x51\x03", 3) + static_cast<char>(us >> 16) + static_cast<char>(us >> 8) + static_cast<char>(us);
}
Bytes MetaText(const std::string& text) { return Bytes("\xFF\x01", 2) + VarLen(static_cast<uint32_t>(text.size())) + text; }
// The length is given because the literal holds a zero byte, at which the string would otherwise
// end.
Bytes EndOfTrack() { return Bytes("\xFF\x2F\x00", 3); }

Bytes OneNoteSong(uint32_t heldTicks) {
    const Bytes program("\xC0\x00", 2);  // piano
    // With no tempo event the standard's 120 quarters a minute hold, so 96 ticks last half a
    // second.
    return SmfHeader(0, 1, 96) + SmfTrack(Event(0, program) + Event(0, NoteOn(0, 60, 110)) +
                                          Event(heldTicks, NoteOff(0, 60)) + Event(0, EndOfTrack()));
}

bool WriteOggTone(const std::string& path, double seconds, double frequency) {
    constexpr int kRate = 44100;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    FILE* fp = std::fopen(path.c_str(), "wb");
    bool ok = fp != nullptr;
    ogg_page og;
    ogg_packet op;
    auto writePage = [&](const ogg_page& page) {
        // Once ok is false nothing more is written, which also keeps a null fp from being used.
        ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), fp) ==
                       static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), fp) == static_cast<size_t>(page.body_len);
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    // The three headers must come first and are flushed below, because the audio of a Vorbis
    // stream has to start on a fresh page.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    while (ok && ogg_stream_flush(&os, &og)) writePage(og);

    const long total = static_cast<long>(seconds * kRate);
    constexpr long kBlock = 1024;
    long done = 0;
    bool eos = false;
    while (ok && !eos) {
        const long n = std::min(kBlock, total - done);
        if (n <= 0) {
            // Zero samples tell the encoder that the tone is over, so it gives out what it still
            // holds and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                buffer[0][i] = static_cast<float>(0.8 * std::sin(2 * M_PI * frequency * (done + i) / kRate));
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ok && ogg_stream_pageout(&os, &og)) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            while (ok && ogg_stream_flush(&os, &og)) writePage(og);
            eos = true;
        }
    }
    if (fp) ok = std::fclose(fp) == 0 && ok;
    // The block and the analysis state refer to vi, so vi is cleared after them.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok;
}

}  // namespace testsupport
