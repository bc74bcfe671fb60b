// Calls of the play into work that is still to come: the ranking loop
// and drawing. Each stands where the play makes it and does nothing (or reports "nothing
// happened") until its behaviour is built.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

struct cMessageArgs;

// The ranking display loop on thRanking (the play scene is its argument); 0 when it has ended.
unsigned RankingLoopThreadProc(void* play);

// The message window and its modal wait, for the game-wait and message commands: the index of the
// window with that message ID in the play's list (-1 none); closing it; opening a window from the
// arguments (in place of window replace when it is not -1), waiting when they stop the game. 1 when a
// choice was made, its value in chosen.
int FindMessageWindowById(int id);
void CloseMessageWindow(int index);
int ShowMessageWindow(const cMessageArgs& args, int replace, int32_t* chosen);
// The game stops for that many frames under a window without text.
void RunGameWait(int frames);
