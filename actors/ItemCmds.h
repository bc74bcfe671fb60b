// Item commands: the untimed command lists of items, run whole and in order on the character that
// takes the item (normally the hero). Most kinds run the flow-command bodies of kind + 15; kind 1
// changes the character's flows.
#pragma once
#include "records/LabelTables.h"

class cChara;
class cCmdRecord;
class cPlacedObject;

using ItemCmdFunc = int (*)(cChara* chara, cCmdRecord& cmd);

// Indexed by item kind: 0 go on, 1 stage clear requested.
extern ItemCmdFunc ItemCmdExecTable[ITEM_CMD_KIND_COUNT];

// The item commands of a taken item, run on the character: 0, 1 stage clear, 2 its HP fell to 0.
// The play's flow variables point at the item's own pair meanwhile and at what they pointed at
// before once it returns.
int RunItemCommands(cChara* chara, cPlacedObject* item);

// The change-flow command; while the first hero's flows are being stepped, a command not taken
// from its queue waits in the queue until they have finished. Always 0.
int ItemCmdChangeFlow(cChara* chara, const cCmdRecord& cmd, int fromQueue);
