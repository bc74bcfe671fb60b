// What SDL's disk audio driver wrote: the device's own output, so the music volume, the synths
// and the final mix all count. The mixer writes 16-bit stereo frames (left, right).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Waits for the first frame that is not silence in the file the driver writes and gives the
// frames from there on, interleaved; to be called once the music or effect was started. Empty when
// the driver wrote, from the call on, half a minute of output besides the frames asked for without
// them, or wrote nothing for half a minute that the machine let it run (see Progress.h); *why and
// standard error then say which.
std::vector<int16_t> DiskAudioFromFirstSound(const std::string& rawFile, size_t frames, std::string* why = nullptr);

struct AudioLevel {
    int peak = 0;          // the largest magnitude
    size_t fullScale = 0;  // samples at either end of the 16-bit range
    double rms = 0.0;
};
AudioLevel LevelOf(const std::vector<int16_t>& samples);

// The music file played once more than `seconds` long on the player's mixer at the registered volume
// (0-100), as SDL's disk driver writes it into rawFile, many times faster than it plays: the
// samples from the first sound on, interleaved; empty when no music came (*why then says how the wait
// ended).
std::vector<int16_t> MusicOnDisk(const std::string& musicFile, const std::string& rawFile, int volume, double seconds,
                                 std::string* why = nullptr);

}  // namespace testsupport
