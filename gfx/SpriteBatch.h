// Direct3D frame state: the open scene, render targets, the blend parameters callers set around a
// blit, the virtual back buffer that screen transitions draw into, the present at the end of a
// frame, and nested sprite batches that sort and merge queued blits. Everything here does nothing
// in DirectDraw mode.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Surface.h"

// At most this many batches are open at once; one more is dropped.
constexpr int DD_MAX_SPRITE_BATCHES = 100;
// Declared textures of an ordered batch take orders of (n + 1) times this.
constexpr int DD_BATCH_ORDER_STEP = 100000;

constexpr uint32_t DD_DIFFUSE_RESET = 0xFFFFFFFFu;
constexpr int DD_COLOROP_RESET = 4;  // D3DTOP_MODULATE
constexpr int DD_ALPHAOP_RESET = 2;  // D3DTOP_SELECTARG1

struct DDBATCHITEM {
    int nIndex;
    int nKey;
    DDSURFACEDATA* lpDst;
    DDSURFACEDATA* lpSrc;
    int dx, dy, dw, dh;
    int sx, sy, sw, sh;
    int nFlags;
    uint32_t dwDiffuse;
    int nColorOp;
    int nAlphaOp;
    int nReserved;
    int bPositioned;
};

struct DDBATCHTEXTURE {
    DDSURFACEDATA* lpSD;
    int bHasPos;
    int x, y;
    int nOrder;
};

struct DDSPRITEBATCH {
    int bEnabled = 1;
    std::vector<DDBATCHITEM> items;
    int nCounter = 0;
    int bOrdered = 0;
    std::vector<DDBATCHTEXTURE> textures;
};

int DDBeginScene();
void DDEndScene();
int DDSetRenderTarget(int index, DDSURFACEDATA* sd);
// Makes the default render target current again (after every drawing call).
void DDRestoreRenderTarget();

void DDSetDiffuse(uint32_t diffuse);
void DDSetColorOp(int op);
void DDSetAlphaOp(int op);
void DDResetDiffuse();
void DDResetColorOp();
void DDResetAlphaOp();

void DDSetVirtualBackBuffer(int on);
int DDRedirectBackBuffer(DDSURFACEDATA** sd);
void DDFlushVirtualBackBuffer(DDSURFACEDATA* dst, DDSURFACEDATA* src);
// 0 when the device is lost, else 1.
int DDPresent(int frameRate, int a, int b);

void DDBeginSpriteBatch(int ordered);
void DDPauseSpriteBatch();
void DDResumeSpriteBatch();
void DDAddBatchTexture(DDSURFACEDATA* sd);
void DDAddBatchTextureAt(DDSURFACEDATA* sd, int x, int y);
DDBATCHTEXTURE* DDFindBatchTexture(DDSURFACEDATA* sd, int hasPos, int x, int y);
void DDFlushSpriteBatch();
// The current batch when one is open and enabled, else null (blits queue there).
DDSPRITEBATCH* DDCurrentSpriteBatch();
// Queues a clipped blit with the current blend parameters into the current batch.
void DDQueueBatchBlit(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw,
                      int sh, int flags);
// Open batches (tests, and the closing of a display).
int DDSpriteBatchCount();
void DDDropSpriteBatches();
