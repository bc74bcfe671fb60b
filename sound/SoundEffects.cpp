/*
 * Loads WAVE files into table slots, converts them to the mixer's format and plays them on mixer
 * channels. DS_Init opens the device, DS_CreateSoundTable registers the table and fills its slots,
 * and from then on sounds are played by entry or by slot number; DS_Release undoes all of it. Each
 * buffer has its own channel, so one slot can sound several times at once while its buffers share
 * a single block of samples.
 */
#include "sound/SoundEffects.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/Log.h"
#include "sound/MidiStream.h"
#include "sound/SoundTrace.h"
#include "sound/Wave.h"

CheckedVector<SoundEntry> SoundTable;
CheckedVector<SoundNameEntry> SoundNameList;

namespace {

constexpr int kMixerRate = DS_MIXER_RATE;
constexpr int kMixerChannels = 2;
constexpr int kMixerChunkFrames = 1024;
constexpr uint16_t kKeysLeftRight = 1 | 2;
constexpr uint16_t kKeysUpDown = 4 | 8;

// Recursive because the functions here call each other with the lock held, as DS_SetTableVolume
// does with DS_SetVolume.
std::recursive_mutex g_mutex;
bool g_bOn = false;
int g_nChannels = 0;  // mixer channels handed out to buffers so far
CheckedVector<SoundEntry>* g_pTable = nullptr;

// -2000 is a gain of 0.1, and 0.1 x 128 rounds to 13.
int MixVolumeOf(int volume) {
    return static_cast<int>(std::lround(DS_VolumeGain(volume) * MIX_MAX_VOLUME));
}

// The SDL sample format of a PCM block; 0 when the mixer cannot take it.
SDL_AudioFormat SourceFormat(const WAVEFORMATEX& f, int& bits) {
    bits = f.wBitsPerSample;
    // A 14-byte format block has no bits field: the block size tells.
    if (bits == 0 && f.nChannels) bits = f.nBlockAlign * 8 / f.nChannels;
    // Other depths, 24 bits among them, give 0, and ConvertToMixer then refuses the wave.
    switch (bits) {
    case 8: return AUDIO_U8;
    case 16: return AUDIO_S16LSB;
    case 32: return AUDIO_S32LSB;
    default: return 0;
    }
}

bool ConvertToMixer(const WaveData& wave, std::vector<uint8_t>& out) {
    const WAVEFORMATEX& f = wave.format;
    int bits = 0;
    const SDL_AudioFormat from = SourceFormat(f, bits);
    if (f.wFormatTag != WAVE_FORMAT_PCM || from == 0 || f.nChannels == 0 || f.nChannels > 8 || f.nSamplesPerSec == 0) {
        return false;
    }
    int rate = kMixerRate, channels = kMixerChannels;
    SDL_AudioFormat to = AUDIO_S16SYS;
    // Replaces the defaults above with the format of the open device.
    Mix_QuerySpec(&rate, &to, &channels);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(f.nChannels), static_cast<int>(f.nSamplesPerSec), to,
                          static_cast<Uint8>(channels), rate) < 0) {
        return false;
    }
    const size_t frame = static_cast<size_t>(bits / 8) * f.nChannels;
    // Cuts an incomplete last frame: with 4-byte frames, 1002 bytes become 1000.
    const size_t length = wave.data.size() / frame * frame;
    if (length == 0) return false;
    // SDL converts in place, so the buffer must have room for the largest intermediate size, len x
    // len_mult; the resize at the end trims it to the real length.
    out.assign(length * static_cast<size_t>(cvt.needed ? cvt.len_mult : 1), 0);
    std::copy(wave.data.begin(), wave.data.begin() + static_cast<std::ptrdiff_t>(length), out.begin());
    cvt.buf = out.data();
    cvt.len = static_cast<int>(length);
    if (!cvt.needed) return true;
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    out.resize(static_cast<size_t>(cvt.len_cvt));
    return true;
}

// The mixer is told the new total, not an increment. Numbers run from 0 and start over only when
// DS_Init or DS_Release resets the counter.
int NewChannel() {
    const int channel = g_nChannels++;
    Mix_AllocateChannels(g_nChannels);
    return channel;
}

// Finds the slot number from the entry's address; an entry that lies outside the registered table
// gives -1.
int SlotOf(const SoundEntry* entry) {
    if (!g_pTable || g_pTable->empty()) return -1;
    const SoundEntry* first = g_pTable->data();
    if (entry < first || entry >= first + g_pTable->size()) return -1;
    return static_cast<int>(entry - first);
}

SoundEntry* TableSlot(int slot) {
    if (!g_pTable || slot < 0 || static_cast<size_t>(slot) >= g_pTable->size()) return nullptr;
    return &g_pTable->data()[slot];
}

}  // namespace

// The samples belong to the entry: the chunk only borrows them.
void SoundChunkFree::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

// 2000 hundredths of a decibel are a factor of ten in amplitude: -2000 gives 0.1 and 0 gives 1.0.
// Values above 0 are capped at 1.0, and -10000 gives true silence instead of 0.00001.
double DS_VolumeGain(int volume) {
    if (volume <= DS_VOLUME_MIN) return 0.0;
    return std::pow(10.0, std::min(volume, DS_VOLUME_MAX) / 2000.0);
}

int DS_Init(HWND, int, int, int) {
    std::lock_guard lock(g_mutex);
    // Calls are not counted: a second one changes nothing, and a single DS_Release closes the
    // device.
    if (g_bOn) return 1;
    // No audio driver at all counts as no device, as an empty device list does: no message.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MID);
    // Exactly this format: the WAVE conversion and the MIDI synth write it.
    if (Mix_OpenAudioDevice(kMixerRate, AUDIO_S16SYS, kMixerChannels, kMixerChunkFrames, nullptr, 0) != 0) {
        DebugLogText("DIRECTSOUNDCREATE_ERR!");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    g_nChannels = 0;
    // Drops the channels the mixer opens with, so that its channel count matches g_nChannels from
    // the start.
    Mix_AllocateChannels(0);
    g_pTable = nullptr;
    g_bOn = true;
    MidiOutputAttach();
    return 1;
}

bool DS_IsOn() {
    std::lock_guard lock(g_mutex);
    return g_bOn;
}

void DS_Release() {
    std::lock_guard lock(g_mutex);
    if (!g_bOn) return;
    if (g_pTable) {
        // Must run while g_bOn is still true, since DS_ReleaseSound halts channels only then, and
        // before Mix_CloseAudio, so that the chunks are freed while the mixer is open.
        for (SoundEntry& entry : *g_pTable) DS_ReleaseSound(entry);
    }
    MidiOutputDetach();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_bOn = false;
    g_nChannels = 0;
    g_pTable = nullptr;
}

int DS_CreateSoundTable(CheckedVector<SoundEntry>& table, const CheckedVector<SoundNameEntry>& names, int volume) {
    std::lock_guard lock(g_mutex);
    // Only the address is kept, so the table must outlive its use here, until DS_Release or a call
    // with another table.
    g_pTable = &table;
    if (table.size() < names.size()) table.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SoundEntry& entry = table.data()[i];
        // A repeated call loads only the slots still without buffers. One whose file failed stays
        // empty and is tried again, and the result is 1 either way.
        if (!entry.vBuffers.empty()) continue;
        const SoundNameEntry& name = names.data()[i];
        DS_CreateSound(entry, name.strFile, name.nBuffers, volume != 0 ? volume : name.nVolume);
    }
    return 1;
}

int DS_CreateSound(SoundEntry& entry, const std::string& name, int buffers, int volume) {
    std::lock_guard lock(g_mutex);
    // Without a device this counts as success and leaves the entry as it was, so a silent game is
    // not treated as a load failure.
    if (!g_bOn) return 1;
    DS_ReleaseSound(entry);
    entry = SoundEntry{};
    if (buffers < 1) {
        DebugLog("%sのメモリ確保失敗！", name.c_str());
        return 0;
    }
    if (!DS_CreateBuffer(entry, name)) return 0;
    entry.vBuffers.resize(static_cast<size_t>(buffers));
    for (SoundBuffer& buffer : entry.vBuffers) {
        buffer.nChannel = NewChannel();
        // Full volume matches the nVolume of 0 that a new buffer starts with, so a volume argument
        // of 0 needs no further call.
        Mix_Volume(buffer.nChannel, MIX_MAX_VOLUME);
    }
    entry.nBuffers = buffers;
    entry.strName = name;
    if (volume != 0) {
        for (int i = 0; i < buffers; ++i) DS_SetVolume(&entry, i, volume, 0);
    }
    return 1;
}

void DS_ReleaseSound(SoundEntry& entry) {
    std::lock_guard lock(g_mutex);
    for (const SoundBuffer& buffer : entry.vBuffers) {
        if (g_bOn && buffer.nChannel >= 0) Mix_HaltChannel(buffer.nChannel);
    }
    // The chunk goes before vSamples because it points into those samples.
    entry.pChunk.reset();
    entry.vSamples.clear();
    entry.vBuffers.clear();
    entry.nBuffers = 0;
    entry.nNext = 0;
}

int DS_CreateBuffer(SoundEntry& entry, const std::string& name) {
    WaveData wave;
    if (!DS_LoadWave(name.c_str(), wave)) {
        ReportLogDebug("%s の読み込みに失敗しました！", name.c_str());
        return 0;
    }
    std::vector<uint8_t> samples;
    Mix_Chunk* chunk = nullptr;
    // Mix_QuickLoad_RAW keeps the pointer and copies nothing, so the samples must live as long as
    // the chunk.
    if (ConvertToMixer(wave, samples)) chunk = Mix_QuickLoad_RAW(samples.data(), static_cast<Uint32>(samples.size()));
    if (!chunk) {
        DebugLog("%s生成失敗！", name.c_str());
        return 0;
    }
    entry.vSamples = std::move(samples);  // the buffer moves, its address stays
    entry.pChunk.reset(chunk);
    return 1;
}

// Takes the buffers in turn: with three of them, plays use 0, 1, 2, then 0 again, and the fourth
// cuts off the first if it still sounds.
void DS_Play(SoundEntry* entry, int flags) {
    std::lock_guard lock(g_mutex);
    if (!entry) return;
    // Comes before the device check, so a request is traced even when nothing can be heard.
    SoundTraceEffect(SlotOf(entry));
    // An empty buffer list fails this test as well, which keeps the modulo below from dividing by
    // zero.
    if (!g_bOn || !entry->pChunk || entry->nNext < 0 || entry->nNext >= static_cast<int>(entry->vBuffers.size())) {
        return;
    }
    const int channel = entry->vBuffers[static_cast<size_t>(entry->nNext)].nChannel;
    Mix_HaltChannel(channel);
    // Flags 0 plays once; the looping flag of a buffer plays for ever.
    Mix_PlayChannel(channel, entry->pChunk.get(), (flags & 1) ? -1 : 0);
    entry->nNext = (entry->nNext + 1) % static_cast<int>(entry->vBuffers.size());
}

int DS_SetVolume(SoundEntry* entry, int index, int volume, int relative) {
    std::lock_guard lock(g_mutex);
    if (!g_bOn || !entry || index < 0 || index >= static_cast<int>(entry->vBuffers.size())) return 0;
    SoundBuffer& buffer = entry->vBuffers[static_cast<size_t>(index)];
    // With the buffer at -9000, a relative -2000 gives -11000, which is clamped to -10000. The
    // clamped value is stored, so later relative steps start from there.
    if (relative == 1) volume += buffer.nVolume;
    volume = std::clamp(volume, DS_VOLUME_MIN, DS_VOLUME_MAX);
    buffer.nVolume = volume;
    Mix_Volume(buffer.nChannel, MixVolumeOf(volume));
    return volume;
}

int DS_GetVolume(SoundEntry* entry, int index) {
    std::lock_guard lock(g_mutex);
    if (!g_bOn || !entry || index < 0 || index >= static_cast<int>(entry->vBuffers.size())) return 0;
    return entry->vBuffers[static_cast<size_t>(index)].nVolume;
}

void DS_SetTableVolume(int volume) {
    std::lock_guard lock(g_mutex);
    SoundEntry* first = nullptr;
    for (SoundEntry& entry : SoundTable) {
        for (int i = 0; i < static_cast<int>(entry.vBuffers.size()); ++i) DS_SetVolume(&entry, i, volume, 0);
        if (!first && !entry.vBuffers.empty()) first = &entry;
    }
    // Reads the volume back to get the clamped value; when no slot has buffers, the requested one
    // is noted as it came.
    SoundTraceEffectVolume(first ? DS_GetVolume(first, 0) : volume);
}

void DS_PlayOnKeys(uint16_t keys, int flags, int slot) {
    std::lock_guard lock(g_mutex);
    SoundEntry* entry = TableSlot(slot);
    if (!entry) return;
    // The two tests are independent: with flags 3 and a left/right and an up/down key together,
    // the sound starts twice, on successive buffers.
    if ((flags & 1) && (keys & kKeysLeftRight)) DS_Play(entry, 0);
    if ((flags & 2) && (keys & kKeysUpDown)) DS_Play(entry, 0);
}

void PlaySoundSlot(int slot) {
    // Held across lookup and play, so that DS_Release on another thread cannot empty the entry in
    // between.
    std::lock_guard lock(g_mutex);
    if (SoundEntry* entry = TableSlot(slot)) DS_Play(entry, 0);
}
