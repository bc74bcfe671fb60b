// The music manager: music registered by slot (file and volume) and played by slot on a channel,
// as Ogg Vorbis, or as MIDI through the outside player or, without it, the built-in one.
//
// Threads: the window thread plays and stops on request; the options scene calls Init, Release
// and plays from the game thread. One mutex guards the manager. While it is not enabled every
// operation does nothing and returns 1; after an Init that found no Ogg decoder (or no audio
// device) the lists are empty and requests do nothing and return 0.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "sound/GgsPlayer.h"
#include "sound/MidiStream.h"
#include "sound/OggPlayer.h"

struct BgmMidiEntry {
    std::string strFile;
    int nReserved = 0;
    int nVolume = 0;  // 0-100
};

// Slots 0-5 serve the six screen musics, slot 6 the stage music.
constexpr int BGM_SLOTS = 7;
constexpr int BGM_STAGE_SLOT = 6;
constexpr int BGM_CHANNELS = 1;

enum BgmSlotKind { BGM_KIND_OTHER = 0, BGM_KIND_OGG = 1, BGM_KIND_MIDI = 2 };
enum BgmChannelState { BGM_SILENT = 0, BGM_OGG_PLAYING = 1, BGM_MIDI_PLAYING = 2 };

class cBgm {
public:
    int Init(int channels, BgmOggEntry* oggEntries, BgmMidiEntry* midiEntries, int slots, int bDirectMusic);
    int SetChannelCount(int channels);
    // 1 when the extension decided the kind ("ogg"/"OGG", "mid"/"MID"), else 0.
    int Register(int slot, const std::string& file, int volume);
    int Play(int channel, int slot, int loop, int pause, int force);
    void Stop();
    void Release();

    // 1 between Init and Release.
    int IsEnabled() const;
    int CurrentSlot() const;
    int SlotKind(int slot) const;
    int ChannelState(int channel) const;
    int OutsideMidi() const;
    const cGgsPlayer& GgsPlayer() const { return m_GgsPlayer; }
    const cMidiStreamList& MidiStreams() const { return m_MidiStreams; }

private:
    bool PlayOgg(int channel, int slot, int loop);
    bool PlayMidi(int channel, int slot, int loop);
    void StopMidi(int pause);

    mutable std::recursive_mutex m_mutex;
    int m_bEnabled = 0;
    cOggPlayer m_OggPlayer;
    BgmOggEntry* m_pOggEntries = nullptr;
    int m_bOutsideMidi = 0;
    cGgsPlayer m_GgsPlayer;
    cMidiStreamList m_MidiStreams;
    BgmMidiEntry* m_pMidiEntries = nullptr;
    int m_nCurrentSlot = -1;
    std::vector<int> m_vSlotKind;
    std::vector<int> m_vChannelState;
};

extern cBgm g_Bgm;
// The tables start-up hands to the manager; entry 0 holds the title music.
extern BgmOggEntry BgmOggTable[BGM_SLOTS];
extern BgmMidiEntry BgmMidiTable[BGM_SLOTS];

// Stage music: keeps the loop value in the progress record, then asks the window thread to play
// Bgm.dat entry number in the stage slot (0 stops the music) and waits for it.
void RequestStageBgm(int number, int loop);
