// The command kinds of the item-command family: row k is item kind k's text and its number of
// integer parameters. Rows 2 and up repeat flow kinds 17 and up.
#pragma once
#include "records/LabelTables.h"

extern const LabelNum ItemCmdKindTable[ITEM_CMD_KIND_COUNT];
