// The sample game's sounds and music, made from code: a short 16-bit WAVE sound per system sound
// slot and per database sound under wave\, the title music as Ogg Vorbis and the world map's,
// menus' and stages' music as standard MIDI files under bgm\, every piece made to loop.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "res/SampleBitmaps.h"

namespace res {

// Database sound numbers (Sound.dat; sound k plays in sound slot k + 17; 0 is no sound).
enum SampleSound : int16_t {
    SAMPLE_SOUND_NONE, SAMPLE_SOUND_JUMP, SAMPLE_SOUND_SHOT, SAMPLE_SOUND_COIN, SAMPLE_SOUND_SUMMON,
    SAMPLE_SOUND_EXPLOSION, SAMPLE_SOUND_POWER_UP, SAMPLE_SOUND_KINDS
};

// Music numbers (Bgm.dat; 0 is no music).
enum SampleMusic : int32_t {
    SAMPLE_BGM_NONE, SAMPLE_BGM_TITLE, SAMPLE_BGM_WORLD_MAP, SAMPLE_BGM_MENU, SAMPLE_BGM_STAGE1, SAMPLE_BGM_STAGE2,
    SAMPLE_BGM_KINDS
};

// A database entry's name (Shift-JIS) and file (project path).
struct SampleNamedFile {
    std::string name;
    std::string file;
};

// The files of the 18 system sound slots, by slot.
std::vector<std::string> SampleSystemSoundFiles();
// Sound.dat and Bgm.dat entries by number, entry 0 (none) included with no file.
std::vector<SampleNamedFile> SampleDatabaseSounds();
std::vector<SampleNamedFile> SampleMusicList();
// The music number of each front-end screen: 0 title, 1 world map and save slots, 2 stage select,
// 3 stage-file list, 4 replay list, 5 options.
std::vector<int32_t> SampleScreenMusic();
// Every sound and music file.
std::vector<SampleFile> MakeSampleSounds();

}  // namespace res
