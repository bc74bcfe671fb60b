/*
 * Records a play as runs of equal input words, plays it back, and stores it in replay files.
 * RecordFrame and AddChoice fill a record; PlayFrame and NextChoice hand the same values back in
 * the same order. A replay file holds the stage, the record and the progress, and the reader tries
 * all of them on scratch objects before it touches the live ones. The save at stage end writes
 * g_CurReplay, while the hot keys and dialog hooks choose between it and g_PrevReplay.
 * StepReplayList picks the next listed file and leaves a mark for it to be read later.
 */
#include "scenes/Replay.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/GameDialogs.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "app/SystemIni.h"
#include "app/SystemReport.h"
#include "base/FileUtil.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/StrFormat.h"
#include "base/Thread.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "scenes/ScenePlay.h"
#include "sysdata/OptionData.h"
#include "sysdata/Paths.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

CheckedVector<cReplayListEntry> g_vReplayList;

namespace {

constexpr int NAME_MODE_STAGE_NAME = 1;
constexpr int VK_F2 = platform::VK_F1 + 1;
constexpr int MAX_NAME_NUMBER = 999;

// Starts at the current data version and changes when ReadReplayFile succeeds, so a refused file
// does not alter the rules that playback follows.
uint32_t g_nReplayFileVersion = DATA_VERSION;
std::function<int64_t(const char*)> g_freeSpaceForTest;

// A list of numbers in the file: its count, then the values. A count of 0 or less keeps the list.
template <typename T>
bool ReadNumberList(FILE* fp, CheckedVector<T>& list) {
    int32_t count;
    if (!ReadI32(fp, count)) return false;
    if (count <= 0) return true;
    const size_t bytes = static_cast<size_t>(count) * sizeof(T);
    // A large count is compared with the bytes left before memory is reserved, so a damaged count
    // cannot ask for a huge buffer. A small one skips the test and simply fails in ReadData if the
    // file is too short.
    if (bytes > static_cast<size_t>(SMALL_READ_BYTES) && bytes > static_cast<size_t>(DataBytesLeft(fp))) return false;
    // Read into a temporary first: if the data ends early, the caller's list still holds its old
    // values.
    std::vector<T> values(static_cast<size_t>(count));
    if (!ReadData(fp, values.data(), bytes)) return false;
    list.assign(values.begin(), values.end());
    return true;
}

// The counterpart of ReadNumberList. An empty list is written as a bare count of 0, which the
// reader takes as "keep what is there", so the reader has to start from an empty record to get an
// empty list back.
template <typename T>
bool WriteNumberList(FILE* fp, const CheckedVector<T>& list) {
    return WriteI32(fp, static_cast<int32_t>(list.size())) && WriteData(fp, list.data(), list.size() * sizeof(T));
}

// Every value has its run and every run lasts at least a frame; otherwise playback would read past
// the runs or never leave one.
bool Playable(const cReplayData& r) {
    if (r.m_vKeys0.size() != r.m_vRuns0.size() || r.m_vKeys1.size() != r.m_vRuns1.size()) return false;
    for (const auto* runs : {&r.m_vRuns0, &r.m_vRuns1}) {
        for (int32_t run : *runs) {
            if (run < 1) return false;
        }
    }
    return true;
}

struct FileCloser {
    void operator()(FILE* fp) const { CloseDataFile(fp); }
};

// " (n)" before the extension.
std::string NumberedName(const std::string& path, int n) {
    // Searches the whole path for its last dot, so "a.b.ext" with n = 2 becomes "a.b (2).ext".
    const size_t dot = path.rfind('.');
    std::string number;
    StrFormat(number, " (%d)", n);
    if (dot == std::string::npos) return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

int64_t ReplayFolderFreeBytes() {
    const std::string folder = platform::ResolveProjectPath(PathTable[PATH_REPLAY_FOLDER]);
    if (g_freeSpaceForTest) return g_freeSpaceForTest(folder.c_str());
    return GetDiskFreeBytes(folder.c_str());
}

// Replay_On given as 2 saves the play of every stage, whatever the stage's own switch.
bool ReplaySaveAllowed() {
    return g_StageData.m_bReplaySave || (g_SystemIni.m_bReplayOnGiven && g_SystemIni.m_nReplayOn == 2);
}

}  // namespace

// ---- the record -------------------------------------------------------------------------------

cReplayData::cReplayData() {
    // Inside a constructor the virtual call reaches this class's own RegisterFields, so the fields
    // are listed before ResetFields runs.
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cReplayData::RegisterFields(uint32_t version) {
    // The list is rebuilt from nothing for the given version, in file order. For version 930 it
    // holds the seed alone; from 931 on the cleared flag follows it.
    ClearFields();
    AddField(&m_nSeed);
    if (version >= REPLAY_CLEARED_VERSION) AddField(&m_bCleared);
}

int cReplayData::Load(FILE* fp) {
    // Taken before the base class loads, so the test for the choices below does not depend on what
    // that call leaves in the global.
    const uint32_t version = nFileVersion;
    if (!cDataRecord::Load(fp)) return 0;
    if (!ReadNumberList(fp, m_vKeys0) || !ReadNumberList(fp, m_vKeys1)) return 0;
    // The choices lie between the key lists and the run lists. An older file goes straight from
    // keys to runs, so this test must stay at this place in the order.
    if (version >= REPLAY_CHOICES_VERSION && !ReadNumberList(fp, m_vChoices)) return 0;
    return ReadNumberList(fp, m_vRuns0) && ReadNumberList(fp, m_vRuns1) ? 1 : 0;
}

int cReplayData::Save(FILE* fp) {
    // The same order as in Load. The choices are written even when there are none, because a file
    // of the current version is expected to have their count.
    return cDataRecord::Save(fp) && WriteNumberList(fp, m_vKeys0) && WriteNumberList(fp, m_vKeys1) &&
                   WriteNumberList(fp, m_vChoices) && WriteNumberList(fp, m_vRuns0) && WriteNumberList(fp, m_vRuns1)
               ? 1
               : 0;
}

void cReplayData::Clear() {
    m_nSeed = m_bCleared = 0;
    m_vKeys0.clear();
    m_vKeys1.clear();
    m_vRuns0.clear();
    m_vRuns1.clear();
    m_vChoices.clear();
    Rewind();
}

void cReplayData::Assign(const cReplayData& source) {
    if (this == &source) return;
    m_vKeys0 = source.m_vKeys0;
    m_vKeys1 = source.m_vKeys1;
    m_vRuns0 = source.m_vRuns0;
    m_vRuns1 = source.m_vRuns1;
    m_vChoices = source.m_vChoices;
    m_nSeed = source.m_nSeed;
    m_bCleared = source.m_bCleared;
}

// The positions and the run counters go back together. A run counter left at 2 would end the first
// run two frames early.
void cReplayData::Rewind() { m_nPos0 = m_nPos1 = m_nChoicePos = m_nRun0 = m_nRun1 = 0; }

// Each word has its own pair of lists, so a change of buttons does not split a direction run.
// Directions 0, 0, 4 give keys {0, 4} with runs {2, 1}. Both key lists gain an entry on the first
// frame, which lets the save code test m_vKeys0 alone for an empty record.
void cReplayData::RecordFrame(const cInputState& state) {
    const int16_t words[2] = {static_cast<int16_t>(state.m_wDirection), static_cast<int16_t>(state.m_wButtons)};
    CheckedVector<int16_t>* keys[2] = {&m_vKeys0, &m_vKeys1};
    CheckedVector<int32_t>* runs[2] = {&m_vRuns0, &m_vRuns1};
    for (int k = 0; k < 2; ++k) {
        // The emptiness tests guard the two back() calls: the first frame has no previous word to
        // compare with.
        if (!keys[k]->empty() && keys[k]->back() == words[k] && !runs[k]->empty()) {
            ++runs[k]->back();
        } else {
            keys[k]->push_back(words[k]);
            runs[k]->push_back(1);
        }
    }
}

int cReplayData::PlayFrame(cInputState& state) {
    // Both streams are tested before either word is written, so at the end the state and the
    // counters stay untouched.
    if (m_nPos0 >= static_cast<int>(m_vKeys0.size()) || m_nPos1 >= static_cast<int>(m_vKeys1.size())) return 1;
    // The words are stored signed and cast back here, which keeps the top bit: 0x8000 is stored as
    // -32768 and comes out as 0x8000 again.
    state.m_wDirection = static_cast<uint16_t>(m_vKeys0[m_nPos0]);
    // Counts the frames spent in the current run. With runs {3, 2} the first key is given on
    // frames 1 to 3 and the second on frames 4 and 5; the sixth call finds the position past the
    // end and returns 1. This relies on the key and run lists having equal lengths, which Playable
    // checks for records from files.
    if (++m_nRun0 >= m_vRuns0[m_nPos0]) {
        m_nRun0 = 0;
        ++m_nPos0;
    }
    state.m_wButtons = static_cast<uint16_t>(m_vKeys1[m_nPos1]);
    if (++m_nRun1 >= m_vRuns1[m_nPos1]) {
        m_nRun1 = 0;
        ++m_nPos1;
    }
    return 0;
}

void cReplayData::AddChoice(int answer) { m_vChoices.push_back(answer); }

int cReplayData::NextChoice() {
    if (m_nChoicePos >= static_cast<int>(m_vChoices.size())) return 0;
    return m_vChoices[m_nChoicePos++];
}

void ClearReplayRecords() {
    g_CurReplay.Clear();
    g_PrevReplay.Clear();
}

// ---- files ------------------------------------------------------------------------------------

int WriteReplayFile(cReplayData& replay, const std::string& path, cStageData& stage, cStageData& playCopy,
                    cSaveData& progress) {
    const int written = WriteDataFile(path, [&](FILE* fp) {
        // The order of the three parts is the file format, and ReadReplayFile reads them in the
        // same order. The first part that fails stops the rest and makes the write fail.
        return WriteStageToReplay(fp, stage, playCopy) && replay.Save(fp) && progress.Save(fp);
    });
    if (!written) return 0;
    // Done last, since the file must still be writable while it is being produced.
    platform::SetProjectFileReadOnly(path, true);
    return 1;
}

int ReadReplayFile(cReplayData& replay, const std::string& path, cStageData& stage, cStageData& playCopy,
                   cSaveData& progress) {
    std::unique_ptr<FILE, FileCloser> fp(OpenDataFileForRead(path));
    if (!fp) return 0;
    const uint32_t version = nFileVersion;
    // Remembers where the stage body starts, because the stage is read twice: first into a scratch
    // object, then into the caller's stage.
    const long body = std::ftell(fp.get());
    // The whole file is read into fresh records first: a refused file changes nothing.
    auto checked = std::make_unique<cStageData>();
    cReplayData record;
    // Starts as a copy of the caller's progress, so a failed load spoils the copy and not the
    // original.
    cSaveData loadedProgress = progress;
    if (body < 0 || !checked->Load(fp.get()) || !record.Load(fp.get()) || !Playable(record)) return 0;
    if (version >= REPLAY_PROGRESS_VERSION && !loadedProgress.Load(fp.get())) return 0;
    // The stage then goes into the loaded stage as the stage loader reads it, from the same bytes.
    nFileVersion = version;
    if (std::fseek(fp.get(), body, SEEK_SET) != 0 || !stage.Load(fp.get())) return 0;
    CopyPlaySettings(playCopy, stage);
    // The caller's record is emptied first, which also resets the playback counters that Assign
    // leaves alone.
    replay.Clear();
    replay.Assign(record);
    // A file older than the progress snapshot leaves the caller's progress as it is.
    if (version >= REPLAY_PROGRESS_VERSION) progress = loadedProgress;
    g_nReplayFileVersion = version;
    return 1;
}

// Runs the real reader on throwaway objects, so the answer cannot differ from what an actual read
// would accept. The global file version is put back afterwards, since a successful read changes
// it.
bool ReplayFileReadable(const std::string& path) {
    cReplayData replay;
    auto stage = std::make_unique<cStageData>();
    auto playCopy = std::make_unique<cStageData>();
    cSaveData progress = g_SaveData;
    const uint32_t version = g_nReplayFileVersion;
    const bool readable = ReadReplayFile(replay, path, *stage, *playCopy, progress) != 0;
    g_nReplayFileVersion = version;
    return readable;
}

void ReportUnreadableReplay(const std::string& path) { ErrorBox("%s の読み込みに失敗しました！", path.c_str()); }

uint32_t ReplayFileVersion() { return g_nReplayFileVersion; }

std::string SafeReplayNamePart(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // A double-byte character is copied whole. Its second byte may equal a backslash, and
        // replacing that would destroy the character.
        if (IsSjisPair(name.c_str() + i)) {
            out += name.substr(i, 2);
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool unsafe = c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) !=
                                                          std::string_view::npos;
        out += unsafe ? '_' : static_cast<char>(c);
    }
    // These two names mean folders, so ".." becomes "__".
    if (out == "." || out == "..") out.assign(out.size(), '_');
    return out;
}

int MakeReplayFileName(std::string& out, const std::string& stagePath, int cleared) {
    out.clear();
    if (stagePath.empty()) {
        MakeFullPath(out);
        return 1;
    }
    std::string name;
    if (g_SystemData.m_nReplayNameMode == NAME_MODE_STAGE_NAME) {
        name = g_StageData.m_strName;
    } else {
        name = stagePath;
        StripFolder(name);
        RemoveExtension(name);
    }
    // Cleaned before the variation suffix is added, so the suffix goes in exactly as
    // BuildVariationName makes it.
    name = SafeReplayNamePart(name);
    const cSaveData& sd = g_SaveData;
    BuildVariationName(name, sd.m_nVariation, sd.m_nVariationVar, sd.m_nVariationValue);
    SYSTEMTIME t;
    platform::GetLocalTime(&t);
    std::string file;
    StrFormat(file, "%04d_%02d%02d_%02d%02d%02d_%s%s.%s_%s", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
              name.c_str(), cleared ? "_CLEAR_" : "", ExtensionTable[EXT_REPLAY], APP_VERSION_TEXT);
    const std::string path = PathTable[PATH_REPLAY_FOLDER] + file;
    out = path;
    // Each number is applied to the original path and not to the previous try, so the third
    // candidate ends in " (3)" and not in " (2) (3)".
    for (int n = 2; n <= MAX_NAME_NUMBER && FileExists(out.c_str()); ++n) out = NumberedName(path, n);
    MakeFullPath(out);
    return 1;
}

int RequestOpenReplayFile() {
    // Cleared before the request is raised. The other way round, a quick answer could be wiped out
    // and the wait would miss it.
    g_bDlgDone = 0;
    g_nDlgRequest[DLG_OPEN_REPLAY] = 1;
    WaitForFlag(g_bDlgDone);
    // The done flag is tested again because a wait that ends without an answer must not count as a
    // chosen file.
    return g_bDlgDone && g_bDlgOk ? 1 : 0;
}

void InstallPlayDialogHooks() {
    GameDialogHooks& hooks = g_GameDialogHooks;
    // Null when no play scene exists, so the dialog has to check before it uses the name.
    hooks.playRankingName = []() -> std::string* { return g_pScenePlay ? &g_pScenePlay->m_strRankName : nullptr; };
    hooks.stageFilePath = [] { return g_StageData.m_strPath; };
    hooks.makeReplayFileName = [](const std::string& stagePath, int cleared, std::string& out) {
        return MakeReplayFileName(out, stagePath, cleared) != 0;
    };
    hooks.replayCleared = [](int which) { return (which ? g_PrevReplay : g_CurReplay).m_bCleared; };
    hooks.writeReplayFile = [](int which, const std::string& path) {
        // 0 means the current record and anything else the previous one. Each record goes with its
        // own progress snapshot; mixing them would start playback from the wrong state.
        if (which) return WriteReplayFile(g_PrevReplay, path, g_StageData, g_StageSettings, g_PrevReplayProgress) != 0;
        return WriteReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_CurReplayProgress) != 0;
    };
    hooks.readReplayFile = [](const std::string& path) {
        if (!ReadReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_SaveData)) return false;
        // From here on the stage path names the replay file itself.
        g_StageData.m_strPath = path;
        return true;
    };
    hooks.loadFreeStage = [](const std::string& path) { return LoadFreeStage(path, 0) != 0; };
}

void SetReplayFreeSpaceForTest(std::function<int64_t(const char* path)> query) { g_freeSpaceForTest = std::move(query); }

// ---- the play's side --------------------------------------------------------------------------

int cScenePlay::SaveReplayAtStageEnd() {
    if (IsReplayPlayback() || !g_SystemData.m_bReplayOn || g_bStartStageToTitle || g_bTestPlay || m_bReplaySaved ||
        !ReplaySaveAllowed())
        return 0;
    const int mode = g_OptionData.m_nReplayAutoSave;
    // Mode 0 saves nothing, mode 1 cleared plays only, and any other value saves both cleared and
    // failed plays.
    if (mode == 0 || (mode == 1 && !g_CurReplay.m_bCleared)) return 0;
    // Set before the attempt, so a failure is reported once and not tried again by later calls.
    m_bReplaySaved = 1;
    if (ReplayFolderFreeBytes() <= REPLAY_MIN_FREE_BYTES) {
        constexpr const char* kNoSpace = "リプレイファイルの保存に失敗しました...ストレージを100MB以上空けてください。";
        ErrorBoxText(kNoSpace);
        ReportLogText(kNoSpace);
        return 0;
    }
    if (g_CurReplay.m_vKeys0.empty()) return 0;
    std::string path;
    MakeReplayFileName(path, g_StageData.m_strPath, g_CurReplay.m_bCleared);
    if (WriteReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_CurReplayProgress)) return 1;
    // A closing program writes no data file; there is nothing to tell.
    if (g_bClosing) return 0;
    // The stage's clear and its bookkeeping still follow: only this replay is lost.
    ReportLog("「%s」の保存に失敗しました！", path.c_str());
    ErrorBox("リプレイファイルの保存に失敗しました！\n%s", path.c_str());
    return 0;
}

int cScenePlay::HandleReplayHotKeys() {
    if (IsReplayPlayback() || !g_SystemData.m_bReplayOn || !g_SystemData.m_bReplayManualSave) return 0;
    // Counts down on each call that gets this far, whether or not a key is held.
    if (m_nHotKeyCooldown > 0) --m_nHotKeyCooldown;
    const bool allowed = ReplaySaveAllowed();
    int which;
    bool savable;
    // F1 is looked at first, so with both keys held the current play is the one saved.
    if (platform::IsKeyDown(platform::VK_F1)) {
        which = 0;
        savable = allowed && !g_CurReplay.m_vKeys0.empty();
    } else if (platform::IsKeyDown(VK_F2)) {
        which = 1;
        savable = allowed && !g_PrevReplay.m_vKeys0.empty();
    } else {
        return 0;
    }
    if (!savable) {
        // A held key buzzes at once, sets the counter to 60, and buzzes again 60 calls later when
        // the counter is back at 0.
        if (m_nHotKeyCooldown <= 0) {
            PlaySe(SE_REFUSED);
            m_nHotKeyCooldown = REPLAY_HOTKEY_COOLDOWN;
        }
        return 0;
    }
    PlaySe(SE_DECIDE);
    // Both ways clear their done flag before asking and then hold the game thread until the window
    // side has finished, so the records do not change while they are being written.
    if (g_SystemData.m_bFileDialogLists) {
        g_nReplaySaveWhich = which;
        g_bDlgDone = 0;
        g_nDlgRequest[DLG_SAVE_REPLAY] = 1;
        WaitForFlag(g_bDlgDone);
    } else {
        g_bReplaySaveDone = 0;
        platform::SendWindowMessage(WM_USER_REPLAY_SAVE, static_cast<platform::WPARAM>(which), 0);
        WaitForFlag(g_bReplaySaveDone);
    }
    return 1;
}

void cScenePlay::StepReplayList(int bManual, int nStep) {
    int step = nStep;
    // Without a manual step the order setting decides: repeating gives step 0, anything else moves
    // one entry forward.
    if (!bManual) step = g_OptionData.m_nReplayOrder == REPLAY_ORDER_REPEAT ? 0 : 1;
    const int count = static_cast<int>(g_vReplayList.size());
    // With nowhere to step, the same replay is prepared again by restoring the progress.
    if (g_SystemData.m_bFileDialogLists || count == 0 || step == 0) {
        g_SaveData.RestoreProgress(1, g_SceneManager.m_nPlayKind, g_bStartStage);
        return;
    }
    cReplaySettings& rs = g_ReplaySettings;
    // Limits the search to one round of the list. With steps of 1 or -1 the last try is the entry
    // it started from, so a single remaining file is still found.
    for (int tries = 0; tries < count; ++tries) {
        rs.m_nReplayIndex += step;
        // Wraps at both ends: with three entries, one step forward from 2 gives 0 and one step
        // back from 0 gives 2.
        if (rs.m_nReplayIndex >= count) rs.m_nReplayIndex = 0;
        else if (rs.m_nReplayIndex < 0) rs.m_nReplayIndex = count - 1;
        const cReplayListEntry& entry = g_vReplayList[rs.m_nReplayIndex];
        if (!FileExists(entry.m_strPath.c_str())) continue;
        // The list remembers the entry by its name, as the list scene does.
        rs.m_strReplayFile = entry.m_strName;
        g_StageData.m_strPath = entry.m_strPath;
        m_bReplayReadPending = 1;
        return;
    }
    // Reached when no tried file exists any more; there is nothing left to play.
    RequestClose();
}
