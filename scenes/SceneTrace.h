// PLAYER_SCENE_TRACE=FILE: one line "FRAME scene KIND PHASE" whenever the current scene kind or its
// phase has changed at the end of a frame step (PHASE -1 while the scene has not been entered).
// FRAME is the input poll count of the input script, as in the sound trace; together they let a
// scripted run be written and checked.
#pragma once
#include <string>

// Called by the frame step after the scene's update.
void SceneTraceStep(int kind, int phase);

// Tests: trace to this file from now on (empty: no trace), in place of the environment's.
void SetSceneTraceForTest(const std::string& path);
