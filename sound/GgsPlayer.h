// The outside MIDI player of the music manager: the mixer's music through its FluidSynth MIDI
// decoder and the soundfont the mixer names. PLAYER_BUILTIN_MIDI=1 makes it unavailable, so the
// built-in player takes over.
#pragma once
#include <string>

class cGgsPlayer {
public:
    // 1 when the decoder and the soundfont exist; the DirectMusic switch has no meaning here.
    int Open(int bDirectMusic);
    // Pause flag 1 pauses, else stops.
    void Stop(int pause);
    // The file's extension must be exactly "mid". The master volume floor(1.27 v) - 127 becomes
    // the gain (master + 127) / 127 (MidiMusicGain).
    int Play(int list, const std::string& file, int loop, int volume);
    // Lets go of the music (the library's close and free).
    void Close();

    int m_nList = -1;
    int m_nMasterVolume = 0;

private:
    void* m_pMusic = nullptr;
};

// The music gain 0-1 of a registered volume 0-100 on the MIDI side: the built-in player takes the
// outside player's, so that either plays a song as loud.
int MidiMasterVolume(int volume);
double MidiMusicGain(int volume);
