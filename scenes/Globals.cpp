// The replay records and the ranking set, in construction order.
#include "scenes/Ranking.h"
#include "scenes/Replay.h"

cReplayData g_CurReplay;
cReplayData g_PrevReplay;
cRankSet g_RankSet;
