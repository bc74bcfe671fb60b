// The sample's castle played through the real player from a story slot: the slot, the frames at
// which its words open (found by playing with PLAYER_SEED 12345 and these keys) and the keys that
// fell its lord.
#pragma once

#include "support/PlayerRun.h"

namespace testsupport {

// Story slot `slot` whose map cursor stands on the castle, which the best results (the meadow's)
// have opened: continued, the map starts the castle at once.
bool WriteTestCastleSlot(int slot);

// The lord's greeting opens; the lord falls to the last of the shots; the word of the crown it
// leaves opens as the hero reaches it.
constexpr long long CASTLE_GREETING = 176, CASTLE_LORD_FALLS = 620, CASTLE_CROWN_WORD = 853;

// "continue" on the title, then the first slot.
void ContinueToTheCastle(KeyScript& keys);
// Continued; the greeting closed, a step toward the lord (which also turns a hero facing away),
// forty shots, the walk to the crown and its word closed: the castle ends in its CLEAR.
void FellTheCastlesLord(KeyScript& keys);

}  // namespace testsupport
