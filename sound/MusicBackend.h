// What the outside players (Ogg, MIDI) need of the mixer's music. The mixer plays one piece of
// music at a time, so stopping is asked for a given piece: a player never stops another's music.
// Tests put a recording fake in its place.
#pragma once
#include <string>

class cMusicBackend {
public:
    virtual ~cMusicBackend() = default;
    virtual bool DeviceOpen() = 0;
    virtual bool HasOggDecoder() = 0;
    // The mixer's FluidSynth decoder and the soundfont it names.
    virtual bool HasMidiSynth() = 0;
    // A project file decoded as Ogg Vorbis or as MIDI; null when it is not one.
    virtual void* Load(const std::string& file, bool midi) = 0;
    virtual void Free(void* music) = 0;
    virtual bool Play(void* music, bool loop) = 0;
    // The mixer's music volume is one for all music: a linear gain 0-1.
    virtual void SetVolume(double gain) = 0;
    // Both do nothing unless this music is the one playing.
    virtual void Pause(void* music) = 0;
    virtual void Halt(void* music) = 0;
};

cMusicBackend& MusicBackend();

// The mixer's music volume (0 to its maximum) for a gain 0-1.
int MixerMusicVolume(double gain);
// The gain the mixer's MIDI decoder gives its FluidSynth at a music gain 0-1: a synth of our own
// set to it plays a song as loud as the mixer would.
double MixerMidiSynthGain(double gain);
// Tests: a fake in place of the mixer (null: the mixer again).
void SetMusicBackendForTest(cMusicBackend* backend);
