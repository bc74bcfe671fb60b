/*
 * Brings the display back after its device or surfaces are lost, and shows message boxes over a
 * full-screen game. In Direct3D, DDRestoreSurface tests the device, gives back what would block a
 * reset, resets, and then re-creates the surfaces in RestoreList and after them the fonts. In
 * DirectDraw, DDRestore and DDRestoreDescriptor reload the pictures of descriptors marked bLost.
 * The recovery functions hold DDMutex while they work; the pointer count is atomic and changes
 * without it.
 */
#include "gfx/Restore.h"

#include <atomic>
#include <vector>

#include "base/Log.h"
#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"
#include "platform/MessageBox.h"
#include "platform/Presenter.h"
#include "platform/Window.h"

namespace {

// The pointer's show count: the pointer shows while it is not negative.
std::atomic<int> g_nCursorCount{0};

// Clearing the pointer lets a later recovery attempt pass over what an earlier one already
// released.
void ReleaseObject(IDirect3DTexture9*& p) {
    if (p) p->Release();
    p = nullptr;
}
void ReleaseObject(IDirect3DSurface9*& p) {
    if (p) p->Release();
    p = nullptr;
}

// What a reset needs given back: the device's own textures and the back buffer. Safe to run twice.
void ReleaseDeviceObjects() {
    const std::vector<DDSURFACEDATA*> snapshot = RestoreList;
    for (DDSURFACEDATA* sd : snapshot) {
        // System-memory textures live through a device reset, so they keep their pointers and
        // pixels.
        if (!sd || !sd->lpDT || sd->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM) continue;
        ReleaseObject(sd->lpDT->lpSurface);
        ReleaseObject(sd->lpDT->lpTexture);
    }
    for (cFont* font : FontList) {
        HRESULT hr = font->m_lpD3DXFont ? font->m_lpD3DXFont->OnLostDevice() : D3D_OK;
        if (Failed(hr)) DebugLog("lpFont->OnLostDevice hr = %d", static_cast<int>(hr));
        hr = font->m_lpSprite ? font->m_lpSprite->OnLostDevice() : D3D_OK;
        if (Failed(hr)) DebugLog("lpFont->OnLostDevice hr = %d", static_cast<int>(hr));
    }
    if (BackBuffer.lpDT) ReleaseObject(BackBuffer.lpDT->lpSurface);
}

// Both names stand for a surface without a picture file, which can be made again but not reloaded.
bool IsEmptyFile(const char* file) { return file[0] == '\0' || (file[0] == 'E' && file[1] == '\0'); }

// Digit sheets are drawn, not loaded: a lost one is drawn again with its font.
void RestoreDigitSheets() {
    for (int i = 0; i < FONT_COUNT; ++i) {
        DDSURFACEDATA* sheet = &DigitSheets[i];
        // A sheet with neither record has nothing to be drawn on.
        if (!sheet->bLost || (!sheet->lpDT && !sheet->lpDDS)) continue;
        DrawDigitSheet(sheet, &Fonts[i]);
        sheet->bLost = 0;
    }
}

void RestoreFonts() {
    // A copy is walked, so a Restore that changed FontList could not upset the loop.
    const std::vector<cFont*> snapshot(FontList.begin(), FontList.end());
    for (cFont* font : snapshot) font->Restore();
    RestoreDigitSheets();
}

}  // namespace

int DDCursorCountForTest() { return g_nCursorCount; }

int DDShowCursor(int show) {
    // The new value comes from the atomic step itself, so two threads never act on the same count.
    // From -1, one show gives 0 and the pointer appears.
    const int count = g_nCursorCount += show ? 1 : -1;
    platform::PresenterShowPointer(count >= 0);
    return count;
}

void DDResetCursor(int shown) {
    g_nCursorCount = shown ? 0 : -1;
    platform::PresenterShowPointer(shown != 0);
}

int DDRestoreSurface() {
    DDGuard guard(DDMutex());
    DebugLog("Restore In");
    if (!lpDTCon) {
        DebugLog("DDではDDRestoreSurfaceは未対応");
        return 1;
    }
    if (!lpDevice) return 0;
    // A re-activation asks even when nothing was lost: a working device is left alone.
    const HRESULT level = lpDevice->TestCooperativeLevel();
    if (level == D3D_OK) {
        DebugLog("Restore Out");
        return 1;
    }
    DDDropSpriteBatches();
    if (lpDevice->InScene()) lpDevice->EndScene();
    // If this stayed 1, the next DDBeginScene would return early and drawing would run outside any
    // scene.
    lpDTCon->bInScene = 0;
    ReleaseDeviceObjects();
    // Reset can only work in this one state. While the device is still lost the caller gets 0 and
    // has to call again; the objects are already released by then.
    if (level != D3DERR_DEVICENOTRESET) {
        DebugLog("復旧失敗…リセット可能な状態ではありません…");
        return 0;
    }
    if (Failed(lpDevice->Reset(&lpDTCon->d3dpp))) return 0;
    DDSetDefaultRenderStates();
    if (BackBuffer.lpDT) {
        ReleaseObject(BackBuffer.lpDT->lpSurface);
        lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &BackBuffer.lpDT->lpSurface);
    }
    // Re-creating must not change the list being walked.
    const std::vector<DDSURFACEDATA*> snapshot = RestoreList;
    for (DDSURFACEDATA* sd : snapshot) {
        if (!sd || !sd->lpDT) continue;
        DTDATA* dt = sd->lpDT;
        bool ok;
        if (!IsEmptyFile(sd->szFile)) {
            // A surface read as palette numbers keeps its numbers.
            const int palIndex = dt->lpPalIndex != nullptr;
            ok = DDCreateSurfaceFromFile(sd, sd->szFile, dt->bColorKey, g_nDDBpp, sd->nDDMemory, dt->nMemoryType,
                                         sd->lpAliasBase != nullptr, palIndex, sd->nMirrorWidth, sd->nMirrorHeight,
                                         1) == 0;
        } else {
            ok = DDCreateSurface(sd, sd->nWidth, sd->nHeight, dt->bColorKey, sd->nDDMemory, dt->nMemoryType,
                                 sd->lpAliasBase != nullptr, 1);
            // The surface is back but its drawing is not. The mark stays for whoever draws it;
            // RestoreFonts below redraws the digit sheets by it.
            sd->bLost = 1;
        }
        if (!ok) DebugLog("Err");
    }
    // ClearNewRenderTarget leaves its own surface bound while the default target has none, so the
    // default is bound once the whole list is done.
    DDRestoreRenderTarget();
    RestoreFonts();
    if (!g_nDDWindowMode) platform::ShowMainWindow(platform::ShowMode::kNormal);
    DebugLog("Restore Out");
    return 1;
}

bool DDRestore() {
    DDGuard guard(DDMutex());
    if (lpDTCon) {
        DebugLog("D3DではDDRestoreは未対応");
        return true;
    }
    // Our DirectDraw surfaces live in memory and are never lost: only marked ones need anything.
    if (!PrimarySD.bLost) return true;
    PrimarySD.bLost = 0;
    BackBuffer.bLost = 0;
    if (g_lpDDSlots) {
        for (int i = 0; i < g_nDDSlotCount; ++i) {
            DDSURFACEDATA* sd = &g_lpDDSlots[i];
            if (!sd->bLost || !sd->lpDDS || !sd->lpDDS->lpSurface) continue;
            // Descriptors outside video memory just lose the mark. A video one without a file, or
            // whose reload fails, stays marked.
            if (sd->nDDMemory != DDMEMORY_VIDEO) {
                sd->bLost = 0;
                continue;
            }
            if (!IsEmptyFile(sd->szFile) && DDReloadBitmap(sd, g_nDDBpp)) sd->bLost = 0;
        }
    }
    if (g_nDDBpp == 8 && lpDDPalette) lpDDPalette->SetEntries(0, DD_PALETTE_SIZE, PaletteBackup);
    RestoreFonts();
    return true;
}

int DDRestoreDescriptor(DDSURFACEDATA* sd) {
    DDGuard guard(DDMutex());
    // Nothing to restore counts as success, so a null or unmarked descriptor also gives 1.
    if (!sd || !sd->bLost || !sd->lpDDS || !sd->lpDDS->lpSurface) return 1;
    if (!IsEmptyFile(sd->szFile) && !DDReloadBitmap(sd, g_nDDBpp)) return 0;
    sd->bLost = 0;
    return 1;
}

int DDSetDialogMode(int on) {
    if (g_nDDWindowMode) return 1;
    if (on) {
        if (lpDTCon) DDEndScene();
        // Switching off later counts down to -1 from wherever the count stands: from 0 that is one
        // step, from 2 it is three.
        DDShowCursor(1);
    } else {
        while (g_nCursorCount >= 0) DDShowCursor(0);
    }
    return 1;
}

int DDMesBox(const char* text, const char* caption, unsigned type) {
    if (!DDSetDialogMode(1)) {
        DebugLog("DDMesBox 失敗! %s, %s", text ? text : "", caption ? caption : "");
        return 0;
    }
    const int result = platform::ShowMessageBox(text ? text : "", caption ? caption : "", type);
    DDSetDialogMode(0);
    return result;
}
