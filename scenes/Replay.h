// Replays: the first controller's two input words recorded frame by frame as runs, with the play's
// seed, the answers of choice windows and whether the stage was cleared; the replay file (the stage,
// the record, the progress at the stage's start), its name, the automatic save, the open request and
// the dialogs' access to the two records.
//
// A play is a function of the stage, the progress snapshot, the seed, the two words of each play
// frame and the choice answers: playback feeds exactly these back, nothing else.
//
// The records are used on the game thread, by the modal loop's thread while the game thread waits,
// and by the window thread's dialogs while the game side is held; never by two at once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/Checked.h"
#include "records/DataRecord.h"

class cInputState;
class cSaveData;
class cStageData;

// The cleared flag is stored from this version on.
constexpr uint32_t REPLAY_CLEARED_VERSION = 931;
// The choice answers are read from files of this version on.
constexpr uint32_t REPLAY_CHOICES_VERSION = 974;
// The progress at the stage's start is read from files of this version on.
constexpr uint32_t REPLAY_PROGRESS_VERSION = 173;
// The automatic save wants more free space than this (the message speaks of 100 MB).
constexpr int64_t REPLAY_MIN_FREE_BYTES = 123289599;
// The playback order that repeats the same replay (m_nReplayOrder).
constexpr int REPLAY_ORDER_REPEAT = 2;
// Frames between two buzzers of a hot key that has nothing to save.
constexpr int REPLAY_HOTKEY_COOLDOWN = 60;

class cReplayData : public cDataRecord {
public:
    cReplayData();
    void RegisterFields(uint32_t version) override;
    // The body, then the lists in file order; a list whose count is 0 or less, or that the file's
    // version lacks, keeps what it held. 0 on a damaged record.
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    // Seed, cleared flag, lists and playback counters back to 0.
    void Clear();
    // The lists, the seed and the cleared flag; the playback counters stay.
    void Assign(const cReplayData& source);
    // Playback from the first frame and the first answer again.
    void Rewind();

    // Appends the state's direction and button words, each to its own runs.
    void RecordFrame(const cInputState& state);
    // 1 when either stream has no run left; otherwise writes the frame's two words into the state.
    int PlayFrame(cInputState& state);
    void AddChoice(int answer);
    // The next recorded answer, 0 once they are used up.
    int NextChoice();

    int32_t m_nSeed = 0;
    int32_t m_bCleared = 0;
    CheckedVector<int16_t> m_vKeys0;
    CheckedVector<int16_t> m_vKeys1;
    CheckedVector<int32_t> m_vRuns0;
    CheckedVector<int32_t> m_vRuns1;
    CheckedVector<int32_t> m_vChoices;
    int m_nPos0 = 0, m_nPos1 = 0;
    int m_nChoicePos = 0;
    int m_nRun0 = 0, m_nRun1 = 0;
};

// The play in progress (or the replay being played back) and the play before it; their progress
// snapshots are g_CurReplayProgress and g_PrevReplayProgress (sysdata/SaveData.h).
extern cReplayData g_CurReplay;
extern cReplayData g_PrevReplay;

// Both records cleared.
void ClearReplayRecords();

// The stage body (stage fields and lists of the play copy, palette and placements of the loaded
// stage), the record and the progress snapshot, through the safe writer; the file is then marked
// read-only. 0 when it could not be written: nothing is left behind.
int WriteReplayFile(cReplayData& replay, const std::string& path, cStageData& stage, cStageData& playCopy,
                    cSaveData& progress);
// Reads the whole file before anything changes: a refused file (unreadable, damaged, or a record
// whose runs cannot be played) leaves the record, both stages and the progress as they were. The
// record is read from empty, so nothing of an earlier replay survives in it. 1 when read.
int ReadReplayFile(cReplayData& replay, const std::string& path, cStageData& stage, cStageData& playCopy,
                   cSaveData& progress);
// Whether the file would be read, without changing anything.
bool ReplayFileReadable(const std::string& path);
// The box that tells of a replay file that cannot be read.
void ReportUnreadableReplay(const std::string& path);
// The data version of the replay file read last; the play scene's rules follow it in playback.
uint32_t ReplayFileVersion();

// "user_data\rcd7\" + local date and time + the stage's name (the stage file's base name, or the
// stage's own name in name mode 1, made safe as a file name) + the variation suffix + "_CLEAR_"
// for a cleared play + ".rcd7_1010", numbered " (n)" up to 999 while the name is taken, made
// absolute. An empty stage path gives an empty name. 1.
int MakeReplayFileName(std::string& out, const std::string& stagePath, int cleared);
// The name part of a replay file made safe: \ / : * ? " < > | and control characters become "_"
// (the trail byte of a double-byte character is left alone), and "." or ".." become underscores.
std::string SafeReplayNamePart(const std::string& name);

// Asks the window thread for the replay file dialog; 1 when a file was chosen and read.
int RequestOpenReplayFile();

// The dialogs' access to the stage path and the two records (stage path, replay names, cleared
// flags, writing and reading replays), the stage loader and the play's ranking name.
void InstallPlayDialogHooks();

// Tests: the free-space query of the automatic save (an empty function restores the real one).
void SetReplayFreeSpaceForTest(std::function<int64_t(const char* path)> query);

// One listed replay file of the replay list.
struct cReplayListEntry {
    std::string m_strPath;  // folder and name, as listed
    std::string m_strName;  // without the folder
    int m_nDate = 0;        // year * 10000 + month * 100 + day, local time
    int m_nTime = 0;        // hour * 10000 + minute * 100 + second
};
// The replay list that playback steps through.
extern CheckedVector<cReplayListEntry> g_vReplayList;
