// Millisecond timing helpers and the two frame pacers. Every comparison of clock readings is a
// signed difference, so the 49.7-day wrap of the millisecond counter is harmless.
#pragma once
#include <atomic>
#include <cstdint>

// Set by the display start while the Direct3D back-end is in use (a non-null Direct3D context).
extern std::atomic<bool> g_bDirect3DPacing;

// The project's times are tenths of a second: six frames at 60 frames a second.
constexpr int FRAMES_PER_TENTH = 6;

uint32_t StopwatchStart();
int StopwatchElapsed(int restart);
int MeasureFrameTime(int take);
int CountFps(int count);
int EveryNthCall(int mode, unsigned n);
bool LimitFrameRate(unsigned fps);
bool PaceFrameD3D(unsigned fps, int a, int b);

// Scripted runs (PLAYER_UNPACED) and tests: both pacers let every frame through at once. Nothing
// that advances the play depends on pacing, so the frames are the same.
void SetUnpaced(bool unpaced);

// Tests: back to the state at load.
void ResetTimingForTest();
