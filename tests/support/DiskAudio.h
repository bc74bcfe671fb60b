// What SDL's disk audio driver wrote: the device's own output, so the music volume, the synths
// and the final mix all count. The mixer writes 16-bit stereo frames (left, right).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// How long a test waits for sound that has not come before it calls the build broken. Sound comes
// within a second or so; a busy machine may take many times that to start a synthesiser.
constexpr uint32_t kSoundHangLimitMs = 300000;

// Waits for the first frame that is not silence in the file the driver writes and gives the
// frames from there on, interleaved. Waiting depends on nothing but their arrival; the limit
// only keeps a broken build from hanging (empty then).
std::vector<int16_t> DiskAudioFromFirstSound(const std::string& rawFile, size_t frames);

struct AudioLevel {
    int peak = 0;          // the largest magnitude
    size_t fullScale = 0;  // samples at either end of the 16-bit range
    double rms = 0.0;
};
AudioLevel LevelOf(const std::vector<int16_t>& samples);

// The music file played once more than `seconds` long on the player's mixer at the registered volume
// (0-100), as SDL's disk driver writes it into rawFile, many times faster than it plays: the
// samples from the first sound on, interleaved; empty when no music came.
std::vector<int16_t> MusicOnDisk(const std::string& musicFile, const std::string& rawFile, int volume, double seconds);

}  // namespace testsupport
