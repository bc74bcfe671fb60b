#include "sysdata/SaveSlots.h"

#include <cstdio>

#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "records/DataRecord.h"
#include "sysdata/Paths.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int kNormalFont = 1;
constexpr int kSlotListWidth = 320;
constexpr int kSlotRowHeight = 16;
constexpr int kSlotNumberX = 16;
constexpr int kSlotDateX = 64;
constexpr uint32_t kSeparatorColour = 240;

bool SlotInRange(int slot) { return slot >= 0 && slot < STORY_SLOT_COUNT; }

// The whole file into `scratch`, which starts as the caller made it (members a file of an older
// version lacks keep the scratch's values). False when the file is absent, too new or damaged.
bool ReadProgressFile(const std::string& path, cSaveData& scratch) {
    FILE* fp = OpenDataFileForRead(path);
    if (!fp) return false;
    const int ok = scratch.Load(fp);
    CloseDataFile(fp);
    return ok != 0;
}

// Lives as the play kind starts them: unlimited when the project says so, and a progress saved
// with unlimited lives gets the kind's start lives when the project no longer gives them.
void FixLives(cSaveData& progress, int playKind) {
    const cSystemData& sd = g_SystemData;
    if (sd.m_vInfiniteLives[playKind]) {
        progress.m_nLivesStart = progress.m_nLives = LIVES_UNLIMITED;
    } else if (progress.m_nLives == LIVES_UNLIMITED) {
        progress.m_nLives = sd.m_vStartLives[playKind];
    }
}

// Loads over g_SaveData only once the whole file was read.
int LoadProgress(const std::string& path, int playKind) {
    cSaveData scratch = g_SaveData;
    if (!ReadProgressFile(path, scratch)) return 0;
    g_SaveData = scratch;
    FixLives(g_SaveData, playKind);
    return 1;
}

constexpr int kStoryPlay = 0;
constexpr int kChallengePlay = 1;

}  // namespace

void BuildSlotPath(std::string& out, int slot) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d.dat", slot + 1);
    out = std::string(PathTable[PATH_STORY_SLOT_PREFIX]) + number;
}

int SaveStorySlot(int slot) {
    if (!SlotInRange(slot)) return 0;
    cSaveData& progress = g_SaveData;
    progress.RecomputeTotal();
    platform::GetLocalTime(&progress.m_stSaved);
    std::string path;
    BuildSlotPath(path, slot);
    if (!progress.SaveToFile(path)) return 0;
    CopySlotHeader(g_vSlotHeaders[slot], progress);
    return 1;
}

int LoadStorySlot(int slot) {
    if (!SlotInRange(slot)) return 0;
    std::string path;
    BuildSlotPath(path, slot);
    // A slot that cannot even be opened leaves the newer-file flag as the last read set it; the
    // failure box must not speak of another slot's version.
    bFileTooNew = 0;
    return LoadProgress(path, kStoryPlay);
}

int LoadChallenge() { return LoadProgress(PathTable[PATH_CHALLENGE_DAT], kChallengePlay); }

int SaveChallenge() { return g_SaveData.SaveToFile(PathTable[PATH_CHALLENGE_DAT]); }

void ReadSlotList(CheckedVector<SlotHeader>& list) {
    std::string path;
    for (size_t i = 0; i < list.size(); ++i) {
        SlotHeader& header = list[static_cast<int>(i)];
        BuildSlotPath(path, static_cast<int>(i));
        cSaveData scratch;
        if (ReadProgressFile(path, scratch)) {
            CopySlotHeader(header, scratch);
        } else {
            header.m_bExists = platform::ProjectPathExists(path) ? 1 : 0;
            header.m_bDamaged = header.m_bExists;
        }
    }
}

void CopySlotHeader(SlotHeader& header, const cSaveData& progress) {
    header.m_bExists = 1;
    header.m_bDamaged = 0;
    header.m_stSaved = progress.m_stSaved;
}

void DrawSlotList(DDSURFACEDATA* dst, int x, int y, const CheckedVector<SlotHeader>& list, int first, int rows) {
    cFont* font = &Fonts[kNormalFont];
    font->DrawWindow(dst, x, y, kSlotListWidth, rows * kSlotRowHeight);
    for (int i = 0; i < rows; ++i) {
        const int slot = first + i;
        const int rowY = y + kSlotRowHeight * i;
        if (slot >= 0 && slot < static_cast<int>(list.size())) {
            DrawTextF(font, dst, x + kSlotNumberX, rowY, "%d", slot + 1);
            const SlotHeader& header = list[slot];
            if (header.m_bDamaged) {
                DrawTextF(font, dst, x + kSlotDateX, rowY, "----/--/-- --:--\n");
            } else if (header.m_bExists) {
                const SYSTEMTIME& t = header.m_stSaved;
                DrawTextF(font, dst, x + kSlotDateX, rowY, "%04d/%02d/%02d %02d:%02d\n", t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute);
            }
        }
        if (i + 1 < rows) DDFillRect(dst, x, rowY + kSlotRowHeight - 1, kSlotListWidth, 1, kSeparatorColour);
    }
}
