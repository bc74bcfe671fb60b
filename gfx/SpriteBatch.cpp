#include "gfx/SpriteBatch.h"

#include <algorithm>
#include <unordered_map>

#include "base/Log.h"
#include "base/Timing.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

namespace {

// The open batches, innermost last. Each keeps, for the key lending of ordered batches, the first
// unpositioned item of every source and the first positioned item of every source position.
struct BatchState {
    DDSPRITEBATCH batch;
    struct PosKey {
        DDSURFACEDATA* sd;
        int x, y;
        bool operator==(const PosKey&) const = default;
    };
    struct PosHash {
        size_t operator()(const PosKey& k) const {
            return std::hash<const void*>()(k.sd) ^ (static_cast<size_t>(static_cast<uint32_t>(k.x)) * 0x9E3779B1u) ^
                   (static_cast<size_t>(static_cast<uint32_t>(k.y)) << 20);
        }
    };
    struct Lender {
        int nIndex;
        int nKey;
    };
    std::unordered_map<DDSURFACEDATA*, Lender> firstPlain;
    std::unordered_map<PosKey, Lender, PosHash> firstPositioned;
};

std::vector<BatchState>& Batches() {
    static std::vector<BatchState> batches;
    return batches;
}

// The queue of the last flushed batch, emptied: the next batch queues into it, so a frame's
// thousands of sprites do not grow a new queue every frame.
std::vector<DDBATCHITEM>& SpareItems() {
    static std::vector<DDBATCHITEM> spare;
    return spare;
}

BatchState* Current() {
    auto& b = Batches();
    return b.empty() ? nullptr : &b.back();
}

bool HasSurface(const DDSURFACEDATA* sd) { return sd && sd->lpDT && sd->lpDT->lpSurface; }

bool SameRun(const DDBATCHITEM& a, const DDBATCHITEM& b) {
    return a.lpSrc == b.lpSrc && a.lpDst == b.lpDst && a.nFlags == b.nFlags && a.dwDiffuse == b.dwDiffuse &&
           a.nColorOp == b.nColorOp && a.nAlphaOp == b.nAlphaOp;
}

// Sprites land all over the screen, and a back buffer can be larger than the processor's cache: the
// destination rows of the quad a few places ahead are fetched while this one draws. Only its first
// rows, at both ends: a large quad's later rows and the middle of its rows follow on their own.
constexpr size_t DEST_PREFETCH_AHEAD = 2;
constexpr int DEST_PREFETCH_ROWS = 16;

void PrefetchDestRows(IDirect3DSurface9* target, const DDBATCHITEM& it) {
    const D3DSURFACE_DESC& d = target->Desc();
    const int64_t x0 = std::max<int64_t>(it.dx, 0), x1 = std::min<int64_t>(int64_t(it.dx) + it.dw, d.Width);
    const int64_t y0 = std::max<int64_t>(it.dy, 0);
    const int64_t y1 = std::min<int64_t>({int64_t(it.dy) + it.dh, d.Height, y0 + DEST_PREFETCH_ROWS});
    if (x1 <= x0 || y1 <= y0) return;
    const int64_t bytes = D3DFormatBytes(d.Format);
    const uint8_t* row = target->Bits() + y0 * target->Pitch();
    for (int64_t y = y0; y < y1; ++y, row += target->Pitch()) {
        __builtin_prefetch(row + x0 * bytes, 1);
        __builtin_prefetch(row + x1 * bytes - 1, 1);
    }
}

// Draws items [first, last) that share source, destination, flags and blend state.
void DrawRun(const std::vector<DDBATCHITEM>& items, size_t first, size_t last) {
    const DDBATCHITEM& head = items[first];
    if (!DDBeginScene()) return;
    if (!DDSetRenderTarget(0, head.lpDst)) return;
    if (head.nFlags == 0 && head.lpSrc->lpDT && head.lpSrc->lpDT->bColorKey) {
        for (size_t i = first; i < last; ++i)
            DTClearBeforeKeyedCopy(head.lpDst, items[i].dx, items[i].dy, items[i].dw, items[i].dh);
    }
    IDirect3DSurface9* target = lpDevice->CurrentRenderTarget();
    for (size_t i = first; i < last; ++i) {
        if (target && i + DEST_PREFETCH_AHEAD < last) PrefetchDestRows(target, items[i + DEST_PREFETCH_AHEAD]);
        const DDBATCHITEM& it = items[i];
        DTDrawBltQuad(it.lpSrc, it.dx, it.dy, it.dw, it.dh, it.sx, it.sy, it.sw, it.sh, it.dwDiffuse, it.nColorOp,
                      it.nAlphaOp);
    }
    DDRestoreRenderTarget();
}

}  // namespace

int DDBeginScene() {
    if (!lpDTCon || !lpDevice) return 0;
    if (lpDTCon->bInScene) return 1;
    const HRESULT hr = lpDevice->BeginScene();
    if (Failed(hr)) {
        ReportLog("BeginScene Err %x", static_cast<unsigned>(hr));
        return 0;
    }
    lpDTCon->bInScene = 1;
    return 1;
}

void DDEndScene() {
    if (!lpDTCon || !lpDevice || !lpDTCon->bInScene) return;
    lpDevice->EndScene();
    lpDTCon->bInScene = 0;
}

int DDSetRenderTarget(int, DDSURFACEDATA* sd) {
    if (!lpDTCon || !lpDevice || !sd || !sd->lpDT || !sd->lpDT->bRenderTarget || !sd->lpDT->lpSurface) return 0;
    const HRESULT hr = lpDevice->SetRenderTarget(0, sd->lpDT->lpSurface);
    if (Failed(hr)) {
        ReportLog("SetRenderTarget Err %x (%s)", static_cast<unsigned>(hr), sd->szFile);
        return 0;
    }
    return 1;
}

void DDRestoreRenderTarget() {
    if (!lpDTCon || !lpDevice) return;
    DDSURFACEDATA* def = lpDTCon->lpDefaultRenderTarget;
    if (HasSurface(def)) lpDevice->SetRenderTarget(0, def->lpDT->lpSurface);
}

void DDSetDiffuse(uint32_t diffuse) {
    if (lpDTCon) lpDTCon->dwDiffuse = diffuse;
}
void DDSetColorOp(int op) {
    if (lpDTCon) lpDTCon->nColorOp = op;
}
void DDSetAlphaOp(int op) {
    if (lpDTCon) lpDTCon->nAlphaOp = op;
}
void DDResetDiffuse() { DDSetDiffuse(DD_DIFFUSE_RESET); }
void DDResetColorOp() { DDSetColorOp(DD_COLOROP_RESET); }
void DDResetAlphaOp() { DDSetAlphaOp(DD_ALPHAOP_RESET); }

void DDSetVirtualBackBuffer(int on) {
    DDGuard guard(DDMutex());
    if (!lpDTCon) return;
    if (lpDTCon->bVirtualBackBuffer && !on && HasSurface(&VirBackBuffer))
        DDFlushVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
    lpDTCon->bVirtualBackBuffer = on;
    // Between calls the device targets the buffer that is not being drawn into.
    lpDTCon->lpDefaultRenderTarget = on ? &BackBuffer : &VirBackBuffer;
    DDRestoreRenderTarget();
}

int DDRedirectBackBuffer(DDSURFACEDATA** sd) {
    if (!lpDTCon || !sd || !lpDTCon->bVirtualBackBuffer || *sd != &BackBuffer) return 0;
    *sd = &VirBackBuffer;
    return 1;
}

void DDFlushVirtualBackBuffer(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
    DDGuard guard(DDMutex());
    if (!lpDTCon || !src) return;
    lpDTCon->bFlushing = 1;
    DDSetAlphaOp(D3DTOP_DISABLE);
    DDBltFast(dst, 0, 0, src->nWidth, src->nHeight, src, 0, 0, 0);
    DDResetAlphaOp();
    lpDTCon->bFlushing = 0;
}

int DDPresent(int frameRate, int a, int b) {
    bool lostFullScreen = false;
    {
        DDGuard guard(DDMutex());
        if (!lpDTCon || !lpDevice) return 1;
        if (lpDTCon->bVirtualBackBuffer) DDFlushVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
    }
    if (!g_bDDVSync) {
        while (!PaceFrameD3D(static_cast<unsigned>(frameRate), a, b)) {
            // Only the thread's own end stops the wait: a game closing on an error runs its frames
            // until then, and unpaced they would spin by the thousand.
            if (platform::QuitRequested()) break;
            platform::Sleep(1);
        }
    }
    {
        DDGuard guard(DDMutex());
        if (!lpDTCon || !lpDevice) return 1;
        DDEndScene();
        const HRESULT hr = lpDevice->Present(nullptr, nullptr, nullptr, nullptr);
        if (hr != D3DERR_DEVICELOST) return 1;
        lostFullScreen = g_nDDWindowMode == 0;
    }
    // Minimised on the window thread, outside the display lock its restore path takes.
    if (lostFullScreen && !platform::IsWindowClosing()) {
        platform::CallOnWindowThread([] {
            platform::ShowMainWindow(platform::ShowMode::kMinimized);
            return platform::LRESULT{0};
        });
    }
    return 0;
}

void DDBeginSpriteBatch(int ordered) {
    DDGuard guard(DDMutex());
    if (!lpDTCon) return;
    auto& batches = Batches();
    // Logged once until the batches drop below the limit again, so a caller that never flushes
    // does not fill the log every frame.
    static bool s_bLogged = false;
    if (static_cast<int>(batches.size()) >= DD_MAX_SPRITE_BATCHES) {
        if (!s_bLogged) ReportLog("DDBeginSpriteBatch: %d batches are open already", DD_MAX_SPRITE_BATCHES);
        s_bLogged = true;
        return;
    }
    s_bLogged = false;
    batches.emplace_back();
    batches.back().batch.bOrdered = ordered;
    batches.back().batch.items = std::move(SpareItems());
    SpareItems().clear();
}

void DDPauseSpriteBatch() {
    if (BatchState* b = Current()) b->batch.bEnabled = 0;
}

void DDResumeSpriteBatch() {
    if (BatchState* b = Current()) b->batch.bEnabled = 1;
}

DDBATCHTEXTURE* DDFindBatchTexture(DDSURFACEDATA* sd, int hasPos, int x, int y) {
    DDGuard guard(DDMutex());
    BatchState* b = Current();
    if (!lpDTCon || !b || !b->batch.bEnabled || !b->batch.bOrdered || !sd) return nullptr;
    DDResolveAlias(&sd);
    auto& textures = b->batch.textures;
    for (DDBATCHTEXTURE& t : textures) {
        if (t.lpSD != sd) continue;
        if (t.bHasPos && hasPos && (t.x != x || t.y != y)) continue;
        return &t;
    }
    textures.push_back({sd, hasPos, x, y, static_cast<int>(textures.size() + 1) * DD_BATCH_ORDER_STEP});
    return &textures.back();
}

void DDAddBatchTexture(DDSURFACEDATA* sd) { DDFindBatchTexture(sd, 0, 0, 0); }
void DDAddBatchTextureAt(DDSURFACEDATA* sd, int x, int y) { DDFindBatchTexture(sd, 1, x, y); }

DDSPRITEBATCH* DDCurrentSpriteBatch() {
    BatchState* b = Current();
    return lpDTCon && b && b->batch.bEnabled ? &b->batch : nullptr;
}

void DDQueueBatchBlit(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw,
                      int sh, int flags) {
    BatchState* state = Current();
    if (!lpDTCon || !state) return;
    DDSPRITEBATCH& b = state->batch;
    DDBATCHITEM item{static_cast<int>(b.items.size()), 0, dst, src, dx, dy, dw, dh, sx, sy, sw, sh, flags,
                     lpDTCon->dwDiffuse, lpDTCon->nColorOp, lpDTCon->nAlphaOp, 0, 0};
    bool lent = false;
    if (b.bOrdered) {
        // The earliest item of the same source (positioned ones also at the same source position).
        const BatchState::Lender* best = nullptr;
        if (auto it = state->firstPlain.find(src); it != state->firstPlain.end()) best = &it->second;
        if (auto it = state->firstPositioned.find({src, sx, sy}); it != state->firstPositioned.end()) {
            if (!best || it->second.nIndex < best->nIndex) best = &it->second;
        }
        if (best) {
            item.nKey = best->nKey;
            // Lent keys come from an item of the same sort; the new item keeps that sort.
            item.bPositioned = b.items[best->nIndex].bPositioned;
            lent = true;
        }
    }
    if (!lent) {
        item.nKey = b.nCounter++;
        if (b.bOrdered) {
            for (const DDBATCHTEXTURE& t : b.textures) {
                if (t.lpSD != src) continue;
                if (t.bHasPos) {
                    if (t.x != sx || t.y != sy) continue;
                    item.bPositioned = 1;
                }
                item.nKey += t.nOrder;
            }
        }
    }
    if (b.bOrdered) {
        if (item.bPositioned) state->firstPositioned.try_emplace({src, sx, sy}, BatchState::Lender{item.nIndex, item.nKey});
        else state->firstPlain.try_emplace(src, BatchState::Lender{item.nIndex, item.nKey});
    }
    b.items.push_back(item);
}

void DDFlushSpriteBatch() {
    DDGuard guard(DDMutex());
    if (g_bClosing) return;
    auto& batches = Batches();
    if (!lpDTCon || batches.empty()) return;
    std::vector<DDBATCHITEM> items = std::move(batches.back().batch.items);
    const bool ordered = batches.back().batch.bOrdered != 0;
    batches.pop_back();
    if (ordered) {
        std::sort(items.begin(), items.end(), [](const DDBATCHITEM& a, const DDBATCHITEM& b) {
            return a.nKey != b.nKey ? a.nKey < b.nKey : a.nIndex < b.nIndex;
        });
    }
    // The batch is closed before drawing, so its blits draw on the device and not into it again.
    for (size_t first = 0; first < items.size();) {
        size_t last = first + 1;
        while (last < items.size() && SameRun(items[first], items[last])) ++last;
        DrawRun(items, first, last);
        first = last;
    }
    items.clear();
    if (items.capacity() > SpareItems().capacity()) SpareItems() = std::move(items);
}

int DDSpriteBatchCount() { return static_cast<int>(Batches().size()); }

void DDDropSpriteBatches() {
    Batches().clear();
    SpareItems() = {};
}
