#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/KeyConfig.h"
#include "app/SceneManager.h"
#include "app/BootDialog.h"
#include "app/Dlg.h"
#include "app/ScreenMode.h"
#include "app/SystemIni.h"
#include "scenes/MenuScene.h"
#include "scenes/ScenePlay.h"
#include "sound/Bgm.h"
#include "sound/SoundEffects.h"
#include "sysdata/SaveData.h"
#include "app/SystemReport.h"
#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"
#include "records/CmdParamTable.h"
#include "records/Database.h"
#include "records/Flow.h"
#include "records/RuntimeTables.h"
#include "records/StageLoad.h"
#include "records/WorldMapData.h"
#include "records/DataRecord.h"
#include "sysdata/FreeSettings.h"
#include "sysdata/OptionData.h"
#include "sysdata/Paths.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SystemData.h"
#include "sysdata/SystemDataDefaults.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/Thread.h"
#include "base/Timing.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Joystick.h"
#include "platform/MessageBox.h"
#include "platform/Presenter.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

using platform::LPARAM;
using platform::WPARAM;

std::atomic<int> g_bTestPlay{0};
std::atomic<int> g_bStarted{0};
std::atomic<int> g_bStartStage{0};
std::atomic<int> g_bStartStageToTitle{0};
std::atomic<int> g_nWindowMode{0};
std::atomic<int> g_nScreenBpp{0};
std::atomic<int> g_bDDTimerPacing{0};

namespace {

// How long a second start waits for the running copy to save and let go of the lock.
constexpr uint32_t kInstanceCloseWaitMs = 10000;
constexpr int kDesktopDepthUnknown = 32;
constexpr unsigned KEY_REPEAT_DELAY = 18;    // frames
constexpr unsigned KEY_REPEAT_INTERVAL = 6;  // frames

int g_exitAfterFrames = 0;
std::atomic<int> g_nFramesShown{0};
int g_nCmdShow = SW_SHOWNORMAL;
// A start the user called off (the drawing-mode dialog) ends like a normal close.
int g_bStartCancelled = 0;
// The frame step could not go on (lost surfaces that cannot be restored): a fatal end.
std::atomic<int> g_bFrameFailed{0};

platform::ShowMode ShowModeOf(int nCmdShow) {
    return nCmdShow == SW_SHOWMAXIMIZED ? platform::ShowMode::kMaximized : platform::ShowMode::kNormal;
}

// ---- start-up steps ------------------------------------------------------------------------

bool StepTimerAndSeed(int) {
    // The millisecond clock and Sleep have 1 ms resolution here without asking for it.
    Srand(platform::TimeGetTime());
    nDataVersion = DATA_VERSION;
    bStripCR = 1;
    bFileTooNew = 0;
    return true;
}

bool StepCmdParamTable(int) {
    BuildCmdParamTable();
    return true;
}

bool StepDataFolder(int) {
    if (CheckDataFolder(g_AppWindow.m_hWnd)) return true;
    ReportLogBox("「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
    return false;
}

bool StepStartupFolders(int) {
    CreateDataFolders();
    // A save cut short by a kill leaves its temporary file beside the file it was to replace.
    for (int folder : {PATH_USER_DATA, PATH_STORY_FOLDER, PATH_CHALLENGE_FOLDER, PATH_FREE_FOLDER, PATH_REPLAY_FOLDER})
        platform::RemoveLeftoverTempFiles(PathTable[folder]);
    return true;
}

bool StepDatabase(int) {
    if (LoadDatabase()) return true;
    ReportLogBox("データベースの読み込みに失敗…");
    return false;
}

// The reversed effects change their start-up copy in place, so each start makes it afresh.
template <typename T>
void CopyEffectList(const CheckedVector<T>& from, CheckedVector<T>& to) {
    to.clear();
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) to[i] = from[i];
}

bool StepRuntimeTables(int) {
    CopyEffectList(g_Database.m_vCharaEffect, g_Database.m_vCharaEffectRev);
    CopyEffectList(g_Database.m_vScrEffect, g_Database.m_vScrEffectRev);
    BuildAnimeTable(AnimeTable);
    BuildEffectTable(EffectTable);
    return true;
}

bool StepEffectInstTables(int) {
    BuildCharaEffectTable(CharaEffectTable, CharaEffectTableRev);
    BuildScrEffectTable(ScrEffectTable, ScrEffectTableRev);
    return true;
}

bool StepSystemDat(int) {
    if (!g_SystemData.LoadFromFile(PathTable[PATH_SYSTEM_DAT]) || !g_SystemData.HasEveryNumberedEntry()) {
        ReportLogBox("%s の読み込みに失敗…", PathTable[PATH_SYSTEM_DAT]);
        return false;
    }
    // Flows marked for test play stay in a test play, or when the game keeps them.
    bKeepTestFlows = (g_bTestPlay || g_SystemData.m_bKeepMarkedFlows) ? 1 : 0;
    return true;
}

bool StepReplayOn(int) {
    if (g_SystemIni.m_bReplayOnGiven) ApplyReplayOnKey(g_SystemData, g_SystemIni.m_nReplayOn);
    return true;
}

bool StepSettingsFiles(int) {
    // A missing or damaged file leaves the defaults.
    g_FreeSettings.LoadFromFile(PathTable[PATH_FREE_DAT]);
    g_ReplaySettings.LoadFromFile(PathTable[PATH_REPLAY_DAT]);
    g_OptionData.LoadFromFile(PathTable[PATH_OPTION_DAT]);
    return true;
}

bool StepReplayKeys(int) {
    if (g_SystemIni.m_bReplayAutoSaveGiven) ApplyReplayAutoSaveKey(g_SystemIni.m_nReplayAutoSave);
    if (g_SystemIni.m_bReplayOrderGiven) ApplyReplayOrderKey(g_SystemIni.m_nReplayOrder);
    if (g_SystemIni.m_bReplayMsgProgressGiven) ApplyReplayMessageWaitKey(g_SystemIni.m_nReplayMsgProgress);
    return true;
}

bool StepStopwatch(int) {
    StopwatchElapsed(1);
    return true;
}

bool StepSystemIni(int) {
    const std::vector<SystemIniEntry>& keys = g_SystemData.m_vIniKeys;
    SetSystemIniDefaults(g_SystemIni, keys);
    if (!LoadSystemIni("System.ini", g_SystemIni, keys)) {
        ReportLogBox("System.ini の読み込みに失敗しました！");
        SetSystemIniDefaults(g_SystemIni, keys);
    }
    return true;
}

bool StepBootDialog(int) {
    if (RunBootDialogStep()) return true;
    g_bStartCancelled = 1;
    return false;
}

bool StepTestPlayStage(int) {
    if (!g_bTestPlay) return true;
    // An empty command line keeps FreeStage unless the system data's opening-stage switch is on.
    if (g_strCommandLine.empty()) {
        if (g_SystemData.m_bFreeStageThenTitle) g_SystemIni.m_strFreeStage.clear();
    } else {
        if (g_strCommandLine.size() < SYSINI_STAGE_BUFFER) {
            g_SystemIni.m_strFreeStage = g_strCommandLine;
        } else {
            ReportLogBox("「%s」の読み込みに失敗しました！", g_strCommandLine.c_str());
            g_SystemIni.m_strFreeStage.clear();
        }
    }
    return true;
}

bool StepSceneDefaults(int) {
    g_SceneManager.m_nFrameRate = FRAME_RATE_DEFAULT;
    g_SceneManager.m_nFadeSpeed = FADE_SPEED_DEFAULT;
    RegisterScenes();
    for (cInputState& state : InputStates) state.SetRepeat(KEY_REPEAT_DELAY, KEY_REPEAT_INTERVAL);
    return true;
}

bool StepKeyConfig(int) {
    // Pads exist only once their subsystem runs; the first poll scans for them.
    platform::StartJoysticks();
    for (cInputState& state : InputStates) state.SetDefaultPadMap();
    if (!LoadKeyConfig(PathTable[PATH_KEY_CONFIG], g_KeyConfig)) KeyConfigDefaults(g_KeyConfig);
    return true;
}

bool StepScreenMode(int) {
    ScreenModeInput in;
    in.direct3D = g_SystemIni.m_nDirect3D;
    in.windowMode = g_SystemIni.m_nWindowMode;
    in.bpp = g_SystemIni.m_nBpp;
    in.vsync = g_SystemIni.m_nVSync;
    in.desktopDepth = platform::HasMainWindow() ? platform::DesktopDepth() : kDesktopDepthUnknown;
    in.osVersion6OrLater = 1;
    in.fullScreenDepthChoice = in.direct3D != 0 ? g_SystemData.m_nD3DDepth : g_SystemData.m_nDDDepth;
    in.rgbTransmit = g_SystemData.m_nColorMode == 1 ? 1 : 0;
    ScreenMode mode = ResolveScreenMode(in);
    g_nWindowMode = mode.windowMode;
    g_SystemIni.m_nVSync = mode.vsync;
    g_nScreenBpp = mode.bpp;
    g_SystemIni.m_nBpp = mode.bpp;
    if (mode.error != SCREENMODE_OK) {
        ErrorBoxText(ScreenModeErrorText(mode.error));
        return false;
    }
    if (in.direct3D != 0 && g_SystemIni.m_nWindowMode == 2) g_AppWindow.AddStyle(WS_THICKFRAME);
    return true;
}

bool StepAttachWindow(int) {
    g_hWnd = g_AppWindow.m_hWnd;
    platform::SetMainWindowTitle(g_SystemData.m_strGameTitle);
    StopwatchElapsed(1);
    return true;
}

bool StartDisplay() {
    return DDInit(g_SystemIni.m_nDirect3D, g_hWnd, SCREEN_WIDTH, SCREEN_HEIGHT, g_nScreenBpp,
                  g_SystemIni.m_nVSync != 0, g_nWindowMode, 1, FRAME_RATE_DEFAULT, g_SystemIni.m_nVSync != 0,
                  SurfaceSlots, SurfaceTable, DD_SLOT_COUNT);
}

bool StepDisplayStart(int) {
    if (g_nScreenBpp == 8) g_SystemIni.m_nDDVideoStretch = 0;
    bool ok = StartDisplay();
    if (!ok && g_SystemIni.m_nDirect3D != 0) {
        DDEnd();
        g_SystemIni.m_nDirect3D = 0;
        platform::ShowMainWindow(g_nWindowMode ? ShowModeOf(g_nCmdShow) : platform::ShowMode::kMaximized);
        ok = StartDisplay();
    }
    // The display reports its causes to the report log only; without a box the start would end
    // without a word.
    if (!ok) ReportLogBox("DDInit失敗");
    return ok;
}

bool StepTextureFailText(int) {
    if (!lpDTCon) return true;
    lpDTCon->strTextureFailText =
        "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
        "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";
    LinkSurfacePairs();
    return true;
}

// A palette file that cannot be taken ends the start; the debug log is off, so the line goes to
// the report log too and the player is told which file it was.
bool PaletteFailed(const char* line, const char* file) {
    ReportLogDebug("%s", line);
    ErrorBox("%s の読み込みに失敗しました！", file);
    return false;
}

bool StepPalette(int) {
    // Every DirectDraw display has a palette object: at every depth palette numbers and colour
    // keys mean the colours of the palette picture.
    if (!lpDTCon && !lpDDPalette) return true;
    const char* file = SurfaceTable[0].szFile;
    if (!DDLoadPaletteFromFile(PaletteEntries, file, g_nWindowMode))
        return PaletteFailed("DDLoadPaletteFromFile失敗", file);
    std::copy_n(PaletteEntries, DD_PALETTE_SIZE, PaletteBackup);
    const bool rgbTransmit = g_SystemData.m_nColorMode == 1;
    if (!rgbTransmit || g_nDDBpp == 16) {
        if (!DDSetTransmit(file)) return PaletteFailed("DDSetTransmit失敗", file);
        if (rgbTransmit) {
            // The game's own colour is the one the 16-bit loader keys pictures on.
            RGBTRIPLE rgb{};
            rgb.rgbtRed = g_SystemData.m_byTransR;
            rgb.rgbtGreen = g_SystemData.m_byTransG;
            rgb.rgbtBlue = g_SystemData.m_byTransB;
            if (lpDTCon) lpDTCon->rgbSource16 = rgb;
            else if (lpDDCon) lpDDCon->rgbSource16 = rgb;
        }
    } else {
        DDSetTransmitRGB(g_SystemData.m_byTransR, g_SystemData.m_byTransG, g_SystemData.m_byTransB);
    }
    return true;
}

bool StepTimerPacing(int) {
    if (lpDTCon) return true;
    if (g_nWindowMode) {
        g_bDDTimerPacing = 1;
        return true;
    }
    const int hz = platform::GetDesktopMode().nRefreshRate;
    g_bDDTimerPacing = (g_SystemIni.m_nVSync != 0 && hz >= FRAME_RATE_DEFAULT) ? 0 : 1;
    return true;
}

bool StepStartupSlots(int) {
    constexpr int kLoadingSlot = 45;
    const DDSURFACEINFO& e = SurfaceTable[kLoadingSlot];
    DDSurfaceErrorName(DDCreateSurfaceFromFile(&SurfaceSlots[kLoadingSlot], e.szFile, e.nColorKey, g_nDDBpp,
                                               e.nDDMemory, e.nD3DMemory, e.bAlias, e.bPalIndex, e.nMirrorWidth,
                                               e.nMirrorHeight, 0));
    RedrawScreen();
    static const int kSlots[] = {1, 51, kLoadingSlot};
    return DDReloadSurfaces(SurfaceSlots, kSlots, 3);
}

bool StepBlendTable(int) {
    if (lpDTCon || g_nDDBpp != 8) return true;
    return LoadHbtPalette(g_OptionData.m_nHbtNo) != 0;
}

bool StepWindowPlacement(int) {
    if (g_SystemIni.m_nWindowMode == 0) return true;
    if (g_WindowSettings.LoadFromFile(PathTable[PATH_WINDOW_DAT])) {
        const platform::Rect work = platform::WorkArea();
        ClampWindowSize(g_WindowSettings.m_nWidth, g_WindowSettings.m_nHeight, work.right - work.left,
                        work.bottom - work.top);
        g_AppWindow.MoveTo(g_WindowSettings.m_nLeft, g_WindowSettings.m_nTop);
        bool wholeMultiple = g_WindowSettings.m_nWidth > 0 && g_WindowSettings.m_nHeight > 0 &&
                             g_WindowSettings.m_nWidth % SCREEN_WIDTH == 0 &&
                             g_WindowSettings.m_nHeight % SCREEN_HEIGHT == 0;
        if (g_SystemIni.m_nWindowMode == 1) {
            if (wholeMultiple) g_AppWindow.ResizeClient(g_WindowSettings.m_nWidth, g_WindowSettings.m_nHeight);
            else g_AppWindow.ZoomToMax();
        } else {
            g_AppWindow.ResizeClient(g_WindowSettings.m_nWidth, g_WindowSettings.m_nHeight);
        }
        if (g_WindowSettings.m_bMaximized) g_nCmdShow = SW_SHOWMAXIMIZED;
    } else {
        g_AppWindow.ZoomToMax();
    }
    // The DirectDraw presentation rectangle follows the placed window.
    if (lpDDCon) platform::SendWindowMessage(WM_MOVE, 0, 0);
    return true;
}

bool StepShowWindow(int) {
    bool directDrawFullScreen = g_SystemIni.m_nDirect3D == 0 && g_nWindowMode == 0;
    platform::ShowMainWindow(directDrawFullScreen ? platform::ShowMode::kMaximized : ShowModeOf(g_nCmdShow));
    ReportDisplayMode(1);
    DebugLogText("DDInit成功");
    return true;
}

bool StepWorldMapAndPalette(int) {
    const std::pair<cDataRecord*, const char*> files[] = {{&g_WorldMapData, PathTable[PATH_WORLD_MAP]},
                                                          {&g_CommonPalette, PathTable[PATH_COMMON_PALETTE]}};
    for (const auto& [record, path] : files) {
        if (!record->LoadFromFile(path)) {
            ReportLogBox("%s のロードに失敗！", path);
            return false;
        }
    }
    return true;
}

bool StepStartStage(int) {
    if (g_SystemIni.m_strFreeStage.empty()) return true;
    std::string name = g_SystemIni.m_strFreeStage;
    FindVersionedFile(name, g_SystemIni.m_strFreeStage, ExtensionTable[EXT_STAGE], DATA_VERSION);
    // A folder of that name (or a file that cannot be read) is no stage either.
    if (!platform::IsReadableProjectFile(name)) {
        ReportLogBox("「%s」の読み込みに失敗しました！", name.c_str());
        g_SystemIni.m_strFreeStage.clear();
        return true;
    }
    g_SystemIni.m_strFreeStage = name;
    g_bStartStage = 1;
    if (g_SystemData.m_bFreeStageThenTitle && !g_bTestPlay) {
        g_bStartStageToTitle = 1;
        g_SceneManager.m_bRanking = 0;
    } else {
        g_SceneManager.m_bRanking = 1;
    }
    // The loader reports why a stage cannot be played; start-up adds nothing of its own.
    if (!LoadFreeStage(name, 1)) return false;
    g_SaveData.m_bNumbered = 0;
    g_SceneManager.m_nPlayKind = PLAY_KIND_FREE;
    g_SceneManager.m_nPlayMode = PLAY_MODE_FREE;
    g_SceneManager.m_nScene = SCENE_PLAY;
    g_SceneManager.m_nReturnScene = SCENE_TITLE;
    return true;
}

bool StepProgressReset(int) {
    g_SaveData.Reset(g_SystemData.m_nChallengeStages);
    return true;
}

bool StepProgressMark1(int) { return DebugLogText("1"), true; }
bool StepFonts(int) {
    // Fonts draw through the display; without one (a start-up that never brought it up) there is
    // nothing to create them on.
    if (!lpDTCon && !lpDDCon) return true;
    const int glyphCache = lpDTCon ? g_SystemIni.m_nD3DFontCache : g_SystemIni.m_nDDFontCache;
    for (FONTTABLE& t : FontTable) {
        std::snprintf(t.szFace, sizeof t.szFace, "%s", FontNameFor(g_SystemData.m_nFontIndex));
        if (t.nGlyphCacheMode == 2) t.nGlyphCacheMode = glyphCache;
    }
    InitFonts(Fonts, FontTable, FONT_COUNT);
    const int style = g_SystemData.m_nTextDecoration;
    for (cFont& font : Fonts) {
        font.m_bShadow = style == 1;
        font.m_bOutline = style == 2;
    }
    Fonts[1].m_bSymbol = g_SystemData.m_bFontSwitch;
    Fonts[1].m_bCenter = g_SystemData.m_nFontOption;
    Fonts[0].m_bSymbol = 0;
    Fonts[2].m_bSymbol = 0;
    InitDigitSheets(DigitSheets, DigitSheetInfo, FONT_COUNT, Fonts, FontTable);
    return true;
}

// The mixer knows its decoders only once the device is open: the device comes before the music.
bool StepSoundDevice(int) {
    if (DS_Init(g_hWnd, 22050, 8, 1)) return true;
    DebugLogText("DS_Init失敗！");
    ReportLog("DSInit Err");
    return true;
}

bool StepSoundNames(int) {
    SoundNameList.clear();
    for (int i = 0; i < SYSTEM_SOUND_COUNT; ++i) {
        SoundNameEntry entry;
        if (static_cast<size_t>(i) < g_SystemData.m_vSystemSounds.size()) entry.strFile = g_SystemData.m_vSystemSounds[i];
        SoundNameList.push_back(entry);
    }
    // Database sound k plays in slot k + 17: entry 0 (no sound) has no slot of its own.
    for (size_t k = 1; k < g_Database.m_vSound.size(); ++k) {
        SoundNameEntry entry;
        entry.strFile = g_Database.m_vSound[static_cast<int>(k)].m_strFile;
        SoundNameList.push_back(entry);
    }
    return true;
}

bool StepSoundTable(int) {
    DS_CreateSoundTable(SoundTable, SoundNameList, VolumeForSeStep(g_OptionData.m_nSeVolume));
    return true;
}

bool StepMusic(int) {
    // Full screen has no DirectMusic.
    const int directMusic = g_nWindowMode == 0 ? 0 : g_SystemIni.m_nMidiDirectMusic;
    g_Bgm.Init(BGM_CHANNELS, BgmOggTable, BgmMidiTable, BGM_SLOTS, directMusic);
    return true;
}

bool StepProgressMark3(int) { return DebugLogText("3"), true; }
bool StepProgressMark4(int) { return DebugLogText("4"), true; }

const std::vector<InitStep> kSteps = {
    {"1 timer resolution and random seed", StepTimerAndSeed, nullptr},
    {"1 command-parameter table", StepCmdParamTable, nullptr},
    {"2 data folder", StepDataFolder, nullptr},
    {"3 start-up folders", StepStartupFolders, nullptr},
    {"4 stopwatch", StepStopwatch, nullptr},
    {"5 database", StepDatabase, nullptr},
    {"6 run-time effect copies, animation and effect tables", StepRuntimeTables, nullptr},
    {"6 character-effect and screen-effect tables", StepEffectInstTables, nullptr},
    {"7 data\\System.dat", StepSystemDat, nullptr},
    {"8 System.ini", StepSystemIni, nullptr},
    {"9 Replay_On", StepReplayOn, nullptr},
    {"10 start-up drawing-mode dialog", StepBootDialog, nullptr},
    {"11 test-play stage", StepTestPlayStage, nullptr},
    {"12 scene manager and input defaults", StepSceneDefaults, nullptr},
    {"13 screen mode", StepScreenMode, nullptr},
    {"14 window attach, title, stopwatch", StepAttachWindow, nullptr},
    {"15 display start", StepDisplayStart, nullptr},
    {"16 texture-failure message, LinkSurfacePairs", StepTextureFailText, nullptr},
    {"17 window placement", StepWindowPlacement, nullptr},
    {"18 show window", StepShowWindow, nullptr},
    {"19 palette and transparent colour", StepPalette, nullptr},
    {"19 progress mark", StepProgressMark1, nullptr},
    {"20 DirectDraw timer pacing", StepTimerPacing, nullptr},
    {"21 loading picture and slots 1, 51, 45", StepStartupSlots, nullptr},
    {"22 fonts and digit sheets", StepFonts, nullptr},
    {"22 progress mark", StepProgressMark3, nullptr},
    {"23 key configuration", StepKeyConfig, nullptr},
    {"24 Free.dat, Replay.dat, Option.dat", StepSettingsFiles, nullptr},
    {"25 replay keys", StepReplayKeys, nullptr},
    {"26 8-bit blend table", StepBlendTable, nullptr},
    {"27 sound effects: DS_Init (22050 Hz, 8 bits, mono)", StepSoundDevice, nullptr},
    {"28 sound name list", StepSoundNames, nullptr},
    {"29 sound table: DS_CreateSoundTable with VolumeForSeStep", StepSoundTable, nullptr},
    {"30 music: cBgm::Init and the title music", StepMusic, nullptr},
    {"31 data\\WorldMap.dat, data\\CommonPalette.cpal7", StepWorldMapAndPalette, nullptr},
    {"31 progress mark", StepProgressMark4, nullptr},
    {"32 progress reset", StepProgressReset, nullptr},
    {"33 start stage", StepStartStage, nullptr},
};

// ---- threads --------------------------------------------------------------------------------

int FrameStep() { return g_SceneManager.Update(); }

void StartGameThread() {
    if (!thGame.Start(GameLoop, nullptr)) {
        ReportLog("thGame start failed");
        RequestClose();
        return;
    }
    // The mailbox exists before the thread runs, so the first post already succeeds.
    while (!platform::PostThreadMessage(thGame.ThreadId(), WM_APP, 0, 0)) {
        if (!thGame.IsRunning()) break;
    }
}

WPARAM RunMessageLoop() {
    for (;;) {
        platform::PumpWindowEvents();
        platform::PresenterServe();
        platform::Msg msg;
        if (platform::PeekWindowMessage(msg)) {
            if (msg.message == WM_QUIT) return msg.wParam;
            // A frame handed over before the close was asked for is shown (and dumped) before the
            // window goes, not dropped as the close wins a race with the pass above: a run that
            // closes after its frames shows the last of them every time.
            if (msg.message == WM_CLOSE) platform::PresenterServe();
            MainWndProc(msg.message, msg.wParam, msg.lParam);
        } else if (!g_bAppActive) {
            platform::WaitWindowEvents(100);
            continue;
        } else {
            ProcessDialogRequests();
        }
        // Sleep(1), woken early by posts, sends and window events.
        platform::WaitWindowEvents(1);
    }
}

enum class Instance { kOwn, kNoLock, kDeclined, kNotClosed };

// Runs before the report log is opened: a start that does not get the lock must leave the running
// copy's log as it is.
Instance AcquireSingleInstance() {
    int holder = 0;
    platform::LockResult result = platform::AcquireInstanceLock(holder);
    if (result == platform::LockResult::kAcquired) return Instance::kOwn;
    // A read-only game folder, or no file in the lock's place: the player runs, but cannot keep a
    // second copy out.
    if (result == platform::LockResult::kFailed) return Instance::kNoLock;
    int answer = ShowMesBox(
        "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nWould you like to restart the game?",
        "二重起動", MB_YESNO);
    if (answer != IDYES) return Instance::kDeclined;
    // The running copy closes the normal way and saves; it is never killed. A copy that let go of
    // the lock meanwhile has no one left to ask.
    bool asked = holder == 0 || platform::AskInstanceToClose(holder);
    if (!asked || !platform::WaitInstanceLock(kInstanceCloseWaitMs)) {
        ShowMesBox("プログラムの終了に失敗しました。", "二重起動", MB_OK);
        return Instance::kNotClosed;
    }
    return Instance::kOwn;
}

bool IsOption(const std::string& arg, const char* name) { return arg == name; }

const char kUsage[] =
    "usage: player [--game-dir DIR] [STAGE_FILE]\n"
    "  --game-dir DIR  play the game in DIR (a folder with data/ or default/ in it);\n"
    "                  without it, the player's own folder if it is one, else the current folder\n"
    "  STAGE_FILE      test play of one stage, a path relative to the game folder\n"
    "                  (data\\lvd7\\FILE); its start and end are reported on standard output\n"
    "  -h, --help      print this and end\n"
    "A display is needed; SDL_VIDEODRIVER=dummy runs without one (headless).\n"
    "Environment for scripted and headless runs:\n"
    "  PLAYER_EXIT_AFTER_FRAMES=n     close after n frames\n"
    "  PLAYER_FRAME_DUMP=DIR          write shown frames as PNG (PLAYER_FRAME_DUMP_EVERY=n)\n"
    "  PLAYER_INPUT_SCRIPT=FILE       keys, one \"FRAME down VK\" or \"FRAME up VK\" a line\n"
    "  PLAYER_DIALOG_SCRIPT=FILE      answers for dialogs and message boxes\n"
    "  PLAYER_SEED=n                  the seed of every stage setup outside replay playback\n"
    "  PLAYER_STATE_HASH=FILE         one line per stage-play frame\n"
    "  PLAYER_UNPACED=1               frames without waiting for their time\n"
    "  PLAYER_SOUND_TRACE=FILE        what the game asked to play\n"
    "  PLAYER_SCENE_TRACE=FILE        scene kinds and phases as they change\n"
    "  PLAYER_DIALOG_TRACE=FILE       one line per dialog frame drawn\n"
    "  PLAYER_FRAME_COUNT=FILE        the count of frames shown so far\n"
    "  PLAYER_BUILTIN_MIDI=1          MIDI music through the built-in sequencer\n"
    "  SDL_AUDIODRIVER=dummy          no sound card\n"
    "A relative FILE or DIR above is taken from the folder the player was started in.\n"
    "Errors are also written to Report_Game.txt in the game folder (Shift-JIS: iconv -f CP932).\n"
    "Exit status: 0 after a normal close, 1 when the start failed or an error closed the game,\n"
    "2 for a command line it cannot use or a folder that holds no game (neither data nor default).\n";

// The variables above that name a file or folder.
const std::vector<const char*> kPathVariables{"PLAYER_FRAME_DUMP", "PLAYER_INPUT_SCRIPT", "PLAYER_DIALOG_SCRIPT",
                                              "PLAYER_STATE_HASH", "PLAYER_SOUND_TRACE",  "PLAYER_SCENE_TRACE",
                                              "PLAYER_DIALOG_TRACE", "PLAYER_FRAME_COUNT"};

}  // namespace

const std::vector<InitStep>& InitApplicationSteps() { return kSteps; }

int ExitAfterFrames() { return g_exitAfterFrames; }

void CountShownFrame() {
    platform::TraceShownFrame();
    // The run's end was chosen beforehand: nobody is there to be asked whether to quit.
    if (++g_nFramesShown == g_exitAfterFrames && g_exitAfterFrames > 0)
        platform::PostWindowMessage(WM_CLOSE, CLOSE_BY_SIGNAL, 0);
}

bool FrameLimitReached() { return g_exitAfterFrames > 0 && g_nFramesShown >= g_exitAfterFrames; }

cLaunch ParseCommandLine(const std::vector<std::string>& args) {
    cLaunch launch;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsOption(arg, "--help") || IsOption(arg, "-h")) {
            launch.help = true;
            return launch;
        }
        if (IsOption(arg, "--game-dir")) {
            if (i + 1 >= args.size()) {
                launch.error = "--game-dir needs a folder";
                return launch;
            }
            launch.gameDir = args[++i];
            launch.gameDirGiven = true;
        } else if (arg.rfind("--game-dir=", 0) == 0) {
            launch.gameDir = arg.substr(11);
            launch.gameDirGiven = true;
        } else if (!arg.empty() && arg[0] == '-') {
            launch.error = "unknown option " + arg;
            return launch;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() > 1) {
        launch.error = "only one stage file can be played";
        return launch;
    }
    if (positional.size() == 1) {
        // A stage path alone is the editor's test play; the game's paths are Shift-JIS.
        launch.nCmdShow = SW_SHOW;
        std::string sjis;
        launch.commandLine = platform::Utf8ToSjis(positional[0], sjis) ? sjis : positional[0];
    }
    return launch;
}

int PlayerMain(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    cLaunch launch = ParseCommandLine(args);
    if (launch.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!launch.error.empty()) {
        std::fprintf(stderr, "player: %s\n%s", launch.error.c_str(), kUsage);
        return 2;
    }
    // While the player has no other thread.
    platform::StartBoxHelper();
    // The player works in the game folder from here on; a file named for the run is the start folder's.
    platform::AnchorPathVariables(kPathVariables);
    std::string folder = platform::ChooseGameFolder(launch.gameDirGiven ? launch.gameDir.c_str() : nullptr);
    if (folder.empty() || !platform::ChangeCurrentFolder(folder)) {
        std::fprintf(stderr, "player: no game folder %s\n", launch.gameDir.c_str());
        return 2;
    }
    // Nothing is written (lock file, report log, data folder) into a folder that holds no game.
    if (!platform::IsGameFolder(".")) {
        std::fprintf(stderr, "player: %s is not a game folder: it has neither data nor default in it (see --help)\n",
                     launch.gameDirGiven ? launch.gameDir.c_str() : folder == "." ? "the current folder" : folder.c_str());
        return 2;
    }
    std::string why;
    if (!platform::FindDisplay(why)) {
        std::fprintf(stderr,
                     "player: no display to show the game on (%s); start it on a desktop, or set "
                     "SDL_VIDEODRIVER=dummy to run without a window\n",
                     why.c_str());
        return APP_EXIT_FAILED;
    }
    if (const char* frames = std::getenv("PLAYER_EXIT_AFTER_FRAMES")) g_exitAfterFrames = std::atoi(frames);
    if (const char* unpaced = std::getenv("PLAYER_UNPACED")) SetUnpaced(std::atoi(unpaced) != 0);
    platform::InstallCloseSignal();
    return WinMain(launch.nCmdShow, launch.commandLine);
}

void NotifyEditorStart() {
    std::printf("testplay start 1\n");
    std::fflush(stdout);
}

void NotifyEditorEnd(int value) {
    std::printf("testplay end %d\n", value);
    std::fflush(stdout);
}

void SuspendAllThreads() {
    thGame.Suspend();
    thPause.Suspend();
    thRanking.Suspend();
    thLoad.Suspend();
}

void ResumeAllThreads() {
    thGame.Resume();
    thPause.Resume();
    thRanking.Resume();
    thLoad.Resume();
}

bool InitApplication(int nCmdShow) {
    g_nCmdShow = nCmdShow;
    for (const InitStep& step : kSteps) {
        if (step.run && !step.run(g_nCmdShow)) return false;
        // A fatal error raised inside a step closes through the queue, which nobody reads yet.
        if (g_bClosing) return false;
    }
    return true;
}

void ExitApplication() {
    if (g_bStarted && !g_bClosing) {
        if (!g_ReplaySettings.SaveToFile(PathTable[PATH_REPLAY_DAT])) ReportSaveFailureAtClose(PathTable[PATH_REPLAY_DAT]);
        if (!g_FreeSettings.SaveToFile(PathTable[PATH_FREE_DAT])) ReportSaveFailureAtClose(PathTable[PATH_FREE_DAT]);
    }
    g_Bgm.Release();
    DS_Release();
    g_SceneManager.Destroy();
    for (cFont& font : Fonts) font.Release();
    for (DDSURFACEDATA& sheet : DigitSheets) DDReleaseSD(&sheet);
    DDEnd();
    UnhookKeyboard();
    platform::StopJoysticks();
}

unsigned GameLoop(void*) {
    for (;;) {
        platform::Msg msg;
        if (platform::PeekMessage(msg)) {
            if (msg.message == WM_QUIT) {
                DebugLog("GameLoop WM_QUIT!");
                return 1;
            }
            continue;
        }
        if (platform::QuitRequested()) return 1;
        if (!g_bAppActive || FrameLimitReached()) {
            platform::Sleep(1);
            continue;
        }
        if (!FrameStep()) {
            g_bFrameFailed = 1;
            platform::PostWindowMessage(WM_CLOSE, 0, 0);
            return 1;
        }
        CountShownFrame();
    }
}

int WinMain(int nCmdShow, const std::string& commandLine) {
    SetDebugLog(0, "EC_Game.txt");
    platform::InitWindowThread();
    platform::SetWindowProc(MainWndProc);
    const Instance instance = AcquireSingleInstance();
    if (instance == Instance::kDeclined || instance == Instance::kNotClosed) {
        platform::ReleaseInstanceLock();
        return instance == Instance::kDeclined ? 0 : APP_EXIT_FAILED;
    }

    const char* const reportName = "Report_Game.txt";
    std::string reportPath = reportName;
    if (!MakeFullPath(reportPath) || !OpenReportLog(platform::ResolveProjectPath(reportPath).c_str())) {
        // Most of the game's messages are shown only once the report log has taken them: without
        // one the game would fail without a word, so it does not start.
        ErrorBox("%s の作成に失敗しました！", reportName);
        platform::ReleaseInstanceLock();
        return APP_EXIT_FAILED;
    }
    ReportLog("App : ver %s", APP_VERSION_TEXT);
    WriteSystemReport();
    if (instance == Instance::kNoLock) {
        // Whatever is in the lock's place but a file is left alone; the user learns that a second copy
        // is no longer kept out.
        const char* const noLock = "player.lock の作成に失敗しました！二重起動の確認なしで続けます";
        ReportLogText(noLock);
        TellOnStandardError(noLock);
    }

    if (nCmdShow == SW_SHOW) {
        g_bTestPlay = 1;
        g_strCommandLine = commandLine;
    } else {
        g_bTestPlay = 0;
    }

    g_AppWindow.Setup(SCREEN_WIDTH, SCREEN_HEIGHT, 100, 100, SCREEN_WIDTH, SCREEN_HEIGHT,
                      APP_WINDOW_STYLE, 0, 0, 0, 0, 0);
    if (!platform::CreateMainWindow(APP_WINDOW_X, APP_WINDOW_Y, SCREEN_WIDTH, SCREEN_HEIGHT)) {
        ErrorBoxText("ウインドウが生成出来ません！");
        platform::ReleaseInstanceLock();
        return APP_EXIT_FAILED;
    }
    platform::PresenterInit(platform::MainSdlWindow());
    g_AppWindow.m_hWnd = MainWindowHandle();
    g_AppWindow.m_nPosX = APP_WINDOW_X;
    g_AppWindow.m_nPosY = APP_WINDOW_Y;
    MainWndProc(WM_CREATE, 0, 0);
    g_AppWindow.CenterOnDesktop();
    if (g_bTestPlay) NotifyEditorStart();

    if (!InitApplication(nCmdShow)) {
        ExitApplication();
        if (g_bTestPlay) NotifyEditorEnd(0);
        // No window is left behind: the end report is the only trace of a failed start.
        g_AppWindow.m_hWnd = nullptr;
        g_hWnd = nullptr;
        platform::DestroyMainWindow();
        platform::ReleaseInstanceLock();
        return g_bStartCancelled && platform::LostDisplay().empty() ? 0 : APP_EXIT_FAILED;
    }

    g_bStarted = 1;
    StartGameThread();
    WPARAM quitCode = RunMessageLoop();
    ExitApplication();
    platform::ReleaseInstanceLock();
    // A lost display closes the game as a signal does, but it is a failure all the same.
    const bool failed = g_bClosing || g_bFrameFailed || !platform::LostDisplay().empty();
    return failed ? APP_EXIT_FAILED : static_cast<int>(quitCode);
}

void ResetAppForTest() {
    g_bTestPlay = 0;
    g_strCommandLine.clear();
    g_bStarted = 0;
    g_bStartStage = 0;
    g_bStartStageToTitle = 0;
    g_nWindowMode = 0;
    g_nScreenBpp = 0;
    g_bDDTimerPacing = 0;
    g_exitAfterFrames = 0;
    g_nFramesShown = 0;
    g_nCmdShow = SW_SHOWNORMAL;
    g_bStartCancelled = 0;
    g_bFrameFailed = 0;
}
