// Sound effects: WAVE files loaded once into a table of slots and played by slot number through
// the mixer, one mixer chunk per slot and one mixer channel per buffer of a slot.
//
// Threads: SDL's audio thread mixes; the window thread plays on request, the game thread plays the
// menu cursor sound and sets volumes. One mutex guards the table and the device state. When no
// audio device opens, every operation returns at once and the game runs silent.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Checked.h"
#include "platform/Win.h"

struct Mix_Chunk;

// One slot as start-up names it: file, buffer count, initial volume (hundredths of a decibel;
// 0 leaves the buffers at full volume).
struct SoundNameEntry {
    std::string strFile;
    int nBuffers = 1;
    int nVolume = 0;
};

// One buffer of a slot: its mixer channel and the volume last set on it.
struct SoundBuffer {
    int nChannel = -1;
    int nVolume = 0;
};

struct SoundChunkFree {
    void operator()(Mix_Chunk* chunk) const;
};

// One slot of the table: the file it was loaded from, its buffers, and the buffer the next play uses.
struct SoundEntry {
    std::string strName;
    std::vector<SoundBuffer> vBuffers;
    int nBuffers = 0;
    int nNext = 0;
    std::unique_ptr<Mix_Chunk, SoundChunkFree> pChunk;  // shared by the slot's buffers
    std::vector<uint8_t> vSamples;     // the chunk's samples, in the mixer's format
};

// The table start-up builds and the names it is built from (slots 0-17 system sounds, slot k + 17
// the sound database's entry k).
extern CheckedVector<SoundEntry> SoundTable;
extern CheckedVector<SoundNameEntry> SoundNameList;

// The mixer's output format, whatever start-up asks for.
constexpr int DS_MIXER_RATE = 44100;
constexpr int DS_VOLUME_MIN = -10000;  // silence
constexpr int DS_VOLUME_MAX = 0;

// The mixer runs at 44100 Hz, 16-bit stereo whatever is asked; the arguments stay for the callers.
int DS_Init(HWND hWnd, int rate, int bits, int channels);
// True while an audio device is open.
bool DS_IsOn();
void DS_Release();
// Sizes the table to the names and loads every slot that has no buffers yet; volume 0 takes each
// name's own initial volume. 1.
int DS_CreateSoundTable(CheckedVector<SoundEntry>& table, const CheckedVector<SoundNameEntry>& names, int volume);
int DS_CreateSound(SoundEntry& entry, const std::string& name, int buffers, int volume);
void DS_ReleaseSound(SoundEntry& entry);
// Loads the file and converts it once to the mixer's format into the entry's chunk.
int DS_CreateBuffer(SoundEntry& entry, const std::string& name);
// Restarts the entry's next buffer from the beginning, then moves to the following buffer.
void DS_Play(SoundEntry* entry, int flags);
// Clamped to [-10000, 0]; relative adds the buffer's volume first. The volume set, 0 when off.
int DS_SetVolume(SoundEntry* entry, int index, int volume, int relative);
int DS_GetVolume(SoundEntry* entry, int index);
// Every buffer of every slot of the table to one volume at once (the options' sound step); the
// sound trace notes the volume the first buffer now has.
void DS_SetTableVolume(int volume);
// The menu cursor sound: flags bit 1 plays on left/right, bit 2 on up/down.
constexpr int DS_KEYS_LEFT_RIGHT = 1;
constexpr int DS_KEYS_UP_DOWN = 2;
void DS_PlayOnKeys(uint16_t keys, int flags, int slot);

// Hundredths of a decibel as a linear gain: 10^(v / 2000), -10000 and below silence.
double DS_VolumeGain(int volume);

// The window thread's WM_USER_PLAY_SE: a slot outside the table is ignored.
void PlaySoundSlot(int slot);
