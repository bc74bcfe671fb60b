// The executors of the item-get, graphic, anime, effect, picture, screen, background, sound, music,
// code, arrange and loop commands, and the bodies that the item commands share with them. A body
// takes the acting character and the command record; its result is 0 but where noted.
#pragma once
#include "records/Arrange.h"

class cChara;
class cCmdRecord;
class cCmdRun;

// The item's commands run on the first hero; the result (0, 1 stage clear, 2 the hero's HP fell to
// 0) becomes the play's stage-end request and is returned.
int DoGetItem(cChara* owner, const cCmdRecord& cmd);
int DoChangeGraphic(cChara* owner, const cCmdRecord& cmd);
int DoRunAnime(cChara* owner, const cCmdRecord& cmd);
int DoBackground(cChara* owner, const cCmdRecord& cmd);
int DoPlaySe(cChara* owner, const cCmdRecord& cmd);
int DoPlayBgm(cChara* owner, const cCmdRecord& cmd);
// Appends a copy of the arrange command's five parameters to list.
int DoArrange(ArrangeList& list, const cCmdRecord& cmd);

int ExecGetItem(cChara* owner, cCmdRun* run);
int ExecChangeGraphic(cChara* owner, cCmdRun* run);
int ExecChangeAnimeSet(cChara* owner, cCmdRun* run);
int ExecRunAnime(cChara* owner, cCmdRun* run);
int ExecCharaEffect(cChara* owner, cCmdRun* run);
int ExecBackground(cChara* owner, cCmdRun* run);
int ExecPlaySe(cChara* owner, cCmdRun* run);
int ExecPlayBgm(cChara* owner, cCmdRun* run);
int ExecCode(cChara* owner, cCmdRun* run);
int ExecArrange(cChara* owner, cCmdRun* run);
int ExecLoop(cChara* owner, cCmdRun* run);

// The top-left of the w x h box of an effect command (position mode p1, X p2, Y p3, offsets p4 and
// p5, unit p9) in stage dots. A mode outside 0-6 leaves the box at (0, 0).
void EffectPosition(cChara* owner, const cCmdRecord& cmd, int w, int h, double* x, double* y);
