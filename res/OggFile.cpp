/*
 * Compresses interleaved float samples to an Ogg Vorbis file in memory. The samples go in chunks
 * to libvorbis, which yields packets; libogg gathers the packets into pages, and the pages are
 * appended to the output. The three header packets must go through the stream before the first
 * audio packet. The library's state lives in one object whose destructor frees it on every return
 * path.
 */
#include "res/OggFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace res {
namespace {

constexpr int STREAM_SERIAL = 0x53414D50;  // "SAMP"
constexpr int FRAMES_PER_CHUNK = 1024;

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The encoder's C state, released in reverse order of set-up whatever way encoding ends.
struct VorbisEncoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once dsp, block and stream are all set up, so the destructor does not clear structures
    // that an early return left uninitialised.
    bool analysing = false;

    VorbisEncoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisEncoder() {
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The C structures own memory through raw pointers; a copy would release it twice.
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    // Moves every finished packet into the stream and every full page into out.
    void Drain(std::vector<uint8_t>& out) {
        ogg_packet packet;
        ogg_page page;
        // One chunk of samples may complete no block or several, so each level is emptied until it
        // has nothing more to give.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here, because the bitrate manager receives the block and hands
            // the packets out through the flush call below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
            }
        }
    }
};

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const OggSource& source) {
    // This also keeps the division by the channel count further down from dividing by zero.
    if (source.channels < 1) return {};
    VorbisEncoder enc;
    if (vorbis_encode_init_vbr(&enc.info, source.channels, source.sampleRate, source.quality) != 0) return {};
    // The tags have to be in place before the header packets are made, since the comment header is
    // built from them.
    for (const std::string& c : source.comments) vorbis_comment_add(&enc.comment, c.c_str());
    if (vorbis_analysis_init(&enc.dsp, &enc.info) != 0) return {};
    vorbis_block_init(&enc.dsp, &enc.block);
    ogg_stream_init(&enc.stream, STREAM_SERIAL);
    enc.analysing = true;

    std::vector<uint8_t> out;
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&enc.stream, &identification);
    ogg_stream_packetin(&enc.stream, &comments);
    ogg_stream_packetin(&enc.stream, &codebooks);
    // The audio starts on a page of its own, as players expect.
    ogg_page page;
    while (ogg_stream_flush(&enc.stream, &page)) AppendPage(out, page);

    // Samples at the end that do not fill a frame for all channels are dropped: 5 samples in
    // stereo make 2 frames. With no frames the file still gets its headers.
    const size_t frames = source.samples.size() / static_cast<size_t>(source.channels);
    for (size_t first = 0; first < frames; first += FRAMES_PER_CHUNK) {
        // The last chunk takes what is left: 2500 frames go in as 1024, 1024 and 452.
        const int n = static_cast<int>(std::min<size_t>(FRAMES_PER_CHUNK, frames - first));
        // The library lends one array per channel, so the loop below separates the interleaved
        // samples while copying.
        float** buffer = vorbis_analysis_buffer(&enc.dsp, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < source.channels; ++c)
                buffer[c][i] = source.samples[(first + i) * source.channels + c];
        vorbis_analysis_wrote(&enc.dsp, n);
        enc.Drain(out);
    }
    vorbis_analysis_wrote(&enc.dsp, 0);  // end of stream: the last page gets its flag
    // Draining hands out full pages only; the flush after it forces out the part-filled rest.
    enc.Drain(out);
    while (ogg_stream_flush(&enc.stream, &page)) AppendPage(out, page);
    return out;
}

}  // namespace res
