// The files of the player's progress: the 99 story slots (user_data\story\Story01.dat to
// Story99.dat), their list with the date of each save, and user_data\challenge\Challenge.dat.
// Everything runs on the game thread and works on g_SaveData and g_vSlotHeaders.
//
// A load reads the whole file into a scratch record first: a damaged, vanished or too new file
// leaves the progress exactly as it was and reports 0. A save goes through the safe writer: on
// failure (or while the program closes) the old file and the slot list stay as they were and the
// call reports 0. Callers decide what the player is told.
#pragma once
#include <string>

#include "base/Checked.h"
#include "sysdata/SaveData.h"

struct DDSURFACEDATA;

// The project path of story slot `slot` (0-based): slot 0 is user_data\story\Story01.dat.
void BuildSlotPath(std::string& out, int slot);

// Stamps the progress with the local time and writes it into the slot; on success the slot's
// entry of g_vSlotHeaders shows it. 0 for a slot outside 0-98 or a failed write.
int SaveStorySlot(int slot);
// Reads the slot into the progress and fixes its lives for story play. 0 when nothing was loaded.
int LoadStorySlot(int slot);

// Challenge.dat into the progress, lives fixed for challenge play; 0 leaves the progress alone.
int LoadChallenge();
// The progress into Challenge.dat; 0 when the write failed.
int SaveChallenge();

// Every entry: whether its slot file loads, and when it was saved. A damaged file lists as absent.
void ReadSlotList(CheckedVector<SlotHeader>& list);
void CopySlotHeader(SlotHeader& header, const cSaveData& progress);

// The slot list window: rows of slot numbers and save dates from slot `first` on, in the normal
// font, at (x, y), 320 dots wide.
void DrawSlotList(DDSURFACEDATA* dst, int x, int y, const CheckedVector<SlotHeader>& list, int first, int rows);
