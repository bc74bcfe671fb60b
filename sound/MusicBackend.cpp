#include "sound/MusicBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/Files.h"
#include "sound/SoundEffects.h"

namespace {

// The mixer hands FluidSynth 1.2 at full music volume (six times the synth's own default of 0.2)
// and scales it down with the volume, adding no gain of its own after the synth.
constexpr double kMixerMidiFullGain = 1.2;

class cMixerMusic : public cMusicBackend {
public:
    bool DeviceOpen() override { return DS_IsOn(); }

    bool HasOggDecoder() override { return DS_IsOn() && Mix_HasMusicDecoder("OGG"); }

    bool HasMidiSynth() override {
        if (!DS_IsOn() || !Mix_HasMusicDecoder("FLUIDSYNTH")) return false;
        const char* fonts = Mix_GetSoundFonts();
        if (!fonts) return false;
        std::stringstream list(fonts);
        std::string path;
        while (std::getline(list, path, ';')) {
            if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
                SDL_RWclose(rw);
                return true;
            }
        }
        return false;
    }

    void* Load(const std::string& file, bool midi) override {
        if (!DS_IsOn()) return nullptr;
        SDL_RWops* rw = platform::OpenRealFileStream(platform::ResolveProjectPath(file));
        if (!rw) return nullptr;
        // The decoder is forced: a file is played as what the game takes it for, or not at all.
        return Mix_LoadMUSType_RW(rw, midi ? MUS_MID : MUS_OGG, 1);
    }

    void Free(void* music) override {
        if (!music) return;
        if (music == m_pPlaying) Halt(music);
        Mix_FreeMusic(static_cast<Mix_Music*>(music));
    }

    bool Play(void* music, bool loop) override {
        if (!music || Mix_PlayMusic(static_cast<Mix_Music*>(music), loop ? -1 : 1) != 0) return false;
        m_pPlaying = music;
        return true;
    }

    void SetVolume(double gain) override {
        Mix_VolumeMusic(MixerMusicVolume(gain));
    }

    void Pause(void* music) override {
        if (music && music == m_pPlaying) Mix_PauseMusic();
    }

    void Halt(void* music) override {
        if (!music || music != m_pPlaying) return;
        Mix_HaltMusic();
        m_pPlaying = nullptr;
    }

private:
    void* m_pPlaying = nullptr;
};

cMixerMusic g_mixerMusic;
cMusicBackend* g_pBackend = nullptr;

}  // namespace

int MixerMusicVolume(double gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }

double MixerMidiSynthGain(double gain) {
    return std::clamp(MixerMusicVolume(gain), 0, MIX_MAX_VOLUME) * kMixerMidiFullGain / MIX_MAX_VOLUME;
}

cMusicBackend& MusicBackend() { return g_pBackend ? *g_pBackend : g_mixerMusic; }

void SetMusicBackendForTest(cMusicBackend* backend) { g_pBackend = backend; }
