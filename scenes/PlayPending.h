// Calls of the play into work that is still to come: stage images, progress helpers, replays,
// rankings and drawing. Each stands where the play makes it and does nothing (or reports
// "nothing happened") until its behaviour is built.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

class cInputState;

// Progress helpers.
void RestoreProgress(int bRetry);
void ResetFlaggedValues(int bOnClear);
void StoreCarriedState();
void SaveStorySlot(int slot);
void RecordStageResult();
void NextRun();
void SetStageName(const std::string& path);
void ClearPlayTotals();
void SnapshotProgress();

// Replays: 1 when the recording has ended.
int ReplayPlayFrame(cInputState& pad);
void ReplayRecordFrame(const cInputState& pad);
void ClearReplayRecords();
void MarkReplayCleared();
int ReplayListEmpty();

// Rankings: the position of value in list i of the loaded ranking set, -1 when it does not enter.
int FindRankPos(int list, int value);
void DrawRankingScreen(int x, int y, const CheckedVector<int>& positions);
