// Blits: a rectangle of one surface copied to another, optionally through the transparent colour,
// scaled or mirrored (a negative source width or height reads leftwards or upwards). Direct3D
// draws a textured quad into a render target (or queues it in a sprite batch), or copies pixels on
// locked surfaces; DirectDraw copies between SDL surfaces after clipping.
#pragma once
#include <cstdint>

#include "gfx/Surface.h"

// Blit flags: the source's transparent colour applies.
constexpr int DDBLT_FLAG_KEY = 1;

void DDBlt(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
           int flags);
void DDBltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags);
// blend: {diffuse colour (ARGB), colour operation}, for this one blit (Direct3D only).
void DDBltEx(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
             int flags, const int* blend);
void DDBltFastEx(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags,
                 const int* blend);
// 1 when something remains to draw; adjusts both rectangles.
int DDClipBlt(DDSURFACEDATA* dst, int* dx, int* dy, int* dw, int* dh, DDSURFACEDATA* src, int* sx, int* sy, int* sw,
              int* sh);

// The software device's quad: a rectangle whose corners lie on pixel edges, drawn on the current
// render target through texture stage 0 (its colour and alpha operations and arguments, the texture
// factor) and the source-alpha blend, with point sampling. The texture (may be null when no
// argument reads it) is read from texel (sx, sy) over (sw, sh); a negative size reads backwards.
// Texel coordinates wrap at the texture size.
void DTDrawRect(IDirect3DDevice9* device, IDirect3DTexture9* texture, int dx, int dy, int dw, int dh, int sx, int sy,
                int sw, int sh, uint32_t diffuse);

// Draws one quad of a blit or batch item with the given blend parameters on the device's current
// target (texture stage 0 set as blits set it). The caller has begun the scene and set the target.
void DTDrawBltQuad(DDSURFACEDATA* src, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                   uint32_t diffuse, int colorOp, int alphaOp);
// The clear before a flags-0 blit of a keyed source (the current target must be dst).
void DTClearBeforeKeyedCopy(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh);
