#include "records/StageLoad.h"

#include <vector>

#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/Thread.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

namespace {

constexpr uint32_t WAIT_SLICE_MS = 1;

// Messages that arrive while the stage loads wait for the load: the loaded stage is only whole once
// the loader has ended. They are handed back in their order afterwards, a quit included.
class HeldMessages {
public:
    HeldMessages() : m_bWindowThread(platform::IsWindowThread()) {}
    // Serves what must not wait (sends from the game side) and holds one posted message. True when
    // it was a quit.
    bool Pump() {
        platform::Msg msg;
        bool got;
        if (m_bWindowThread) {
            if (platform::HasMainWindow()) platform::PumpWindowEvents();
            got = platform::PeekWindowMessage(msg);
        } else {
            got = platform::PeekMessage(msg);
        }
        if (!got) return !m_bWindowThread && platform::QuitRequested();
        m_vHeld.push_back(msg);
        return msg.message == WM_QUIT;
    }
    void Wait() {
        if (m_bWindowThread) platform::WaitWindowMessage(WAIT_SLICE_MS);
        else platform::Sleep(WAIT_SLICE_MS);
    }
    ~HeldMessages() {
        for (const platform::Msg& msg : m_vHeld) {
            if (m_bWindowThread) platform::PostWindowMessage(msg.message, msg.wParam, msg.lParam);
            else platform::PostThreadMessage(platform::CurrentThreadId(), msg.message, msg.wParam, msg.lParam);
        }
    }

private:
    bool m_bWindowThread;
    std::vector<platform::Msg> m_vHeld;
};

}  // namespace

unsigned LoadStageThreadProc(void*) {
    const int ok = g_StageData.LoadFromFile(g_StageData.m_strPath);
    if (ok) g_StageData.m_bLoaded = 1;
    return static_cast<unsigned>(ok);
}

int CheckStageTrailer(const std::string& path) {
    FILE* fp = OpenDataFileForRead(path);
    if (!fp) return 1;
    if (nFileVersion < STAGE_TRAILER_TEST_VERSION) {
        CloseDataFile(fp);
        return 1;
    }
    uint32_t trailer = 0;
    const bool read = std::fseek(fp, -4, SEEK_END) == 0 && ReadU32(fp, trailer);
    CloseDataFile(fp);
    // A file too short to hold the marker is as damaged as one with a wrong marker.
    if (!read || trailer != STAGEFILE_TRAILER) {
        ErrorBox("ステージファイル %s が破損しています！", path.c_str());
        RequestClose();
        return 0;
    }
    return 1;
}

void CopyPlaySettings(cStageData& settings, cStageData& stage) {
    settings.CopyFields(stage);
    settings.m_vBg = stage.m_vBg;
    settings.m_vVarName = stage.m_vVarName;
    for (int i = 0; i < SCREEN_OUT_AREAS; ++i) settings.m_ScreenOut[i] = stage.m_ScreenOut[i];
    settings.m_vRanking = stage.m_vRanking;
    settings.m_Palette.m_vBlock.clear();
    settings.m_Palette.m_vChara.clear();
    settings.m_Palette.m_vItem.clear();
    settings.m_vPlacedBlock.clear();
    settings.m_vPlacedChara.clear();
    settings.m_vPlacedItem.clear();
}

int LoadStageFile(const std::string& path, int versioned, cStageData* settings, cCharaTemplate* hero) {
    g_StageData.m_bVersioned = versioned;
    std::string stagePath = path;
    if (versioned && !FindVersionedFile(stagePath, path, STAGE_EXTENSION, static_cast<int>(DATA_VERSION)))
        return 0;
    MakeRelativePath(stagePath);
    if (!CheckStageTrailer(stagePath)) return 0;
    g_StageData.m_strPath = stagePath;
    g_StageData.m_bLoaded = 0;
    {
        HeldMessages held;
        thLoad.Start(LoadStageThreadProc, nullptr);
        // The queue is read at least once, so a quit that came before a quick read still ends it.
        for (;;) {
            if (held.Pump()) {
                DebugLogText("msg.message == WM_QUIT");
                // The loader is not cut off: it ends its read, and the quit stays queued.
                thLoad.Exit();
                return 0;
            }
            if (!thLoad.IsRunning()) break;
            held.Wait();
        }
        thLoad.Exit();
    }
    if (!g_StageData.m_bLoaded) {
        ErrorBox("ステージファイル %s の読み込みに失敗しました！", stagePath.c_str());
        return 0;
    }
    if (!g_StageData.HasHero()) {
        ErrorBox("主人公が配置されていないのでプレイできません！");
        RequestClose();
        return 0;
    }
    if (settings) CopyPlaySettings(*settings, g_StageData);
    if (hero) *hero = g_StageData.m_vPlacedChara[g_StageData.FindHero()];
    return 1;
}
