/*
 * Plays Ogg Vorbis music through the shared backend, one loaded piece per channel and at most one
 * channel current. SetChannels must run first, since Play refuses every channel while the list is
 * empty. Stop halts the current piece but leaves it loaded; Play on the same channel or Release
 * frees it.
 */
#include "sound/OggPlayer.h"

#include "base/Log.h"
#include "sound/MusicBackend.h"

namespace {
constexpr int kFullVolume = 100;
}

int cOggPlayer::Load() {
    if (MusicBackend().HasOggDecoder()) return 1;
    ErrorBoxText("oggの初期化に失敗！");
    return 0;
}

int cOggPlayer::SetChannels(int channels) {
    Release();
    m_vMusic.assign(static_cast<size_t>(channels > 0 ? channels : 0), nullptr);
    return 1;
}

int cOggPlayer::Play(int channel, const BgmOggEntry* entry, int loop, int volume) {
    if (!entry || entry->strFile.empty() || channel < 0 || channel >= static_cast<int>(m_vMusic.size())) return 0;
    // Halting comes before the free below, because the current piece may be the one this channel
    // holds.
    Stop();
    cMusicBackend& backend = MusicBackend();
    void*& music = m_vMusic[static_cast<size_t>(channel)];
    backend.Free(music);
    music = backend.Load(entry->strFile, false);
    if (!music) {
        m_nCurrent = -1;
        return 0;
    }
    // A volume of 50 becomes gain 0.5; from 100 up the gain stays 1.0.
    SetVolume(channel, volume < kFullVolume ? 0.01f * static_cast<float>(volume) : 1.0f);
    if (!backend.Play(music, loop != 0)) {
        m_nCurrent = -1;
        return 0;
    }
    m_nCurrent = channel;
    return 1;
}

void cOggPlayer::Stop() {
    if (m_nCurrent < 0) return;
    MusicBackend().Halt(m_vMusic[static_cast<size_t>(m_nCurrent)]);
    m_nCurrent = -1;
}

int cOggPlayer::SetVolume(int, float volume) {
    MusicBackend().SetVolume(volume);
    return 1;
}

void cOggPlayer::Release() {
    Stop();
    for (void*& music : m_vMusic) {
        MusicBackend().Free(music);
        music = nullptr;
    }
    m_vMusic.clear();
}
