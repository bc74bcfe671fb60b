// Fades of the whole screen, which keep their progress between calls (one call a frame until one
// reports the end), and the distorting blits of screen transitions, made of ordinary blits.
#pragma once
#include <cstdint>

#include "gfx/GfxTypes.h"
#include "gfx/Surface.h"

// 1 on the call that drew the final state (the fade then starts over), else 0.
uint8_t DDFadeOut(PALETTEENTRY* dst, int first, int last, int red, int green, int blue, double step,
                  const PALETTEENTRY* src, uint8_t finish);
uint8_t DDFadeIn(PALETTEENTRY* dst, int first, int last, int red, int green, int blue, double step,
                 const PALETTEENTRY* src, uint8_t finish);
// factor 256 is the source picture, 0 the colour. 0 when a surface cannot be locked.
int DDFade_UnPal(DDSURFACEDATA* dst, int factor, int red, int green, int blue, DDSURFACEDATA* src);

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int frequency, double amplitude, int phase,
               int band, DDSURFACEDATA* src, int sx, int sy, int flags, int columns);
void DDShutterBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int strip, int offset, DDSURFACEDATA* src,
                  int sx, int sy, int flags, int vertical);
void DDTurnBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* front, int fx, int fy,
               DDSURFACEDATA* back, int bx, int by, int srcWidth, int srcHeight, int flags, int step, int direction);
void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int offset, int flags);

// Tests: every fade back at its start.
void DDResetFadesForTest();
