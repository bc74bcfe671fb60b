/*
 * Creates, locks and releases the game's surfaces in both display modes: a non-null lpDTCon
 * selects Direct3D, otherwise SDL surfaces serve as the DirectDraw ones. BuildSurfaceTable
 * describes the fixed slots and LinkSurfacePairs ties variants to their base; DDReloadSurfaces
 * then releases and re-creates the slots it is given. Direct3D surfaces with their own texture are
 * entered in RestoreList, which device recovery walks, so code that releases or moves a descriptor
 * must keep that list in step. cSurfaceLock gives access to the pixels and holds DDMutex until its
 * Unlock.
 */
#include "gfx/Surface.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "base/Log.h"
#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"

namespace {

// A picture the game can do without still leaves something missing on screen (the title's menu):
// the user learns which file, once, however often the scenes load it again.
void TellMissingPictureOnce(const char* file) {
    static std::mutex mutex;
    static std::set<std::string> told;
    if (!file || !*file) return;  // a stage without that background
    std::lock_guard lock(mutex);
    if (!told.insert(file).second) return;
    TellOnStandardError(std::string(file) + " の読み込みに失敗！この画像なしで続けます");
}

// The fatal texture path: the start-up's message, then the player closes.
bool FailTextureFatally() {
    if (lpDTCon && !lpDTCon->strTextureFailText.empty()) ErrorBoxText(lpDTCon->strTextureFailText.c_str());
    RequestClose();
    return false;
}

// A new render target starts as the transparent colour, opaque.
void ClearNewRenderTarget(DDSURFACEDATA* sd) {
    if (!lpDevice || !sd->lpDT || !sd->lpDT->bRenderTarget || !sd->lpDT->lpSurface) return;
    if (Failed(lpDevice->SetRenderTarget(0, sd->lpDT->lpSurface))) return;
    lpDevice->Clear(0, nullptr, D3DCLEAR_TARGET, lpDTCon->dwTransmitOpaque, 1.0f, 0);
    DDSURFACEDATA* def = lpDTCon->lpDefaultRenderTarget;
    // Drawing must not stay on the new surface. If the default target has no surface yet, as can
    // happen during a restore, it does stay, and DDRestoreSurface binds the default at the end.
    if (def && def->lpDT && def->lpDT->lpSurface) lpDevice->SetRenderTarget(0, def->lpDT->lpSurface);
}

// A restore keeps the names, memory type, colour key, texture id, vertex buffer and system copy,
// and makes again only what the reset took. Otherwise a descriptor in use is released first and
// starts afresh.
bool CreateSurfaceD3D(DDSURFACEDATA* sd, int width, int height, int colorKey, int ddMemory, int d3dMemory,
                      int alias, int restoring) {
    if (!restoring && sd->lpDT && (sd->lpDT->lpTexture || sd->lpDT->lpVertexBuffer)) DDReleaseSurface(sd);
    DDAllocSurfaceRecord(sd);
    DTDATA* dt = sd->lpDT;
    if (!restoring) {
        CopyName(sd->szName, "OffScreen");
        CopyName(sd->szFile, "E");
        dt->nMemoryType = d3dMemory;
        dt->lpSurface = nullptr;
        dt->lpSystemSurface = nullptr;
        dt->lpTexture = nullptr;
        dt->bColorKey = colorKey == 1;
        if (!alias) {
            // DDReleaseSurface uses this id to find the RestoreList entries that share the
            // texture.
            dt->nTextureId = lpDTCon->nNextTextureId++;
            // The managed pool carries this buffer through a device reset, so a restore does not
            // remake it.
            if (Failed(lpDevice->CreateVertexBuffer(DT_QUAD_VERTICES * DT_VERTEX_SIZE, D3DUSAGE_WRITEONLY,
                                                    D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_MANAGED,
                                                    &dt->lpVertexBuffer, nullptr))) {
                ReportLog("CreateVertexBuffer Err");
                return false;
            }
        }
    }
    // An alias draws from its base's texture, so it gets sizes only and never enters RestoreList.
    if (alias) {
        sd->nWidth = sd->nTexWidth = width;
        sd->nHeight = sd->nTexHeight = height;
        sd->nDDMemory = ddMemory;
        return true;
    }
    // The texture can be larger than the picture: with both limits on, 300 by 200 becomes 512 by
    // 512, while nWidth and nHeight stay 300 and 200.
    int texWidth = width, texHeight = height;
    DDAdjustTextureSize(&texWidth, &texHeight);
    if (!DDCheckTextureSize(texWidth, texHeight))
        ReportLog("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");
    // From here both video types are one: DTMEMORYTYPE_VIDEO_NORT becomes a render target too.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    HRESULT hr;
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        dt->bRenderTarget = 1;
        hr = D3DXCreateTexture(lpDevice, texWidth, texHeight, 1, D3DUSAGE_RENDERTARGET, lpDTCon->TextureFormat,
                               D3DPOOL_DEFAULT, &dt->lpTexture);
        // Full video memory is no failure: the next block makes the texture in system memory, and
        // the changed type makes later resets leave it alone.
        if (hr == D3DERR_OUTOFVIDEOMEMORY) {
            ReportLog("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
            dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
        } else if (Failed(hr)) {
            return false;
        }
    }
    // A restore that had to leave video memory has no texture yet: it is made here too.
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && (!restoring || !dt->lpTexture)) {
        dt->bRenderTarget = 0;
        hr = D3DXCreateTexture(lpDevice, texWidth, texHeight, 1, D3DUSAGE_DYNAMIC, lpDTCon->TextureFormat,
                               D3DPOOL_SYSTEMMEM, &dt->lpTexture);
        if (Failed(hr)) {
            ReportLog("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(hr));
            // During a restore only this surface fails; the others are restored on.
            if (restoring) return false;
            return FailTextureFatally();
        }
    }
    if (!dt->lpTexture) return false;
    // A system-memory texture reaches a restore with its level still held; overwriting the pointer
    // would leak that reference.
    if (dt->lpSurface) {
        dt->lpSurface->Release();
        dt->lpSurface = nullptr;
    }
    hr = dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
    if (Failed(hr)) {
        ReportLog("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(hr));
        return false;
    }
    dt->lpSurface->GetDesc(&dt->desc);
    // A default-pool render target cannot be locked, so cSurfaceLock works through this copy. It
    // takes the texture's real size and format, which the device's copy calls need to match, and
    // it lives through a reset.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !restoring) {
        hr = lpDevice->CreateOffscreenPlainSurface(dt->desc.Width, dt->desc.Height, dt->desc.Format,
                                                   D3DPOOL_SYSTEMMEM, &dt->lpSystemSurface, nullptr);
        if (Failed(hr)) {
            ReportLog("CreateOffscreenPlainSurface Err hr = %x", static_cast<unsigned>(hr));
            return FailTextureFatally();
        }
    }
    sd->nWidth = width;
    sd->nHeight = height;
    sd->nTexWidth = static_cast<int>(dt->desc.Width);
    sd->nTexHeight = static_cast<int>(dt->desc.Height);
    sd->nDDMemory = ddMemory;
    ClearNewRenderTarget(sd);
    // Entered once only: a restore walks this list, so the descriptor is in it already.
    if (!restoring) RestoreList.push_back(sd);
    return true;
}

// Makes an SDL surface whatever memory was asked for; nDDMemory still records the request, which
// DDRestore reads to choose what to reload.
bool CreateSurfaceDD(DDSURFACEDATA* sd, int width, int height, int colorKey, int ddMemory) {
    if (!lpDD) return false;
    if (sd->lpDDS && sd->lpDDS->lpSurface) DDReleaseSurface(sd);
    DDAllocSurfaceRecord(sd);
    // Both memories are plain memory here, so the video-to-system fallback never has to run.
    SDL_Surface* s = lpDD->CreateSurface(width, height);
    if (!s) {
        ReportLog(ddMemory == DDMEMORY_VIDEO ? "CreateSurface Video -> System Err" : "CreateSurface System Err");
        return false;
    }
    sd->lpDDS->lpSurface = s;
    if (colorKey && SDL_SetColorKey(s, SDL_TRUE, g_dwDDColorKey) != 0) ReportLog("SetColorKey Err");
    SDL_FillRect(s, nullptr, PalNumToRGB(0));
    sd->nWidth = sd->nTexWidth = width;
    sd->nHeight = sd->nTexHeight = height;
    sd->nDDMemory = ddMemory;
    return true;
}

// Vector growth moves descriptors: the restore list must follow them.
void FollowMovedDescriptors(DDSURFACEDATA* oldBegin, size_t count, DDSURFACEDATA* newBegin) {
    if (oldBegin == newBegin || !oldBegin) return;
    for (auto& p : RestoreList) {
        // The old block may be freed, so its addresses are compared but never read: an entry for
        // old element 3 now points at new element 3.
        if (p >= oldBegin && p < oldBegin + count) p = newBegin + (p - oldBegin);
    }
}

}  // namespace

// dst needs room for DD_PATH_MAX bytes: longer names are cut one short of that to leave the
// terminator, and null counts as an empty name.
void CopyName(char* dst, const char* src) {
    if (!src) src = "";
    const size_t n = strnlen(src, DD_PATH_MAX - 1);
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

// Nothing is released here, so a descriptor holding a record must pass through DDReleaseSurface
// first. The alias link is lost too.
void InitSurfaceData(DDSURFACEDATA* sd) {
    if (sd) *sd = DDSURFACEDATA{};
}

void DDSURFACEINFO::Set(const char* file, int colorKey, int ddMemory, int d3dMemory, int alias, int palIndex,
                        int tolerate, int mirrorWidth, int mirrorHeight, int emptyWidth, int emptyHeight) {
    CopyName(szFile, file);
    nColorKey = colorKey;
    nDDMemory = ddMemory;
    nD3DMemory = d3dMemory;
    bAlias = alias;
    bPalIndex = palIndex;
    bTolerate = tolerate;
    nMirrorWidth = mirrorWidth;
    nMirrorHeight = mirrorHeight;
    nEmptyWidth = emptyWidth;
    nEmptyHeight = emptyHeight;
}

// An entry's position is its slot number. One with alias set must also be linked in
// LinkSurfacePairs, since in Direct3D it gets no texture of its own; one with tolerate set lets
// loading go on without its file.
void BuildSurfaceTable() {
    constexpr int V = DDMEMORY_VIDEO, S = DDMEMORY_SYSTEM;
    DDSURFACEINFO* t = SurfaceTable;
    //            file                     key mem d3d alias pal tol mirW mirH emptyW emptyH
    t[0].Set("bmp\\plt\\Palette.bmp", 0, S, 0, 0, 0, 0, 0, 0, 0, 0);
    t[1].Set("bmp\\Debug.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[2].Set("bmp\\Block.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[3].Set("bmp\\Block.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
    t[4].Set("bmp\\Character1.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[5].Set("bmp\\Character1.bmp", 1, V, 0, 1, 0, 0, CELL_DOTS, 0, 0, 0);
    char name[DD_PATH_MAX];
    // Each of these characters takes four slots: the picture, its mirrored variant, and both again
    // in system memory. Character 3 gets 8, 9, 26 and 27.
    for (int c = 2; c <= 8; ++c) {
        std::snprintf(name, sizeof name, "bmp\\Character%d.bmp", c);
        const int slot = 2 * c + 2;  // 6, 8 ... 18
        t[slot].Set(name, 1, V, 0, 0, 0, 1, 0, 0, 0, 0);
        t[slot + 1].Set(name, 1, V, 0, 1, 0, 1, CELL_DOTS, 0, 0, 0);
        const int sys = 2 * c + 20;  // 24, 26 ... 36
        t[sys].Set(name, 1, S, 0, 1, 0, 1, 0, 0, 0, 0);
        t[sys + 1].Set(name, 1, S, 0, 1, 0, 1, CELL_DOTS, 0, 0, 0);
    }
    t[20].Set("bmp\\Shot.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[21].Set("bmp\\Shot.bmp", 1, V, 0, 1, 0, 0, 16, 0, 0, 0);
    t[22].Set("bmp\\Character1.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
    t[23].Set("bmp\\Character1.bmp", 1, S, 0, 1, 0, 0, CELL_DOTS, 0, 0, 0);
    t[38].Set("bmp\\Shot.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
    t[39].Set("bmp\\Shot.bmp", 1, S, 0, 1, 0, 0, 16, 0, 0, 0);
    t[40].Set("bmp\\Item.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[41].Set("bmp\\Item.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
    t[42].Set("bmp\\Item_Mini.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[43].Set("bmp\\Mark.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[44].Set("bmp\\Mark.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
    t[45].Set("bmp\\Loading.bmp", 1, V, 0, 0, 0, 1, 0, 0, 0, 0);
    t[46].Set("bmp\\Window.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[47].Set("bmp\\StatusWindow.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[48].Set("bmp\\Title.bmp", 0, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[49].Set("bmp\\GameMode.bmp", 1, V, 0, 0, 0, 1, 0, 0, 0, 0);
    t[50].Set("bmp\\Accessory.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[51].Set("bmp\\Symbol.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[52].Set("bmp\\Word.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[53].Set("bmp\\WorldMapChip.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
    t[54].Set("bmp\\WorldEvent.bmp", 1, S, 0, 0, 0, 0, 0, 0, 0, 0);
    t[55].Set("bmp\\WorldBack.bmp", 0, S, 0, 0, 0, 1, 0, 0, 0, 0);
    static const char* const kBackgrounds[8] = {"背景その1.bmp", "背景その2.bmp", "背景その3.bmp", "背景その4.bmp",
                                                "背景その5.bmp", "背景その6.bmp", "背景その7.bmp", "背景その8.bmp"};
    for (int i = 0; i < 8; ++i) t[56 + i].Set(kBackgrounds[i], 1, V, 0, 0, 0, 1, 0, 0, 0, 0);
    // An entry named E has no picture: DDReloadSurfaces makes an empty surface in the last two
    // sizes.
    t[64].Set("E", 1, S, 0, 0, 0, 0, 0, 0, 256, 960);
    t[65].Set("E", 1, S, 0, 0, 0, 0, 0, 0, 256, 960);
    t[66].Set("E", 1, S, 0, 0, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    t[67].Set("E", 0, S, 0, 0, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    t[68].Set("E", 1, V, 0, 0, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    t[69].Set("E", 1, S, 0, 1, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    t[70].Set("E", 1, V, DTMEMORYTYPE_VIDEO_NORT, 0, 0, 0, 0, 0, 1024, 1024);
    t[71].Set("E", 1, S, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0, 1024, 1024);
}

// The links match the alias entries of BuildSurfaceTable one for one. DDReleaseSurface leaves
// lpAliasBase in place, so they outlast a reload.
void LinkSurfacePairs() {
    DDSURFACEDATA* s = SurfaceSlots;
    s[3].lpAliasBase = &s[2];
    for (int base = 4; base <= 20; base += 2) s[base + 1].lpAliasBase = &s[base];
    for (int i = 0; i < 9; ++i) {
        // 22/23 → 4, 24/25 → 6 ... 38/39 → 20
        s[22 + 2 * i].lpAliasBase = &s[4 + 2 * i];
        s[23 + 2 * i].lpAliasBase = &s[4 + 2 * i];
    }
    s[41].lpAliasBase = &s[40];
    s[44].lpAliasBase = &s[43];
    s[69].lpAliasBase = &s[68];
}

// Follows one link, so a base must not be an alias itself. In DirectDraw the descriptor stays,
// having its own surface.
void DDResolveAlias(DDSURFACEDATA** sd) {
    if (lpDTCon && sd && *sd && (*sd)->lpAliasBase) *sd = (*sd)->lpAliasBase;
}

// A mirrored variant has no pixels in Direct3D, so a negative extent has the base read backwards.
// Call this before DDResolveAlias, which swaps away the descriptor that holds the cell sizes.
void DDMapMirrorRect(const DDSURFACEDATA* sd, int* x, int* y, int* w, int* h) {
    if (!lpDTCon || !sd || !sd->lpAliasBase) return;
    auto map = [](int cell, int* pos, int* extent) {
        if (cell <= 0) return;
        // A whole cell is read from its far edge: with a cell of 32, position 32 and extent 32
        // become 64 and -32. A part is reflected within its cell: 40 and 8 become 40 + 32 - 2 * 8
        // = 56 and -8. A wider extent is left as it is.
        if (*extent == cell) {
            *pos += cell;
            *extent = -*extent;
        } else if (*extent < cell) {
            *pos = *pos + cell - 2 * (*pos % cell);
            *extent = -*extent;
        }
    };
    map(sd->nMirrorWidth, x, w);
    map(sd->nMirrorHeight, y, h);
}

// Makes the record of the current mode only. An existing one is kept, since a restore needs its
// memory type and colour key.
void DDAllocSurfaceRecord(DDSURFACEDATA* sd) {
    if (!sd) return;
    if (lpDTCon) {
        if (!sd->lpDT) sd->lpDT = new DTDATA();
    } else {
        if (!sd->lpDDS) sd->lpDDS = new DDDATA();
    }
}

bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int colorKey, int ddMemory, int d3dMemory,
                     int alias, int restoring) {
    // DDReleaseSurface locks again inside, so DDMutex must allow repeated locking by one thread.
    DDGuard guard(DDMutex());
    if (!sd) return false;
    if (lpDTCon) return lpDevice && CreateSurfaceD3D(sd, width, height, colorKey, ddMemory, d3dMemory, alias, restoring);
    // The last three arguments play no part in DirectDraw, where an alias entry gets its own
    // surface.
    return CreateSurfaceDD(sd, width, height, colorKey, ddMemory);
}

// A slot number indexes slots and table alike, so both need the same layout. The first failure an
// entry does not tolerate ends the run: earlier slots stay loaded, later ones are untouched.
bool DDReloadSurfaces(DDSURFACEDATA* slots, const int* slotNumbers, int count) {
    DDGuard guard(DDMutex());
    const DDSURFACEINFO* table = g_lpDDTable ? g_lpDDTable : SurfaceTable;
    const int slotCount = g_lpDDTable ? g_nDDSlotCount : DD_SLOT_COUNT;
    for (int i = 0; i < count; ++i) {
        const int n = slotNumbers[i];
        if (n < 0 || n >= slotCount) {
            DebugLog("DDReloadSurfaces slot %d", n);
            continue;
        }
        DDSURFACEDATA* sd = &slots[n];
        DDReleaseSurface(sd);
        const DDSURFACEINFO& e = table[n];
        if (std::strcmp(e.szFile, "E") == 0) {
            if (!DDCreateSurface(sd, e.nEmptyWidth, e.nEmptyHeight, e.nColorKey, e.nDDMemory, e.nD3DMemory, e.bAlias, 0) &&
                !e.bTolerate) {
                OutOfMemory();
                return false;
            }
            continue;
        }
        const int result = DDCreateSurfaceFromFile(sd, e.szFile, e.nColorKey, g_nDDBpp, e.nDDMemory, e.nD3DMemory,
                                                   e.bAlias, e.bPalIndex, e.nMirrorWidth, e.nMirrorHeight, 0);
        if (DDSurfaceErrorName(result)) continue;
        if (!e.bTolerate) {
            ErrorBox("%s の読み込みに失敗！", e.szFile);
            return false;
        }
        TellMissingPictureOnce(e.szFile);
    }
    return true;
}

// Names, sizes and the alias link stay, so the descriptor can be created again.
void DDReleaseSurface(DDSURFACEDATA* sd) {
    if (!sd) return;
    DDGuard guard(DDMutex());
    if (DTDATA* dt = sd->lpDT) {
        // The texture belongs to the base, so releasing an alias deletes just its record.
        if (!sd->lpAliasBase) {
            if (dt->lpTexture) dt->lpTexture->Release();
            if (dt->lpReserved) dt->lpReserved->Release();
            if (dt->lpVertexBuffer) dt->lpVertexBuffer->Release();
            if (dt->lpSystemSurface) dt->lpSystemSurface->Release();
            if (dt->lpSurface) dt->lpSurface->Release();
            // RestoreList must forget the descriptor before its record goes, or a device restore
            // would follow a stale pointer. Descriptors with the same texture id go too; id 0
            // matches no other.
            const int id = dt->nTextureId;
            std::erase_if(RestoreList, [&](DDSURFACEDATA* p) {
                return p == sd || (id != 0 && p->lpDT && p->lpDT->nTextureId == id);
            });
        }
        delete dt;
        sd->lpDT = nullptr;
    }
    if (DDDATA* dd = sd->lpDDS) {
        if (dd->lpSurface) {
            if (lpDD) lpDD->ReleaseSurface(dd->lpSurface);
            else SDL_FreeSurface(dd->lpSurface);
        }
        delete dd;
        sd->lpDDS = nullptr;
    }
}

void DDReleaseSD(void* sd) { DDReleaseSurface(static_cast<DDSURFACEDATA*>(sd)); }

void DDReleaseSurfaceVector(CheckedVector<DDSURFACEDATA>& surfaces) {
    for (auto& sd : surfaces) DDReleaseSurface(&sd);
}

void DDReleaseSurfaceList(CheckedList<DDSURFACEDATA>& surfaces) {
    for (auto& sd : surfaces) DDReleaseSurface(&sd);
}

namespace {
DDSURFACEINFO EmptyEntry(int width, int height, int colorKey, int ddMemory, int d3dMemory, int alias) {
    DDSURFACEINFO e{};
    e.Set("", colorKey, ddMemory, d3dMemory, alias, 0, 0, 0, 0, width, height);
    return e;
}
}  // namespace

// Surfaces and entries grow together, even when the creation then fails and false is returned.
bool DDCreateSurfaceInVector(CheckedVector<DDSURFACEDATA>& surfaces, CheckedVector<DDSURFACEINFO>& entries,
                             int width, int height, int colorKey, int ddMemory, int d3dMemory, int alias) {
    DDGuard guard(DDMutex());
    DDSURFACEDATA* oldBegin = surfaces.empty() ? nullptr : surfaces.data();
    const size_t oldCount = surfaces.size();
    surfaces.push_back(DDSURFACEDATA{});
    // The push may move every descriptor, leaving RestoreList with addresses in the freed block.
    FollowMovedDescriptors(oldBegin, oldCount, surfaces.data());
    entries.push_back(EmptyEntry(width, height, colorKey, ddMemory, d3dMemory, alias));
    return DDCreateSurface(&surfaces.back(), width, height, colorKey, ddMemory, d3dMemory, alias, 0);
}

bool DDCreateSurfaceInList(CheckedList<DDSURFACEDATA>& surfaces, CheckedList<DDSURFACEINFO>& entries, int width,
                           int height, int colorKey, int ddMemory, int d3dMemory, int alias) {
    DDGuard guard(DDMutex());
    // Unlike the vector form this needs no RestoreList fix-up, as long as the list keeps its
    // elements in place.
    surfaces.push_back(DDSURFACEDATA{});
    entries.push_back(EmptyEntry(width, height, colorKey, ddMemory, d3dMemory, alias));
    return DDCreateSurface(&surfaces.back(), width, height, colorKey, ddMemory, d3dMemory, alias, 0);
}

bool DDInsertSurfaceInList(CheckedList<DDSURFACEDATA>& surfaces, CheckedList<DDSURFACEINFO>& entries, int index,
                           int width, int height, int colorKey, int ddMemory, int d3dMemory, int alias) {
    DDGuard guard(DDMutex());
    // A negative index inserts at the front; one past the end appends, so 9 in a list of 3 gives
    // the fourth element.
    if (index < 0) index = 0;
    auto sit = surfaces.begin();
    auto eit = entries.begin();
    for (int i = 0; i < index && sit != surfaces.end(); ++i, ++sit) {
        if (eit != entries.end()) ++eit;
    }
    auto placed = surfaces.insert(sit, DDSURFACEDATA{});
    entries.insert(eit, EmptyEntry(width, height, colorKey, ddMemory, d3dMemory, alias));
    return DDCreateSurface(&*placed, width, height, colorKey, ddMemory, d3dMemory, alias, 0);
}

// Matches by address, not content, and drops the entry at the same position. Returns 1 when found,
// after which sd points at nothing, else 0.
int DDRemoveSurfaceFromList(CheckedList<DDSURFACEDATA>& surfaces, CheckedList<DDSURFACEINFO>& entries,
                            const DDSURFACEDATA* sd) {
    DDGuard guard(DDMutex());
    auto eit = entries.begin();
    for (auto sit = surfaces.begin(); sit != surfaces.end(); ++sit) {
        if (&*sit == sd) {
            DDReleaseSurface(&*sit);
            surfaces.erase(sit);
            if (eit != entries.end()) entries.erase(eit);
            return 1;
        }
        if (eit != entries.end()) ++eit;
    }
    return 0;
}

void DDAdjustTextureSize(int* width, int* height) {
    if (!lpDTCon || !width || !height) return;
    // Rounds up to a power of two: for 300, top climbs to 256 and 512 is returned. 256 comes back
    // unchanged, as do zero and negative sizes.
    auto pow2 = [](int v) {
        if (v <= 0 || (v & (v - 1)) == 0) return v;
        int top = 1;
        while (top <= v / 2) top <<= 1;
        return top * 2;
    };
    if (lpDTCon->bTexturePow2) {
        *width = pow2(*width);
        *height = pow2(*height);
    }
    if (lpDTCon->bTextureSquareOnly) *width = *height = std::max(*width, *height);
}

int DDCheckTextureSize(int width, int height) {
    if (!lpDTCon) return 1;
    int ok = 1;
    if (width > static_cast<int>(lpDTCon->Caps.MaxTextureWidth)) {
        ReportLog("このビデオカードでは横幅%dを超える画像はサポートされていません！",
                  static_cast<int>(lpDTCon->Caps.MaxTextureWidth));
        ok = 0;
    }
    if (height > static_cast<int>(lpDTCon->Caps.MaxTextureHeight)) {
        ReportLog("このビデオカードでは縦幅%dを超える画像はサポートされていません！",
                  static_cast<int>(lpDTCon->Caps.MaxTextureHeight));
        ok = 0;
    }
    return ok;
}

// True means the result is none of the three errors, so DDReloadSurfaces goes on to the next slot;
// an error is logged by name.
bool DDSurfaceErrorName(int result) {
    switch (result) {
    case CREATESURFACE_ERR: DebugLog("CREATESURFACE_ERR"); return false;
    case LOADIMAGE_ERR: DebugLog("LOADIMAGE_ERR"); return false;
    case SETCOLORKEY_ERR: DebugLog("SETCOLORKEY_ERR"); return false;
    default: return true;
    }
}

// In Direct3D this returns true with desc and bits untouched, so callers must test the pointer. A
// depth other than 8, 16, 24 or 32 also leaves bits alone, though the surface is then locked and
// needs DDUnlock.
bool DDLock(DDSURFACEDATA* sd, DDSURFACEDESC2* desc, void** bits, int depth) {
    if (lpDTCon) {
        DebugLog("D3DではDDLockは未対応");
        return true;
    }
    if (!sd || !sd->lpDDS || !sd->lpDDS->lpSurface) return false;
    SDL_Surface* s = sd->lpDDS->lpSurface;
    if (SDL_LockSurface(s) != 0) return false;
    if (desc) *desc = {s->w, s->h, s->pitch, s->pixels};
    if (bits && (depth == 8 || depth == 16 || depth == 24 || depth == 32)) *bits = s->pixels;
    return true;
}

void DDUnlock(DDSURFACEDATA* sd) {
    if (lpDTCon || !sd || !sd->lpDDS || !sd->lpDDS->lpSurface) return;
    SDL_UnlockSurface(sd->lpDDS->lpSurface);
}

// On success DDMutex stays locked until Unlock, which must run on the same thread. A failed lock
// gives the mutex back and leaves m_lpSD unset, so Unlock knows nothing is held.
cSurfaceLock::cSurfaceLock(DDSURFACEDATA* sd, int depth) {
    if (!sd) return;
    DDMutex().lock();
    m_nBpp = depth;
    m_nBytesPerPixel = depth / 8;
    if (lpDTCon) {
        DDResolveAlias(&sd);
        if (lpDTCon->bVirtualBackBuffer && sd == &BackBuffer) sd = &VirBackBuffer;
        DTDATA* dt = sd->lpDT;
        if (!dt || !dt->lpSurface || !lpDevice) {
            DDMutex().unlock();
            return;
        }
        m_nBytesPerPixel = D3DFormatBytes(dt->desc.Format);
        D3DLOCKED_RECT lock{};
        // The back buffer and textures in system memory are locked directly; other render targets
        // go through the system copy.
        if (sd == &BackBuffer || !dt->bRenderTarget) {
            if (Failed(dt->lpSurface->LockRect(&lock, nullptr, 0))) {
                DebugErrorBox("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
                DDMutex().unlock();
                return;
            }
        } else {
            if (!dt->lpSystemSurface) {
                DDMutex().unlock();
                return;
            }
            // Fetched first because Unlock writes the whole surface back, including pixels the
            // caller never touched.
            if (Failed(lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface)))
                DebugLog("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
            if (Failed(dt->lpSystemSurface->LockRect(&lock, nullptr, 0))) {
                DebugLog("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
                DDMutex().unlock();
                return;
            }
            m_bSystemCopy = true;
        }
        m_lpBits = lock.pBits;
        // The pitch counts pixels, not bytes: 2560 bytes at 4 each give 640. A format with 0 bytes
        // gives 0 rather than a division by zero.
        m_nPitch = m_nBytesPerPixel ? lock.Pitch / m_nBytesPerPixel : 0;
        m_lpSD = sd;
        return;
    }
    DDSURFACEDESC2 desc{};
    void* bits = nullptr;
    if (!DDLock(sd, &desc, &bits, depth) || !bits) {
        // A depth such as 15 locks the surface but yields no bits, so that lock is undone here.
        if (bits == nullptr && sd->lpDDS && sd->lpDDS->lpSurface) DDUnlock(sd);
        DDMutex().unlock();
        return;
    }
    m_nBytesPerPixel = sd->lpDDS->lpSurface->format->BytesPerPixel;
    m_lpBits = bits;
    m_nPitch = desc.lPitch / m_nBytesPerPixel;
    m_lpSD = sd;
}

// A second call finds m_lpSD null and returns 0, so the mutex is not unlocked twice.
int cSurfaceLock::Unlock() {
    if (!m_lpSD) return 0;
    DDSURFACEDATA* sd = m_lpSD;
    if (lpDTCon && sd->lpDT) {
        DTDATA* dt = sd->lpDT;
        if (!m_bSystemCopy) {
            if (Failed(dt->lpSurface->UnlockRect())) {
                if (sd == &BackBuffer) DebugLog("Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
                else DebugLog("D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
            }
        } else {
            // The copy must be unlocked before UpdateSurface can read it. The whole surface goes
            // back to the render target even if the caller only read.
            if (Failed(dt->lpSystemSurface->UnlockRect()))
                DebugLog("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
            if (Failed(lpDevice->UpdateSurface(dt->lpSystemSurface, nullptr, dt->lpSurface, nullptr)))
                DebugErrorBox("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, NULL)");
        }
    } else {
        DDUnlock(sd);
    }
    m_lpSD = nullptr;
    m_lpBits = nullptr;
    m_bSystemCopy = false;
    DDMutex().unlock();
    return 1;
}
