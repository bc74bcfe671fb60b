// What the sound layer was asked to play, for tests and headless runs: with PLAYER_SOUND_TRACE
// naming a file, one line per sound effect ("FRAME se SLOT"), music start ("FRAME bgm SLOT FILE")
// and music stop ("FRAME bgm stop"). FRAME is the input poll count of the input script.
#pragma once
#include <string>

void SoundTraceEffect(int slot);
// "FRAME se-volume VOLUME": the sound effects' volume set for every buffer.
void SoundTraceEffectVolume(int volume);
void SoundTraceMusicStart(int slot, const std::string& file);
void SoundTraceMusicStop();

// Tests: trace to this file from now on (empty: no trace), in place of the environment's.
void SetSoundTraceForTest(const std::string& path);
