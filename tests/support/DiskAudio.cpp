#include "DiskAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/Clock.h"
#include "sound/Bgm.h"
#include "sound/SoundEffects.h"

namespace testsupport {
namespace {
constexpr size_t kChannels = 2;
constexpr size_t kChunkFrames = 16384;
}  // namespace

std::vector<int16_t> DiskAudioFromFirstSound(const std::string& rawFile, size_t frames) {
    std::vector<int16_t> out;
    std::ifstream in;
    bool heard = false;
    std::vector<int16_t> chunk(kChunkFrames * kChannels);
    const uint32_t start = platform::TimeGetTime();
    constexpr size_t kFrameBytes = kChannels * sizeof(int16_t);
    while (out.size() < frames * kChannels) {
        if (platform::TimeGetTime() - start >= kSoundHangLimitMs) return {};
        if (!in.is_open()) in.open(rawFile, std::ios::binary);
        size_t whole = 0;
        if (in.is_open()) {
            in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size() * sizeof(int16_t)));
            const size_t got = static_cast<size_t>(in.gcount());
            whole = got / kFrameBytes;
            // The file grows while it is read: at its end, a frame cut short is read again next time.
            in.clear();
            if (got % kFrameBytes != 0) in.seekg(-static_cast<std::streamoff>(got % kFrameBytes), std::ios::cur);
        }
        if (whole == 0) {
            std::this_thread::yield();
            continue;
        }
        for (size_t i = 0; i < whole && out.size() < frames * kChannels; ++i) {
            const int16_t* frame = &chunk[i * kChannels];
            heard = heard || frame[0] != 0 || frame[1] != 0;
            if (heard) out.insert(out.end(), frame, frame + kChannels);
        }
    }
    return out;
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

std::vector<int16_t> MusicOnDisk(const std::string& musicFile, const std::string& rawFile, int volume, double seconds) {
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
                heard = DiskAudioFromFirstSound(rawFile, static_cast<size_t>(seconds * DS_MIXER_RATE));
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
