/*
 * Keeps the surfaces a menu screen draws on, and the small drawing and failure-report helpers the
 * menus share. CreateMenuSurface appends to two vectors that are filled and cleared together and
 * hands out an index, which MenuSurface turns into a pointer. After ReleaseMenuSurfaces an old
 * index gives null until new surfaces take its place. The slot versions of the reports build the
 * slot's path first; the log and the error box then get the same line.
 */
#include "scenes/MenuScene.h"

#include <string>

#include "base/Log.h"
#include "base/StrFormat.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Restore.h"
#include "records/DataRecord.h"
#include "sysdata/SaveSlots.h"

CheckedVector<DDSURFACEDATA> g_vMenuSurfaces;
CheckedVector<DDSURFACEINFO> g_vMenuSurfaceInfo;

namespace {
constexpr int KEY = 1;
constexpr const char* kSaveFailed = "%s の保存に失敗しました！";
constexpr const char* kLoadFailed = "%s の読み込みに失敗しました！";
constexpr const char* kLoadFailedTooNew =
    "%s の読み込みに失敗しました！\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。";
}  // namespace

int CreateMenuSurface(int width, int height) {
    if (!DDCreateSurfaceInVector(g_vMenuSurfaces, g_vMenuSurfaceInfo, width, height, KEY, DDMEMORY_VIDEO,
                                 DTMEMORYTYPE_VIDEO_RT, 0)) {
        RequestClose();
        return -1;
    }
    return static_cast<int>(g_vMenuSurfaces.size()) - 1;
}

// The pointer leads into the vector, so fetch it again by index after surfaces were created or
// released.
DDSURFACEDATA* MenuSurface(int index) {
    if (index < 0 || index >= static_cast<int>(g_vMenuSurfaces.size())) return nullptr;
    return &g_vMenuSurfaces[index];
}

void ReleaseMenuSurfaces() {
    DDReleaseSurfaceVector(g_vMenuSurfaces);
    g_vMenuSurfaces.clear();
    g_vMenuSurfaceInfo.clear();
}

int RestoreMenuSurfaces() {
    for (DDSURFACEDATA& sd : g_vMenuSurfaces) {
        if (!DDRestoreDescriptor(&sd)) return 0;
    }
    return 1;
}

void DrawListCursor(int x, int y) {
    DDBltFast(&BackBuffer, x, y, 16, 16, &SurfaceSlots[SLOT_ACCESSORY], ACCESSORY_LIST_CURSOR_X, 0,
              DDBLT_FLAG_KEY);
}

bool IsEightBitScreen() { return !lpDTCon && lpDDCon && g_nDDBpp == 8; }

void DrawScrollBar(DDSURFACEDATA* dst, int x, int y, int visible, int top, int count) {
    constexpr int CELL = 16, TRACK_X = 80, THUMB_X = 64, BAR_Y = 16;
    DDSURFACEDATA* sheet = &SurfaceSlots[SLOT_ACCESSORY];
    const int track = CELL * visible;
    if (track > 0) DDBlt(dst, x, y, CELL, track, sheet, TRACK_X, BAR_Y, CELL, CELL, DDBLT_FLAG_KEY);
    if (count <= 0) return;
    // With 10 visible rows, top 5 and count 40 the track is 160 dots, the thumb 10 * 160 / 40 = 40
    // dots, and it starts 5 * 160 / 40 = 20 dots below y. A share that rounds down to 0 draws no
    // thumb.
    const int thumb = visible * track / count;
    if (thumb > 0) DDBlt(dst, x, y + top * track / count, CELL, thumb, sheet, THUMB_X, BAR_Y, CELL, CELL, DDBLT_FLAG_KEY);
}

void ReportSaveFailure(const std::string& path) {
    // The box does not depend on the report log being writable.
    ReportLog(kSaveFailed, path.c_str());
    ErrorBox(kSaveFailed, path.c_str());
}

void ReportSaveFailureAtClose(const std::string& path) {
    ReportLog(kSaveFailed, path.c_str());
    std::string text;
    StrFormat(text, kSaveFailed, path.c_str());
    TellOnStandardError(text);
}

void ReportSaveFailure(int slot) {
    std::string path;
    BuildSlotPath(path, slot);
    ReportSaveFailure(path);
}

// The text depends on bFileTooNew at the time of the call, so report before another load can
// change it.
void ReportLoadFailure(int slot) {
    std::string path;
    BuildSlotPath(path, slot);
    // A slot a newer version saved is told as every other newer file is.
    const char* text = bFileTooNew ? kLoadFailedTooNew : kLoadFailed;
    ReportLog(text, path.c_str());
    ErrorBox(text, path.c_str());
}

int SaveStorySlotOrReport(int slot) {
    if (SaveStorySlot(slot)) return 1;
    ReportSaveFailure(slot);
    return 0;
}
