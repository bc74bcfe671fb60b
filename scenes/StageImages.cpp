#include "scenes/StageImages.h"

#include <cstring>
#include <string>

#include "base/Log.h"
#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "gfx/Restore.h"
#include "records/Database.h"

CheckedVector<DDSURFACEDATA> g_vDedicatedSurfaces;
CheckedVector<DDSURFACEDATA> g_vSwordSurfaces;
CheckedVector<DDSURFACEDATA> g_vEffectSurfaces;

namespace {

constexpr int COLOUR_KEYED = 1;

struct SurfaceKind {
    int ddMemory;
    bool mirrored;
};
// Like the character sheets: the picture, its mirrored copy, and the system copy of each. Every
// surface holds its own pixels, so a set needs no links between its members.
constexpr SurfaceKind kSheetKinds[4] = {
    {DDMEMORY_VIDEO, false}, {DDMEMORY_VIDEO, true}, {DDMEMORY_SYSTEM, false}, {DDMEMORY_SYSTEM, true}};

// Sizes the set afresh; an allocation failure takes the closing path.
bool Resize(CheckedVector<DDSURFACEDATA>& set, size_t count) {
    DDReleaseSurfaceVector(set);
    try {
        set.assign(count, DDSURFACEDATA{});
    } catch (const std::exception&) {
        OutOfMemory();
        return false;
    }
    for (DDSURFACEDATA& sd : set) InitSurfaceData(&sd);
    return true;
}

// A failed picture leaves its slot empty; the player keeps no debug log, so the line goes to the
// report log.
void Load(DDSURFACEDATA* sd, const std::string& file, int ddMemory, int mirrorWidth, const char* what) {
    const int result = DDCreateSurfaceFromFile(sd, file.c_str(), COLOUR_KEYED, g_nDDBpp, ddMemory, 0, 0, 0, mirrorWidth, 0, 0);
    if (!DDSurfaceErrorName(result)) ReportLog(what, file.c_str());
}

int RestoreSet(CheckedVector<DDSURFACEDATA>& set) {
    for (DDSURFACEDATA& sd : set) {
        if (!DDRestoreDescriptor(&sd)) return 0;
    }
    return 1;
}

}  // namespace

void LoadDedicatedBitmaps() {
    const auto& entries = g_Database.m_vBmpCharaExc;
    if (!Resize(g_vDedicatedSurfaces, entries.size() * 4)) return;
    for (int i = 1; i < static_cast<int>(entries.size()); ++i) {
        const cDbBmpCharaExc& e = entries[i];
        if (e.m_strFile.empty()) continue;
        // Mirrored cell by cell: wide cells of the entry's width, else single blocks. A width below
        // one block would divide the sheet into nothing.
        const int cell = e.m_nWide ? CELL_DOTS * (e.m_nWidthBlocks < 1 ? 1 : e.m_nWidthBlocks) : CELL_DOTS;
        for (int k = 0; k < 4; ++k) {
            const SurfaceKind& kind = kSheetKinds[k];
            Load(&g_vDedicatedSurfaces[4 * i - 4 + k], e.m_strFile, kind.ddMemory, kind.mirrored ? cell : 0,
                 "専用bmp %s 読み込み失敗！");
        }
    }
}

void LoadSwordImages() {
    const auto& entries = g_Database.m_vSwordType;
    if (!Resize(g_vSwordSurfaces, entries.size() * 4)) return;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const cDbSwordType& e = entries[i];
        const std::string* files[2] = {&e.m_strFile, &e.m_strFileB};
        for (int k = 0; k < 4; ++k) {
            const std::string& file = *files[k % 2];
            if (file.empty()) continue;
            Load(&g_vSwordSurfaces[4 * i + k], file, k < 2 ? DDMEMORY_VIDEO : DDMEMORY_SYSTEM, 0,
                 "ソード %s 読み込み失敗！");
        }
    }
}

void LoadEffectImages() {
    const auto& entries = g_Database.m_vEffect;
    if (!Resize(g_vEffectSurfaces, entries.size() * 2)) return;
    for (int i = 1; i < static_cast<int>(entries.size()); ++i) {
        const cDbEffect& e = entries[i];
        if (e.m_strFile.empty()) continue;
        for (int k = 0; k < 2; ++k)
            Load(&g_vEffectSurfaces[2 * i - 2 + k], e.m_strFile, k == 0 ? DDMEMORY_VIDEO : DDMEMORY_SYSTEM, 0,
                 "エフェクト %s 読み込み失敗！");
    }
}

void ReleasePlayImages() {
    DDReleaseSurfaceVector(g_vDedicatedSurfaces);
    DDReleaseSurfaceVector(g_vEffectSurfaces);
    DDReleaseSurfaceVector(g_vSwordSurfaces);
}

int RestorePlayImages() {
    return RestoreSet(g_vDedicatedSurfaces) && RestoreSet(g_vEffectSurfaces) && RestoreSet(g_vSwordSurfaces);
}
