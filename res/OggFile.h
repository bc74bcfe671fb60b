// Encoding PCM as Ogg Vorbis through libvorbisenc. The stream serial is fixed, so the same samples
// always give the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace res {

struct OggSource {
    int sampleRate = 22050;
    int channels = 1;
    std::vector<float> samples;         // interleaved by channel, -1 .. 1
    float quality = 0.4f;               // the encoder's VBR quality, -0.1 .. 1
    std::vector<std::string> comments;  // "TAG=value"
};

// The whole file; empty when the encoder refuses the settings.
std::vector<uint8_t> EncodeOggVorbis(const OggSource& source);

}  // namespace res
