// The executors of the item-get, graphic, anime, effect, picture, screen, background, sound, music,
// code, arrange and loop commands, and the bodies that the item commands share with them. A body
// takes the acting character and the command record; its result is 0 but where noted.
#pragma once
#include <cstdint>

#include "records/Arrange.h"
#include "scenes/EffectInst.h"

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
// The effect command: p0 0 removes every effect instance; else the instance is made and, with the
// stop switch p8, the game waits while it plays.
int DoEffect(cChara* owner, const cCmdRecord& cmd);
// The picture command: p0 0 erases every picture (or with p16 the one of ID p17); else the picture
// is shown and, with the stop switch p14, the game waits until the key or its time, and it goes.
int DoPicture(cChara* owner, const cCmdRecord& cmd);

int ExecGetItem(cChara* owner, cCmdRun* run);
int ExecChangeGraphic(cChara* owner, cCmdRun* run);
int ExecChangeAnimeSet(cChara* owner, cCmdRun* run);
int ExecRunAnime(cChara* owner, cCmdRun* run);
int ExecEffect(cChara* owner, cCmdRun* run);
int ExecCharaEffect(cChara* owner, cCmdRun* run);
int ExecScreenEffect(cChara* owner, cCmdRun* run);
int ExecScreenColor(cChara* owner, cCmdRun* run);
int ExecBackground(cChara* owner, cCmdRun* run);
int ExecPlaySe(cChara* owner, cCmdRun* run);
int ExecPlayBgm(cChara* owner, cCmdRun* run);
int ExecCode(cChara* owner, cCmdRun* run);
int ExecArrange(cChara* owner, cCmdRun* run);
int ExecLoop(cChara* owner, cCmdRun* run);

// The top-left of the w x h box of an effect command (position mode p1, X p2, Y p3, offsets p4 and
// p5, unit p9) in stage dots. A mode outside 0-6 leaves the box at (0, 0).
void EffectPosition(cChara* owner, const cCmdRecord& cmd, int w, int h, double* x, double* y);
// The drawn size of an effect command's effect at its scale (p7 %), and the frames the game waits
// while it plays with the stop switch: the sum of its frame times.
void EffectSize(const cCmdRecord& cmd, int* w, int* h);
int EffectWaitFrames(const cCmdRecord& cmd);

// What the picture command gives its instance: the instance as the command describes it (sized
// later from its surface), and whether it refers to a character (the owner for position mode 1,
// the first hero for 2), whose centre the instance then starts at.
struct cPictureArgs {
    cPictureInst m_Picture;
    int32_t m_bHasRef = 0;
};

// Frames a picture shows: 1 with the no-time switch, else p13 tenths of a second.
int PictureDisplayTime(const cCmdRecord& cmd);
cChara* PictureRefChara(cChara* owner, const cCmdRecord& cmd);
// For a picture surface of width x height.
cPictureArgs PictureArgs(cChara* owner, const cCmdRecord& cmd, int width, int height);
