#include "DiskAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "sound/Bgm.h"
#include "sound/SoundEffects.h"
#include "support/Progress.h"

namespace testsupport {
namespace {
constexpr size_t kChannels = 2;
constexpr size_t kChunkFrames = 16384;
// What was started sounds in the first frames the mixer writes after it: half a minute of them
// without sound is none.
constexpr size_t kSilentFramesGivenUp = 30 * DS_MIXER_RATE;
}  // namespace

std::vector<int16_t> DiskAudioFromFirstSound(const std::string& rawFile, size_t frames, std::string* why) {
    std::vector<int16_t> out;
    std::ifstream in;
    bool heard = false;
    std::vector<int16_t> chunk(kChunkFrames * kChannels);
    constexpr size_t kFrameBytes = kChannels * sizeof(int16_t);
    // The driver writes on the clock, silence until the music starts (the synthesiser loads first,
    // slowly on a busy machine): only the frames written from here on count, each one the mixer's
    // work with the music playing, which a slow machine only slows.
    ProgressWatch watch = ProgressWatch::ThisProgram().Counting(
        [&] {
            std::error_code error;
            const uintmax_t bytes = std::filesystem::file_size(rawFile, error);
            return error ? uint64_t{0} : static_cast<uint64_t>(bytes / kFrameBytes);
        },
        "frames of output");
    watch.GiveUpAfterFrames(static_cast<long>(kSilentFramesGivenUp + frames));
    WaitWhileMoving(
        [&] {
            // Everything written so far, a chunk at a time.
            for (size_t got = kFrameBytes; got >= kFrameBytes && out.size() < frames * kChannels;) {
                if (!in.is_open()) in.open(rawFile, std::ios::binary);
                if (!in.is_open()) return false;
                in.read(reinterpret_cast<char*>(chunk.data()),
                        static_cast<std::streamsize>(chunk.size() * sizeof(int16_t)));
                got = static_cast<size_t>(in.gcount());
                // The file grows while it is read: at its end, a frame cut short is read again next time.
                in.clear();
                if (got % kFrameBytes != 0) in.seekg(-static_cast<std::streamoff>(got % kFrameBytes), std::ios::cur);
                for (size_t i = 0; i < got / kFrameBytes && out.size() < frames * kChannels; ++i) {
                    const int16_t* frame = &chunk[i * kChannels];
                    heard = heard || frame[0] != 0 || frame[1] != 0;
                    if (heard) out.insert(out.end(), frame, frame + kChannels);
                }
            }
            return out.size() >= frames * kChannels;
        },
        std::move(watch), kStandStillSeconds, why);
    return out.size() >= frames * kChannels ? out : std::vector<int16_t>{};
}

AudioLevel LevelOf(const std::vector<int16_t>& samples) {
    AudioLevel level;
    double sum = 0.0;
    for (int16_t s : samples) {
        const int magnitude = std::abs(static_cast<int>(s));
        level.peak = std::max(level.peak, magnitude);
        level.fullScale += s == INT16_MAX || s == INT16_MIN;
        sum += static_cast<double>(s) * s;
    }
    if (!samples.empty()) level.rms = std::sqrt(sum / static_cast<double>(samples.size()));
    return level;
}

std::vector<int16_t> MusicOnDisk(const std::string& musicFile, const std::string& rawFile, int volume, double seconds,
                                 std::string* why) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", rawFile.c_str(), 1);
    // A millisecond a buffer instead of the buffer's own time. (Without any wait the driver's
    // thread starves the player's calls of the device lock.)
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::vector<int16_t> heard;
    if (DS_Init(nullptr, 22050, 8, 1) == 1) {
        BgmOggEntry ogg[BGM_SLOTS];
        BgmMidiEntry midi[BGM_SLOTS];
        if (g_Bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0) == 1) {
            g_Bgm.Register(BGM_STAGE_SLOT, musicFile, volume);
            if (g_Bgm.Play(0, BGM_STAGE_SLOT, 1, 0, 1) == 1)
                heard = DiskAudioFromFirstSound(rawFile, static_cast<size_t>(seconds * DS_MIXER_RATE), why);
        }
        g_Bgm.Release();
        DS_Release();
        SoundTable.clear();
    }
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return heard;
}

}  // namespace testsupport
