// The records' process-wide state, in construction order.
#include "records/DataRecord.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "records/StageData.h"
#include "records/WorldMapData.h"

uint32_t nDataVersion = 0;
uint32_t nFileVersion = 0;
int bFileTooNew = 0;
int bStripCR = 0;

// Objects in one source file are constructed from top to bottom and destroyed in reverse, so
// moving a line changes which globals exist before it.
cPalette g_CommonPalette;
cDatabase g_Database;

AnimPatternTable AnimeTable;
AnimPatternTable EffectTable;

cStageData g_StageData;
cStageData g_StageSettings;
cCharaTemplate g_HeroTemplate;
cWorldMapData g_WorldMapData;
