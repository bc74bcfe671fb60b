// The Ogg Vorbis player of the music manager: the mixer's music with its Ogg decoder forced, one
// piece of music per channel, one channel current.
#pragma once
#include <string>
#include <vector>

struct BgmOggEntry {
    std::string strFile;
    int nVolume = 0;  // 0-100
};

class cOggPlayer {
public:
    // 1 when the mixer has its Ogg decoder; else the box "oggの初期化に失敗！" and 0.
    int Load();
    int SetChannels(int channels);
    // Volume below 100 is 0.01 x volume; 100 sets full volume (the mixer's music volume is one for
    // all music). 0 for a missing entry, an empty name or a file that is not Ogg Vorbis.
    int Play(int channel, const BgmOggEntry* entry, int loop, int volume);
    void Stop();
    int SetVolume(int channel, float volume);
    void Release();

    int CurrentChannel() const { return m_nCurrent; }

private:
    std::vector<void*> m_vMusic;  // per channel, the music loaded last (null none)
    int m_nCurrent = -1;
};
