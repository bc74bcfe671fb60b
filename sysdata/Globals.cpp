// The system data, the player's progress and the user's settings records, in construction order.
#include "sysdata/FreeSettings.h"
#include "sysdata/OptionData.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

cSystemData g_SystemData;
cSaveData g_SaveData;
cSaveData g_CurReplayProgress;
cSaveData g_PrevReplayProgress;
cFreeSettings g_FreeSettings;
cReplaySettings g_ReplaySettings;
cOptionData g_OptionData;
CheckedVector<SlotHeader> g_vSlotHeaders(STORY_SLOT_COUNT);
