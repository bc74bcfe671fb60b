// The system data and the user's settings records, in construction order.
#include "sysdata/FreeSettings.h"
#include "sysdata/OptionData.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SystemData.h"

cSystemData g_SystemData;
cFreeSettings g_FreeSettings;
cReplaySettings g_ReplaySettings;
cOptionData g_OptionData;
