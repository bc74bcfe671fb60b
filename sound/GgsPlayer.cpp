/*
 * Plays one MIDI file at a time through the shared music backend. Play replaces the loaded music,
 * Stop pauses or halts it and Close frees it.
 */
#include "sound/GgsPlayer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sound/MusicBackend.h"

namespace {
constexpr int kMasterRange = 127;
}

// Volume 50 gives floor(63.5) - 127 = -64, and the gain below is then 63 / 127, about 0.496.
// Volume 0 gives -127 and gain 0.
int MidiMasterVolume(int volume) { return static_cast<int>(std::floor(1.27 * volume)) - kMasterRange; }

double MidiMusicGain(int volume) {
    return static_cast<double>(MidiMasterVolume(volume) + kMasterRange) / kMasterRange;
}

int cGgsPlayer::Open(int) {
    const char* builtin = std::getenv("PLAYER_BUILTIN_MIDI");
    if (builtin && std::strcmp(builtin, "1") == 0) return 0;
    if (!MusicBackend().HasMidiSynth()) return 0;
    m_nList = -1;
    m_nMasterVolume = 0;
    return 1;
}

void cGgsPlayer::Stop(int pause) {
    if (pause) MusicBackend().Pause(m_pMusic);
    else MusicBackend().Halt(m_pMusic);
}

int cGgsPlayer::Play(int list, const std::string& file, int loop, int volume) {
    // Pauses before the name is checked, so a refused file still silences the old music, which
    // stays loaded.
    Stop(1);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || file.compare(dot + 1, std::string::npos, "mid") != 0) return 0;
    cMusicBackend& backend = MusicBackend();
    backend.Free(m_pMusic);
    m_pMusic = backend.Load(file, true);
    if (!m_pMusic) return 0;
    m_nMasterVolume = MidiMasterVolume(volume);
    backend.SetVolume(MidiMusicGain(volume));
    // After a failed start the music stays in m_pMusic, for the next Play or Close to free.
    if (!backend.Play(m_pMusic, loop != 0)) return 0;
    m_nList = list;
    return 1;
}

void cGgsPlayer::Close() {
    MusicBackend().Free(m_pMusic);
    m_pMusic = nullptr;
    m_nList = -1;
}
