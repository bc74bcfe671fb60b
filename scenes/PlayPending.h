// Calls of the play into work that is still to come: drawing and the modal wait of the message
// window. Each stands where the play makes it and does nothing (or reports "nothing happened")
// until its behaviour is built.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

struct cChoiceItem;
using ChoiceListPtr = CheckedVector<cChoiceItem>*;

// The modal loop of a message, a game wait, a picture or an effect (mode 0-3), run on the pause
// thread while the game waits: it ends on the progress key (waitKey) or after frames frames, with
// the choice made from choices (null: none). 1 when a choice was made, its value in chosen. Until
// the modal loops are built it ends at once without a choice.
int RunMessageModal(int mode, int waitKey, int frames, int noDelay, ChoiceListPtr choices, int32_t* chosen);
