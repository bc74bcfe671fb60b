/*
 * Runs the game frame by frame and looks after the effects that go with it: palette, flash
 * colours, music requests and the frame rate display. A frame waits for its time, polls input,
 * makes the scene of the current kind the one that exists, updates it and presents the picture.
 * Scenes come from a table of factories, which must be filled before the first frame or no scene
 * appears. g_pScenePlay follows the life of the stage play scene, and polling and presenting
 * consult it. Most drawing steps branch on the active back-end, lpDTCon for Direct3D or lpDDCon
 * for DirectDraw.
 */
#include "app/SceneManager.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/KeyConfig.h"
#include "app/SystemIni.h"
#include "base/Log.h"
#include "base/StrFormat.h"
#include "base/Timing.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "gfx/Restore.h"
#include "gfx/SpriteBatch.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "scenes/MenuScene.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "scenes/SceneOption.h"
#include "scenes/SceneReplayList.h"
#include "scenes/SceneSaveSlot.h"
#include "scenes/SceneStageFiles.h"
#include "scenes/SceneStageSelect.h"
#include "scenes/SceneTitle.h"
#include "scenes/SceneTrace.h"
#include "scenes/SceneWorldMap.h"
#include "scenes/StageImages.h"
#include "sysdata/OptionData.h"
#include "sysdata/SystemData.h"

cSceneManager g_SceneManager;
std::array<FlashColor, FLASH_COLORS> FlashColorTable{};

namespace {

std::array<SceneFactory, SCENE_KINDS> g_sceneFactories;

constexpr const char* PALETTE_BITMAP = "bmp\\plt\\Palette.bmp";

// Frame counter: the last 16 frame times and their mean.
std::array<unsigned, FPS_AVERAGE_FRAMES> g_frameTimes{};
int g_nFrameTimeIndex = 0;
unsigned g_nFrameTimeAverage = 0;

// Flash colour pulse: intensity and direction of entries 1-9, and the phase of the four colours.
constexpr int FLASH_FOUR_COLORS = 9;
constexpr int D3DTOP_ADD_VALUE = 7;
constexpr int D3DTOP_SUBTRACT_VALUE = 10;
std::array<int, FLASH_COLORS> g_nFlashIntensity{};
std::array<bool, FLASH_COLORS> g_bFlashFalling{};
int g_nFourColorPhase = 0;

// 8-bit colour cycling: every 6th call turns the eight groups of four entries from 208.
constexpr int CYCLE_FIRST = 208, CYCLE_GROUPS = 8, CYCLE_GROUP = 4, CYCLE_PERIOD = 6;
int g_nCycleCount = 0;

constexpr int LOADING_SLOT = 45;

bool IsSceneKind(int kind) { return kind >= 0 && kind < SCENE_KINDS; }

}  // namespace

void RegisterScenes() {
    SetSceneFactory(SCENE_TITLE, [] { return std::make_unique<cSceneTitle>(); });
    SetSceneFactory(SCENE_WORLDMAP, [] { return std::make_unique<cSceneWorldMap>(); });
    SetSceneFactory(SCENE_SAVESLOT, [] { return std::make_unique<cSceneSaveSlot>(); });
    SetSceneFactory(SCENE_STAGESELECT, [] { return std::make_unique<cSceneStageSelect>(); });
    SetSceneFactory(SCENE_STAGEFILES, [] { return std::make_unique<cSceneStageFiles>(); });
    SetSceneFactory(SCENE_REPLAYLIST, [] { return std::make_unique<cSceneReplayList>(); });
    SetSceneFactory(SCENE_PLAY, [] { return std::make_unique<cScenePlay>(); });
    SetSceneFactory(SCENE_OPTION, [] { return std::make_unique<cSceneOption>(); });
    InstallPlayDialogHooks();
}

// A kind out of range is ignored. Setting a factory again replaces the old one but leaves a scene
// already created in place.
void SetSceneFactory(int kind, SceneFactory factory) {
    if (IsSceneKind(kind)) g_sceneFactories[kind] = std::move(factory);
}

// Goes through Destroy so that the scenes go in its order and g_pScenePlay is cleared along with
// its scene.
cSceneManager::~cSceneManager() { Destroy(); }

cScene* cSceneManager::Scene(int kind) const { return IsSceneKind(kind) ? m_pScene[kind].get() : nullptr; }

void cSceneManager::DeleteScene(int kind) {
    if (!m_pScene[kind]) return;
    // Cleared before the scene is destroyed, so nothing called from its destructor can reach the
    // dying object through the pointer.
    if (kind == SCENE_PLAY) g_pScenePlay = nullptr;
    m_pScene[kind].reset();
}

int cSceneManager::Update() {
    WaitFrameTimer();
    StopwatchStart();
    // While lost surfaces cannot be restored the frame ends here with 0: no input, no scene
    // update, no present.
    if (lpDDCon && !RestoreSurfaces()) return 0;
    PollInput(InputStates);
    // The change is made ahead of the update, so a scene that sets m_nScene while updating lives
    // until the next frame instead of being deleted under its own running code.
    RunClosingOnThrow([this] { ChangeScene(m_nScene); });
    if (cScene* scene = Scene(m_nScene)) RunClosingOnThrow([scene] { scene->Update(); });
    // Looked up again because the update may have changed m_nScene; the new kind has no object
    // yet, and its phase is then traced as -1.
    const cScene* shown = Scene(m_nScene);
    SceneTraceStep(m_nScene, shown ? shown->m_nPhase : -1);
    const int fps = CountFps(1);
    const int frameTime = MeasureFrameTime(1);
    if (g_pScenePlay) g_pScenePlay->SetFrameCounter(fps);
    if (const int showFps = g_SystemIni.m_nShowFps) {
        const unsigned average = FpsAverageAdd(static_cast<unsigned>(frameTime));
        if (showFps == 2) DrawTextF(&Fonts[0], &BackBuffer, 549, 469, "FPS%2d(%2d)", fps, average);
        else DrawTextBoxF(&Fonts[1], &BackBuffer, 495, 463, 0, 0, "FPS%2d(%2d)", fps, average);
    }
    Present();
    return 1;
}

// Called every frame, and does nothing more once the wanted scene exists. The others are deleted
// before the new one is created, so two scenes are not held at once. A kind out of range deletes
// all scenes and creates none.
void cSceneManager::ChangeScene(int kind) {
    static const int kDeleteOrder[SCENE_KINDS] = {0, 2, 1, 3, 4, 5, 6, 7};
    for (int k : kDeleteOrder) {
        if (k != kind) DeleteScene(k);
    }
    if (!IsSceneKind(kind) || m_pScene[kind]) return;
    const SceneFactory& factory = g_sceneFactories[kind];
    if (!factory) return;
    // Only running out of memory is handled here, leaving the slot empty; any other exception
    // passes to the caller.
    try {
        m_pScene[kind] = factory();
    } catch (const std::bad_alloc&) {
        OutOfMemory();
        return;
    }
    // Set after the factory returns, so the pointer is still null while the scene's constructor
    // runs.
    if (kind == SCENE_PLAY) g_pScenePlay = dynamic_cast<cScenePlay*>(m_pScene[kind].get());
}

// Same work as ChangeScene without a kind to keep, but in another order: the stage play goes last,
// after the options.
void cSceneManager::Destroy() {
    static const int kMemberOrder[SCENE_KINDS] = {0, 1, 2, 3, 4, 5, 7, 6};
    for (int k : kMemberOrder) DeleteScene(k);
}

void cSceneManager::Present() {
    if (lpDTCon) {
        // In full screen the present handles the loss itself.
        if (!DDPresent(m_nFrameRate, 0, 0) && g_nWindowMode)
            platform::SendWindowMessage(WM_USER_RESTORE_DEVICE, 0, 0);
        return;
    }
    if (!lpDDCon) return;
    // Above 60 frames a second the timer alone paces: waiting for the screen would halve the rate.
    const bool fastStage = g_pScenePlay && m_nFrameRate > FRAME_RATE_DEFAULT;
    // In a window only a fast stage drops the wait for the screen; in full screen timer pacing
    // drops it as well.
    if (g_nWindowMode) DDSubmitFrame(!fastStage);
    else DDSubmitFrame(!(g_bDDTimerPacing || fastStage));
}

// Returns 1 when nothing was lost. Otherwise the surfaces come back first and their pictures after
// them; the first step that fails ends the chain with 0.
int cSceneManager::RestoreSurfaces() {
    if (lpDTCon || !PrimarySD.bLost) return 1;
    if (!DDRestore()) return 0;
    return RestorePlayImages() && RestorePictureSurfaces() && RestoreMenuSurfaces() && RestoreMessageSurfaces();
}

void cSceneManager::PollInput(CheckedVector<cInputState>& states) {
    platform::BeginInputPoll();
    platform::InputScriptStep();
    // A joystick scan can stall a frame, so none is started while a stage is being played.
    const bool playing = m_nScene == SCENE_PLAY && g_pScenePlay && g_pScenePlay->m_nPhase == SCENE_PLAY_PHASE_PLAYING;
    // With the scan option off, InitJoysticks runs on the first poll outside play and not again.
    // With it on, it runs at each such poll and its own countdown spaces the scans.
    if ((g_OptionData.m_bJoyScan || !m_bJoysticksScanned) && !playing) {
        m_bJoysticksScanned = true;
        InitJoysticks(m_nFrameRate, states);
    }
    // Polling again after this would overwrite the words built from the bindings.
    if (PollWithKeyConfig(states)) return;
    // Controller 0 alone gets the keyboard; otherwise one key would act for every controller.
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        PollController(states[i], i == 0 ? INPUT_DEVICE_JOYSTICK | INPUT_DEVICE_KEYBOARD : INPUT_DEVICE_JOYSTICK);
    }
}

void WaitFrameTimer() {
    // The Direct3D back-end paces inside its present; everything else (no display yet too) here.
    if (lpDTCon) return;
    // A negative rate becomes 0, as the cast would turn it into a huge one.
    const unsigned rate = g_SceneManager.m_nFrameRate > 0 ? static_cast<unsigned>(g_SceneManager.m_nFrameRate) : 0;
    while (!LimitFrameRate(rate)) {
        // Ends the wait early so that a slow or stuck rate does not hold up closing.
        if (platform::QuitRequested()) return;
        platform::Sleep(1);
    }
}

void RequestBgm(int number, uint8_t loop, int slot, int force) {
    cSceneManager& m = g_SceneManager;
    // A request is dropped only when the same tune was already looping and is to loop again: tune
    // 5 looped twice sends one message, but 5 without loop is sent again. Number 0 and forced
    // requests always go out.
    if (!force && number && loop && number == m.m_nLastBgm && m.m_nLastBgmLoop) return;
    // Stored before sending, since the message carries just the slot and the force flag.
    m.m_nLastBgm = number;
    m.m_nLastBgmLoop = loop;
    platform::SendWindowMessage(WM_USER_BGM, static_cast<platform::WPARAM>(slot), force ? 1 : 0);
}

int LoadHbtPalette(int n) {
    // Other modes have no 8-bit palette to load, which counts as success.
    if (lpDTCon || !lpDDCon || g_nDDBpp != 8) return 1;
    std::string file;
    // -3 gives hbt-03.dat and 3 gives hbt03.dat. Subtracting as unsigned also holds for the lowest
    // int, whose negation would overflow.
    if (n < 0) StrFormat(file, "bmp\\hbt\\hbt-%02u.dat", 0u - static_cast<unsigned>(n));
    else StrFormat(file, "bmp\\hbt\\hbt%02d.dat", n);
    if (!DDLoadBlendTable(BlendTable, file.c_str())) {
        ErrorBox("%s の読み込みに失敗！", file.c_str());
        return 0;
    }
    if (!DDLoadPaletteFromFile(PaletteEntries, PALETTE_BITMAP, g_nWindowMode)) {
        DebugLogText("DDLoadPaletteFromFile失敗");
        return 0;
    }
    // Groups of 16 from entry 16 to 207; a number past the last group would copy from beyond the
    // 256 entries, so it takes the last group.
    constexpr int kFirst = 16, kLast = 207, kGroup = 16, kRotations = 12;
    // Negative numbers load a blend table of their own but all take shift 0.
    const int shift = std::clamp(n, 0, HBT_NUMBER_MAX);
    if (shift < kRotations) {
        DDRotatePalette(PaletteEntries, kFirst, kLast, shift * kGroup, 0, PaletteEntries);
    } else {
        // Shift 12 starts at entry 16, shift 13 at 32. That one group then fills all twelve groups
        // from 16 to 207.
        const int from = (shift - (kRotations - 1)) * kGroup;
        // The source group lies inside the range being filled, so it is copied aside first.
        PALETTEENTRY group[kGroup];
        std::copy_n(PaletteEntries + from, kGroup, group);
        for (int at = kFirst; at <= kLast; at += kGroup) std::copy_n(group, kGroup, PaletteEntries + at);
    }
    // AnimatePalette turns and sends this copy; left stale, it would bring the old colours back at
    // the next cycle.
    std::copy_n(PaletteEntries, DD_PALETTE_SIZE, PaletteBackup);
    // 255 entries: the last one keeps its value.
    if (lpDDPalette) lpDDPalette->SetEntries(0, DD_PALETTE_SIZE - 1, PaletteBackup);
    return 1;
}

void AnimateFlashColors(int step) {
    // Entry 0 is left alone. Each entry gets its colour from the current intensity before the step
    // is applied.
    for (int i = 1; i < FLASH_COLORS; ++i) {
        const uint32_t v = static_cast<uint32_t>(std::clamp(g_nFlashIntensity[i], 0, 255));
        uint32_t r = 0, g = 0, b = 0;
        switch (i) {
        case 1: case 2: r = g = b = v; break;
        case 3: r = v; break;
        case 4: g = v; break;
        case 5: b = v; break;
        case 6: r = g = v; break;
        case 7: r = v; b = v / 4; break;
        case 8: r = v / 4; b = v; break;
        default:
            switch (g_nFourColorPhase) {
            case 0: r = v; break;
            case 1: g = v; break;
            case 2: b = v; break;
            default: r = g = v; break;
            }
        }
        // Alpha, red, green, blue from the top byte down: entry 7 at intensity 200 has blue 50 and
        // becomes 0xFFC80032.
        FlashColorTable[i].dwDiffuse = 0xFF000000u | r << 16 | g << 8 | b;
        FlashColorTable[i].nColorOp = i == 2 ? D3DTOP_SUBTRACT_VALUE : D3DTOP_ADD_VALUE;

        // A step that would reach either end is not made; it only turns the direction.
        int& n = g_nFlashIntensity[i];
        // With step 100 the successive calls show 0, 100, 200, 200, 100, 100, 200: the value is
        // held for one call at each turn and does not come back to 0.
        if (!g_bFlashFalling[i]) {
            if (n + step >= 255) g_bFlashFalling[i] = true;
            else n += step;
        } else if (n - step <= 0) {
            g_bFlashFalling[i] = false;
            // The colour moves on at the low end of the pulse, where the jump shows least: red,
            // green, blue, yellow, then red again.
            if (i == FLASH_FOUR_COLORS) g_nFourColorPhase = (g_nFourColorPhase + 1) % 4;
        } else {
            n -= step;
        }
    }
}

void AnimatePalette() {
    if (lpDTCon) {
        AnimateFlashColors(g_SystemData.m_nPaletteAnimStep);
        return;
    }
    if (!lpDDCon || !g_SystemData.m_bPaletteAnim || g_nDDBpp != 8) return;
    // Five calls pass and the sixth turns the colours, so a group of four is back where it began
    // after 24 calls.
    if (++g_nCycleCount < CYCLE_PERIOD) return;
    g_nCycleCount = 0;
    for (int g = 0; g < CYCLE_GROUPS; ++g) {
        const int first = CYCLE_FIRST + g * CYCLE_GROUP;
        DDRotatePalette(PaletteBackup, first, first + CYCLE_GROUP - 1, 1, 0, PaletteBackup);
    }
    // Only entries 208-239 are sent, the 32 that the loop has turned.
    if (lpDDPalette)
        lpDDPalette->SetEntries(CYCLE_FIRST, CYCLE_GROUPS * CYCLE_GROUP, PaletteBackup + CYCLE_FIRST);
}

void RedrawScreen() {
    DDSURFACEDATA& loading = SurfaceSlots[LOADING_SLOT];
    // A slot has a separate surface for each back-end, so the active one decides which is tested.
    // Without a loaded picture nothing is drawn or presented.
    const bool exists = lpDTCon ? loading.lpDT && loading.lpDT->lpTexture : loading.lpDDS && loading.lpDDS->lpSurface;
    if (!exists) return;
    DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &loading, 0, 0, DDBLT_FLAG_KEY);
    g_SceneManager.Present();
}

unsigned FpsAverageAdd(unsigned frameTime) {
    g_frameTimes[g_nFrameTimeIndex] = frameTime;
    // The mean is renewed on every 16th call and repeated in between; the first 15 calls return 0.
    // Fifteen times of 16 and one of 32 sum to 272 and give 17. The shift by 4 is a division by
    // 16, so it must change along with FPS_AVERAGE_FRAMES.
    if (++g_nFrameTimeIndex >= FPS_AVERAGE_FRAMES) {
        g_nFrameTimeIndex = 0;
        unsigned sum = 0;
        for (unsigned t : g_frameTimes) sum += t;
        g_nFrameTimeAverage = sum >> 4;
    }
    return g_nFrameTimeAverage;
}

void ResetSceneManagerForTest() {
    cSceneManager& m = g_SceneManager;
    // Scenes are deleted before the fields and tables they may use are cleared.
    m.Destroy();
    m.m_nScene = m.m_nNextScene = m.m_nReturnScene = m.m_nPlayMode = m.m_nPlayKind = 0;
    m.m_nSelectRow = m.m_nSelectTopRow = m.m_bRanking = m.m_nFrameRate = m.m_nFadeSpeed = 0;
    m.m_nLastBgm = m.m_nLastBgmLoop = 0;
    m.m_bJoysticksScanned = false;
    // After this no kind can be created until factories are set again. The joystick scan's
    // countdown is not touched here; it has its own reset.
    g_sceneFactories = {};
    g_frameTimes = {};
    g_nFrameTimeIndex = 0;
    g_nFrameTimeAverage = 0;
    FlashColorTable = {};
    g_nFlashIntensity = {};
    g_bFlashFalling = {};
    g_nFourColorPhase = 0;
    g_nCycleCount = 0;
}
