// The records' process-wide state, in construction order.
#include "records/DataRecord.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"

uint32_t nDataVersion = 0;
uint32_t nFileVersion = 0;
int bFileTooNew = 0;
int bStripCR = 0;

cDatabase g_Database;

AnimPatternTable AnimeTable;
AnimPatternTable EffectTable;
