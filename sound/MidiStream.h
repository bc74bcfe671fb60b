// The built-in MIDI player: a format-0 image (cSmfFile) played by our own sequencer, which walks
// the image on SDL's audio thread and drives one General MIDI synth (FluidSynth with the mixer's
// soundfont). Ticks become samples from the division and the current tempo with a fractional
// carry; tempo events change the tempo, other meta events are dropped, SysEx goes to the synth.
// At the end of the track every note is let go and the song rewinds; a looping song goes on.
//
// Threads: the window thread (or the game thread in the options) creates, plays, stops and
// deletes players; the audio thread renders the current one. One mutex keeps them from working
// on a player at the same time. The synth is made once and serves the process to its end.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/SmfFile.h"

// What the sequencer drives.
class cMidiSink {
public:
    virtual ~cMidiSink() = default;
    virtual void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // A SysEx event: its status (0xF0 or 0xF7) and data.
    virtual void LongMessage(uint8_t status, const uint8_t* data, size_t size) = 0;
    virtual void AllNotesOff() = 0;
    // Writes frames of interleaved stereo (left, right) samples.
    virtual void Render(float* stereo, int frames) = 0;
};

enum MidiStreamState { MIDI_STOPPED = 0, MIDI_PLAYING = 1, MIDI_PAUSED = 2 };

class cMidiStream : public cSmfFile {
public:
    // Reads the file; with an image the player opens on the audio output.
    explicit cMidiStream(const std::string& file);
    ~cMidiStream() override;

    void Open();
    void Play(int loop);
    // 0 stops and rewinds, 1 pauses (keeping the position) while playing.
    void Stop(int pause);
    // Registered volume 0-100.
    void SetVolume(int volume);
    int State() const;
    // The music gain 0-1 of the volume, the outside MIDI player's.
    double Gain() const;

    // Runs the song for frames at rate, the sink rendering between events.
    void Render(cMidiSink& sink, float* stereo, int frames, int rate);

private:
    void Rewind();
    uint64_t SamplesFor(uint32_t ticks, int rate);

    size_t m_nReadPos = SMF_IMAGE_HEADER;
    int m_nState = MIDI_STOPPED;
    int m_bLoop = 0;
    int m_nVolume = 100;
    uint32_t m_nTempo = 0;           // microseconds per quarter note
    unsigned __int128 m_nCarry = 0;  // the part of a sample the last ticks left over
    bool m_bTimed = false;           // the wait for the event at the read position is known
    uint64_t m_nWait = 0;            // samples until that event
    size_t m_nEventPos = 0;          // the event after its delta
    bool m_bSinkDirty = false;       // notes may sound: let them go when another song takes over
};

// One player per channel (null when none), and a per-channel value kept for the caller.
class cMidiStreamList {
public:
    void Resize(int channels);
    // Deletes every player; both lists become empty.
    void Clear();
    // Pauses and deletes every player, then plays the file (extension exactly "mid") on the
    // channel at the volume. 1 when it plays.
    int Play(int channel, const std::string& file, int loop, int volume);
    void StopAll(int pause);
    int Channels() const { return static_cast<int>(m_vPlayers.size()); }
    cMidiStream* Player(int channel) const;

private:
    std::vector<std::unique_ptr<cMidiStream>> m_vPlayers;
    std::vector<int> m_vChannelData;
};

// The audio output of the built-in player: attached while the mixer runs.
void MidiOutputAttach();
void MidiOutputDetach();
