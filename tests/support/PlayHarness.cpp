/*
 * Runs the player inside the test's process: it writes a sample game into a scratch folder, resets
 * what an earlier run left in globals, starts the application and steps the scene manager once per
 * frame. Start and StartAtTitle differ in the files and System.ini text they prepare, and both end
 * in Launch. One of them has to succeed before Run or LoadReplaysForPlayback, which work in that
 * folder and on the started game. Stop takes everything down, and also runs before each new start
 * and on destruction. Since the player's state is global, only one harness can be running at a
 * time.
 */
#include "PlayHarness.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "SampleGame.h"
#include "TestProject.h"
#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Log.h"
#include "base/Timing.h"
#include "gfx/Fade.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "platform/Keyboard.h"
#include "platform/Presenter.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"
#include "records/StageData.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "sysdata/OptionData.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"

namespace testsupport {

namespace {
constexpr const char* kHashFile = "state_hash.txt";
constexpr const char* kStage = "data\\lvd7\\harness.lvd7_1010";
}  // namespace

PlayHarness::~PlayHarness() { Stop(); }

bool PlayHarness::Start(unsigned seed, const std::function<void(cStageData&)>& change, const std::string& display,
                        const std::function<void()>& prepare) {
    // The earlier run has to end before its folder is replaced on the next line.
    Stop();
    m_pFolder = std::make_unique<ScratchFolder>();
    if (!WriteSampleGame().empty() || !WriteTestStage(kStage, change)) return false;
    // Runs when the sample files exist and before the player starts, so its changes are what the
    // player loads.
    if (prepare) prepare();
    return Launch(display + "FreeStage=" + kStage + "\r\nExit\r\n", seed);
}

bool PlayHarness::StartAtTitle(const std::function<void()>& prepare, bool direct3d, int fullScreenBpp) {
    Stop();
    m_pFolder = std::make_unique<ScratchFolder>();
    if (!WriteSampleGame().empty()) return false;
    if (prepare) prepare();
    const std::string screen = fullScreenBpp ? "WindowMode=0\r\nBpp=" + std::to_string(fullScreenBpp) : "WindowMode=1";
    // Without the frame counter, which shows how fast this machine happens to be, a frame is the
    // same on every run.
    return Launch(std::string("Direct3D=") + (direct3d ? "1" : "0") + "\r\n" + screen + "\r\nShowFps=0\r\nExit\r\n", 1);
}

bool PlayHarness::Launch(const std::string& systemIni, unsigned seed) {
    m_bCloseRequested = false;
    // Requests stay readable after Stop and are dropped only here, at the next launch.
    m_Requests.clear();
    m_pFolder->WriteFile("System.ini", systemIni);
    platform::ResetWindowQueueForTest();
    platform::InitWindowThread();
    ResetAppForTest();
    // A run cut short mid-fade would hand its fade on to the next run.
    DDResetFadesForTest();
    // Nor may an earlier run's palette, transparent colour or glyph-cache choice stand in for this one's.
    std::fill(std::begin(PaletteEntries), std::end(PaletteEntries), PALETTEENTRY{});
    std::fill(std::begin(PaletteBackup), std::end(PaletteBackup), PALETTEENTRY{});
    g_dwDDColorKey = 0;
    BuildFontTable();
    ResetSceneManagerForTest();
    // No pad of an earlier run is remembered: a start finds the pads anew.
    ResetJoystickScanForTest();
    for (cInputState& state : InputStates) state.m_bJoystick = 0;
    SetPlaySeedForTest(1, seed);
    SetUnpaced(true);
    // Nobody hands this thread's window messages to the window procedure: the application counts
    // as active from the start, so the modal loops run their frames.
    g_bAppActive = 1;
    if (!platform::CreateMainWindow(100, 100, 640, 480)) return false;
    platform::PresenterInit(platform::MainSdlWindow());
    g_AppWindow.m_hWnd = MainWindowHandle();
    // Set before InitApplication, so that Stop also cleans up after an initialisation that fails
    // halfway.
    m_bStarted = true;
    if (!InitApplication(SW_SHOWNORMAL)) return false;
    // Installed after InitApplication, so m_Requests starts with the requests made once the
    // application is up. Every message is answered with 0, and those other than the two kinds are
    // dropped.
    platform::SetWindowProc([this](uint32_t message, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
        if (message == WM_USER_PLAY_SE || message == WM_USER_BGM) m_Requests.push_back({message, w, l});
        return 0;
    });
    return true;
}

std::vector<std::string> PlayHarness::Run(int frames, const std::string& script,
                                          const std::function<void()>& afterFrame) {
    platform::SetInputScriptForTest(script);
    SetStateHashFileForTest(m_pFolder->Path() + "/" + kHashFile);
    for (int i = 0; i < frames && !g_bClosing; ++i) {
        g_SceneManager.Update();
        // This thread is the window thread: it shows the frame that a windowed display waits for.
        platform::PresenterServe();
        // The queue is emptied every frame, and |= keeps a close request that later messages
        // follow.
        platform::Msg msg;
        while (platform::PeekWindowMessage(msg)) m_bCloseRequested |= msg.message == WM_CLOSE;
        // The closing frame gets no afterFrame call. The flag stays set until the next launch, so
        // another Run before that ends after a single update.
        if (m_bCloseRequested) break;
        if (afterFrame) afterFrame();
    }
    SetStateHashFileForTest("");
    std::vector<std::string> lines;
    std::ifstream in(m_pFolder->Path() + "/" + kHashFile);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void PlayHarness::Stop() {
    if (m_bStarted) {
        // Taken down in the reverse order of Launch: the application first, then the presenter,
        // and last the window it draws to.
        ExitApplication();
        platform::PresenterShutdown();
        platform::DestroyMainWindow();
        m_bStarted = false;
    }
    SetUnpaced(false);
    SetPlaySeedForTest(0, 0);
    platform::SetInputScriptForTest("");
    platform::ResetKeyboardForTest();
    g_bClosing = 0;
    platform::ResetWindowQueueForTest();
    // The folder goes last, so the application still has its files while it exits.
    m_pFolder.reset();
}

bool PlayHarness::LoadReplaysForPlayback(const std::string& fileA, const std::string& fileB) {
    Folder().WriteFile("user_data/rcd7/a.rcd7_1010", fileA);
    Folder().WriteFile("user_data/rcd7/b.rcd7_1010", fileB);
    g_vReplayList = {{"user_data\\rcd7\\a.rcd7_1010", "a.rcd7_1010"},
                     {"user_data\\rcd7\\b.rcd7_1010", "b.rcd7_1010"}};
    g_ReplaySettings.m_nReplayIndex = 0;
    g_OptionData.m_nReplayOrder = 0;
    g_OptionData.m_nMessageWait = 0;
    g_bStartStage = 0;
    g_SceneManager.m_nPlayMode = 4;
    g_SceneManager.m_nPlayKind = 3;
    // Only A is read here, and its stage, settings and save data replace the global ones; B is
    // merely listed.
    if (ReadReplayFile(g_CurReplay, g_vReplayList[0].m_strPath, g_StageData, g_StageSettings, g_SaveData) != 1)
        return false;
    g_StageData.m_strPath = g_vReplayList[0].m_strPath;
    return true;
}

TestPlayScope::TestPlayScope() { g_bTestPlay = 1; }
// Sets 0 rather than the earlier value, so scopes must not be nested: the end of an inner one
// would switch off test play for the outer.
TestPlayScope::~TestPlayScope() { g_bTestPlay = 0; }

int FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<int>(i);
    }
    // When one sequence is a prefix of the other, the first surplus line counts as the difference:
    // lengths 2 and 3 give 2.
    return a.size() == b.size() ? -1 : static_cast<int>(n);
}

std::string Key(int frame, bool down, int vk) {
    return std::to_string(frame) + (down ? " down " : " up ") + std::to_string(vk) + "\n";
}

std::vector<std::vector<std::string>> PlayFrames(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> runs;
    int lastPhase = -1;
    bool open = false;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        long long poll;
        int phase;
        std::string hash;
        in >> poll >> phase >> hash;
        // The previous line's phase decides whether a play frame ran. The phases READY, PLAY,
        // PLAY, STAGE_END, READY give one list of two entries, because the first PLAY follows
        // READY.
        if (lastPhase == PLAY_PHASE_PLAY && (phase == PLAY_PHASE_PLAY || phase == PLAY_PHASE_STAGE_END)) {
            // The list is made with its first entry, so an attempt without a play frame leaves no
            // empty list.
            if (!open) runs.emplace_back();
            // The frame number is left out, so attempts that began at different frames can be
            // compared.
            runs.back().push_back(std::to_string(phase) + " " + hash);
            open = true;
        } else if (phase == PLAY_PHASE_READY) {
            // Only READY closes an attempt; after other phases, further play frames join the same
            // list.
            open = false;
        }
        lastPhase = phase;
    }
    return runs;
}

}  // namespace testsupport
