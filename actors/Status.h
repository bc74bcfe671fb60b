// The status vocabulary that status conditions, the status operation and code texts share: reading
// and writing a character's position in the three coordinate kinds, and the status operation.
#pragma once
#include <cstdint>

class cChara;
class cCmdRecord;

// A character's centre in coordinate kind 0 (relative to ref), 1 (stage) or 2 (screen); Y at the
// foot when UsesFootY says so. 0 when the character (or, relative, the reference) is missing.
int GetCharaPosX(int32_t& out, cChara* chara, int coordKind, cChara* ref);
int GetCharaPosY(int32_t& out, cChara* chara, int coordKind, int yRef, cChara* ref);
// Moves the character there through a one-off warp; the warp's result.
int SetCharaPosX(int32_t value, cChara* chara, int coordKind);
int SetCharaPosY(int32_t value, cChara* chara, int coordKind, int yRef);
int UsesFootY(int yRef, int flying);

// The status-operation command (flow command and item command); flowVars is the running flow's
// A/B pair or null.
void DoStatusOperation(cChara* actor, const cCmdRecord& cmd, int32_t* flowVars);
void ReportStatusOpFailure(const cCmdRecord& cmd, int32_t* flowVars);
