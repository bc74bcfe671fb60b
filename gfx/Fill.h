// Fills in palette or device colours, the Direct3D rectangle batch, rectangle frames, numbers from
// digit sheets, single-byte text from a character sheet, circles and points.
#pragma once
#include <cstdint>

#include "gfx/Surface.h"

// Bytes formatted by DDDrawAsciiTextF, terminator included.
constexpr int DD_ASCII_TEXT_BUFFER = 256;
// At most this many digits are drawn (the widest int).
constexpr int DD_NUMBER_MAX_DIGITS = 10;

void DDFillRect(DDSURFACEDATA* dst, int x, int y, int w, int h, uint32_t palNum);
void DDClear(DDSURFACEDATA* dst, uint32_t palNum);
void DDFillRectColor(DDSURFACEDATA* dst, int x, int y, int w, int h, uint32_t color);
void DDClearColor(DDSURFACEDATA* dst, uint32_t color);
void DDBeginRectBatch();
void DDFlushRectBatch();
void DDFrameRect(DDSURFACEDATA* dst, int x, int y, int w, int h, int thickness, uint32_t palNum);
void DDFrameRectOutset(DDSURFACEDATA* dst, int x, int y, int w, int h, int thickness, uint32_t palNum);
void DDBltFramed(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int thickness, uint32_t palNum);
void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet, int sheetX,
                  int sheetY, int flags, int number, int minDigits, int centre);
void DDDrawAsciiText(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                     const char* text);
void DDDrawAsciiTextF(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                      const char* format, ...) __attribute__((format(printf, 7, 8)));
void DDCircle(DDSURFACEDATA* dst, int cx, int cy, int radius, uint32_t palNum);
void DDPutPixel(DDSURFACEDATA* dst, int x, int y, uint32_t palNum);
bool DDIsFullScreenBackBuffer(const DDSURFACEDATA* sd);
// Whether the rectangle batch is collecting (tests).
bool DDRectBatchOn();
