/*
 * Keeps one current music and decides which player sounds it. Init opens the players and sizes the
 * slot list, Register then writes a file and volume into the caller's tables and notes the slot's
 * kind, and Play uses that kind to try Ogg, MIDI or both in turn. Starting one side silences the
 * other. The current slot, -1 when there is none, is what lets a repeated request for the same
 * music pass without a restart.
 */
#include "sound/Bgm.h"

#include "app/AppWindow.h"
#include "base/Log.h"
#include "platform/WindowQueue.h"
#include "sound/MusicBackend.h"
#include "sound/SoundTrace.h"
#include "sysdata/SaveData.h"

cBgm g_Bgm;
BgmOggEntry BgmOggTable[BGM_SLOTS] = {{"bgm\\Title.ogg", 0}};
BgmMidiEntry BgmMidiTable[BGM_SLOTS] = {{"bgm\\Title.mid", 0, 0}};

int cBgm::Init(int channels, BgmOggEntry* oggEntries, BgmMidiEntry* midiEntries, int slots, int bDirectMusic) {
    // The mutex has to be recursive: Init calls Release and SetChannelCount, which lock it again.
    std::lock_guard lock(m_mutex);
    if (m_bEnabled) Release();
    // Set before the device and decoder checks, so an early return leaves an enabled manager with
    // empty lists, and the range checks in Register and Play turn slots away.
    m_bEnabled = 1;
    m_nCurrentSlot = -1;
    m_vSlotKind.clear();
    m_vChannelState.clear();
    // No audio device: a silent game, without the decoder's box.
    if (!MusicBackend().DeviceOpen()) return 0;
    m_bOutsideMidi = m_GgsPlayer.Open(bDirectMusic);
    if (!m_bOutsideMidi) m_MidiStreams.Clear();
    if (!m_OggPlayer.Load()) return 0;
    // With either table missing there are no slots, so the range checks keep the null pointer from
    // being indexed.
    if (!oggEntries || !midiEntries) slots = 0;
    SetChannelCount(channels);
    m_pOggEntries = oggEntries;
    m_pMidiEntries = midiEntries;
    m_vSlotKind.assign(static_cast<size_t>(slots > 0 ? slots : 0), BGM_KIND_OTHER);
    return 1;
}

int cBgm::SetChannelCount(int channels) {
    std::lock_guard lock(m_mutex);
    if (!m_bEnabled) return 1;
    if (!m_bOutsideMidi) m_MidiStreams.Resize(channels);
    m_OggPlayer.SetChannels(channels);
    m_vChannelState.assign(static_cast<size_t>(channels > 0 ? channels : 0), BGM_SILENT);
    return 1;
}

// The kind comes from the text after the last dot. A name without a dot is stored empty with
// volume 0. Whatever is neither Ogg nor MIDI by its extension, "Mid" included, goes into both
// tables, so that Play can try both players.
int cBgm::Register(int slot, const std::string& file, int volume) {
    std::lock_guard lock(m_mutex);
    if (!m_bEnabled) return 1;
    if (slot < 0 || slot >= static_cast<int>(m_vSlotKind.size())) return 0;
    BgmOggEntry& ogg = m_pOggEntries[slot];
    BgmMidiEntry& midi = m_pMidiEntries[slot];
    std::string name = file;
    const size_t dot = name.rfind('.');
    std::string extension;
    if (dot == std::string::npos) {
        name.clear();
        volume = 0;
    } else {
        extension = name.substr(dot + 1);
    }
    if (extension == "mid" || extension == "MID") {
        // Both MIDI players accept only a lower-case "mid", so "A.MID" is stored as "A.mid".
        midi.strFile = name.substr(0, dot + 1) + "mid";
        midi.nVolume = volume;
        m_vSlotKind[static_cast<size_t>(slot)] = BGM_KIND_MIDI;
        return 1;
    }
    if (extension == "ogg" || extension == "OGG") {
        ogg.strFile = name;
        ogg.nVolume = volume;
        m_vSlotKind[static_cast<size_t>(slot)] = BGM_KIND_OGG;
        return 1;
    }
    ogg.strFile = name;
    ogg.nVolume = volume;
    midi.strFile = name;
    midi.nVolume = volume;
    m_vSlotKind[static_cast<size_t>(slot)] = BGM_KIND_OTHER;
    return 0;
}

// Indexes by channel and slot unchecked; Play has tested both ranges before.
bool cBgm::PlayOgg(int channel, int slot, int loop) {
    const BgmOggEntry& entry = m_pOggEntries[slot];
    if (!m_OggPlayer.Play(channel, &entry, loop, entry.nVolume)) return false;
    m_vChannelState[static_cast<size_t>(channel)] = BGM_OGG_PLAYING;
    SoundTraceMusicStart(slot, entry.strFile);
    return true;
}

bool cBgm::PlayMidi(int channel, int slot, int loop) {
    const BgmMidiEntry& entry = m_pMidiEntries[slot];
    const int played = m_bOutsideMidi ? m_GgsPlayer.Play(channel, entry.strFile, loop, entry.nVolume)
                                      : m_MidiStreams.Play(channel, entry.strFile, loop, entry.nVolume);
    if (!played) return false;
    m_vChannelState[static_cast<size_t>(channel)] = BGM_MIDI_PLAYING;
    // The Ogg side is stopped only once the MIDI has started.
    m_OggPlayer.Stop();
    SoundTraceMusicStart(slot, entry.strFile);
    return true;
}

void cBgm::StopMidi(int pause) {
    if (m_bOutsideMidi) m_GgsPlayer.Stop(pause);
    else m_MidiStreams.StopAll(pause);
}

int cBgm::Play(int channel, int slot, int loop, int pause, int force) {
    std::lock_guard lock(m_mutex);
    if (!m_bEnabled) return 1;
    // Compares slots, not files: after Register has put another file into the current slot, force
    // is needed to hear it.
    if (slot == m_nCurrentSlot && !force) return 1;
    if (slot < 0 || slot >= static_cast<int>(m_vSlotKind.size()) || channel < 0 ||
        channel >= static_cast<int>(m_vChannelState.size())) {
        return 0;
    }
    // Taken before the attempt; the failure path below sets it back to -1.
    m_nCurrentSlot = slot;
    const int kind = m_vSlotKind[static_cast<size_t>(slot)];
    // An Ogg slot tries only Ogg, a MIDI slot only MIDI, and a slot of other kind Ogg first, then
    // MIDI.
    if (kind != BGM_KIND_MIDI && PlayOgg(channel, slot, loop)) {
        // A file of unknown kind may have left MIDI paused; a known Ogg slot stops it for good.
        StopMidi(kind == BGM_KIND_OTHER ? pause : 0);
        return 1;
    }
    if (kind != BGM_KIND_OGG && PlayMidi(channel, slot, loop)) return 1;
    // Neither player took the file: the previous music is silenced too, so a failed request ends
    // in silence and not in the old song.
    m_vChannelState[static_cast<size_t>(channel)] = BGM_SILENT;
    m_nCurrentSlot = -1;
    m_OggPlayer.Stop();
    StopMidi(0);
    SoundTraceMusicStop();
    return 0;
}

void cBgm::Stop() {
    std::lock_guard lock(m_mutex);
    if (!m_bEnabled) return;
    StopMidi(0);
    m_OggPlayer.Stop();
    // Without this, the same screen music asked for again after a silent screen would not play.
    m_nCurrentSlot = -1;
    SoundTraceMusicStop();
}

void cBgm::Release() {
    std::lock_guard lock(m_mutex);
    if (!m_bEnabled) return;
    // Read before the slot is cleared below, so that the trace hears of a stop only if a music was
    // current.
    const bool playing = m_nCurrentSlot != -1;
    m_OggPlayer.Release();
    if (m_bOutsideMidi) m_GgsPlayer.Close();
    else m_MidiStreams.Clear();
    m_bEnabled = 0;
    m_nCurrentSlot = -1;
    if (playing) SoundTraceMusicStop();
}

int cBgm::IsEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_bEnabled;
}

int cBgm::CurrentSlot() const {
    std::lock_guard lock(m_mutex);
    return m_nCurrentSlot;
}

int cBgm::SlotKind(int slot) const {
    std::lock_guard lock(m_mutex);
    return slot >= 0 && slot < static_cast<int>(m_vSlotKind.size()) ? m_vSlotKind[static_cast<size_t>(slot)] : -1;
}

int cBgm::ChannelState(int channel) const {
    std::lock_guard lock(m_mutex);
    return channel >= 0 && channel < static_cast<int>(m_vChannelState.size())
               ? m_vChannelState[static_cast<size_t>(channel)]
               : -1;
}

int cBgm::OutsideMidi() const {
    std::lock_guard lock(m_mutex);
    return m_bOutsideMidi;
}

void RequestStageBgm(int number, int loop) {
    // Stored before the message goes out, so it is in place when the window thread handles it, and
    // it is kept even when there is no window.
    g_SaveData.m_nBgmOption = loop;
    // Before the main window exists (or after it is gone) there is nobody to play it.
    if (!g_hWnd) return;
    platform::SendWindowMessage(WM_USER_BGM, BGM_STAGE_SLOT, static_cast<platform::LPARAM>(number));
}
