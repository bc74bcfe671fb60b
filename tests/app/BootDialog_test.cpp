// The start-up drawing-mode dialog and Boot.dat.
#include <cstdio>
#include <cstring>

#include "DialogTestEnv.h"
#include "LogCapture.h"
#include "app/App.h"
#include "app/BootDialog.h"
#include "records/DataRecord.h"

namespace {

class BootDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_folder.MakeFolder("user_data");
        g_BootSettings.Reset();
        g_SystemIni.m_nDirect3D = 2;
    }
    // Boot.dat read back through the record: the drawing mode and the do-not-ask value.
    std::pair<int, int> StoredChoice() {
        cBootSettings stored;
        stored.m_nDrawMode = -1;
        stored.m_bNoAsk = -1;
        if (!stored.LoadFromFile("user_data\\Boot.dat")) return {-1, -1};
        return {stored.m_nDrawMode, stored.m_bNoAsk};
    }
};

TEST_F(BootDialog, FirstStartShowsDirect3DAndStartSavesTheChoice) {
    Script("dialog\nclick 1000\n");
    EXPECT_TRUE(RunBootDialogStep());
    EXPECT_EQ(g_SystemIni.m_nDirect3D, 1);
    EXPECT_EQ(StoredChoice(), std::make_pair(1, 0));
}

TEST_F(BootDialog, DirectDrawWithDoNotAskIsUsedWithoutAskingNextTime) {
    Script("dialog\nclick 1003\nclick 1004\nclick 1000\n");
    EXPECT_TRUE(RunBootDialogStep());
    EXPECT_EQ(g_SystemIni.m_nDirect3D, 0);
    EXPECT_EQ(StoredChoice(), std::make_pair(0, 1));

    // Next start: no dialog (a dialog would take the cancel of this script).
    g_BootSettings.Reset();
    g_SystemIni.m_nDirect3D = 2;
    Script("dialog\nclick 1001\n");
    EXPECT_TRUE(RunBootDialogStep());
    EXPECT_EQ(g_SystemIni.m_nDirect3D, 0);
}

// A choice that cannot be kept is told as the other saves are; the game starts with it all the same.
TEST_F(BootDialog, AChoiceThatCannotBeSavedIsToldInABox) {
    // A folder in the file's place stops the super-user's write too.
    m_folder.MakeFolder("user_data/Boot.dat");
    LogCapture log;
    Script("dialog\nclick 1003\nclick 1000\n");
    EXPECT_TRUE(RunBootDialogStep());
    EXPECT_EQ(g_SystemIni.m_nDirect3D, 0);
    EXPECT_EQ(m_boxes, std::vector<std::string>{testsupport::U8(u8"user_data\\Boot.dat の保存に失敗しました！")});
    EXPECT_NE(log.Contents().find("user_data\\Boot.dat の保存に失敗しました！\r\n"), std::string::npos) << log.Contents();
}

TEST_F(BootDialog, CancelOrCloseEndsStartUpAndLeavesBootDat) {
    g_BootSettings.m_nDrawMode = 0;
    ASSERT_TRUE(g_BootSettings.SaveToFile("user_data\\Boot.dat"));
    const std::string before = m_folder.ReadFile("user_data/Boot.dat");
    for (const char* script : {"dialog\nclick 1003\nclick 1001\n", "dialog\nclose\n"}) {
        g_BootSettings.Reset();
        Script(script);
        EXPECT_FALSE(RunBootDialogStep()) << script;
        EXPECT_EQ(m_folder.ReadFile("user_data/Boot.dat"), before);
        platform::PumpWindowEvents();
    }
    // The start-up step table runs the dialog at its place.
    bool found = false;
    for (const InitStep& step : InitApplicationSteps())
        if (std::string(step.name).find("drawing-mode") != std::string::npos) found = step.run != nullptr;
    EXPECT_TRUE(found);
}

// Start is the default button and has the focus; Escape is Cancel (the game does not start); Tab
// goes Start, Cancel, the chosen drawing mode, the check box; the arrows choose the drawing mode,
// Space ticks the box, and Return away from a button presses Start.
TEST_F(BootDialog, KeysStartCancelAndChooseTheSettings) {
    struct Case {
        const char* script;  // a click on Start after the keys would start if the keys left the dialog up
        bool started;
        std::pair<int, int> stored;
    };
    const Case kCases[] = {
        {"key Return\n", true, {1, 0}},
        {"key Escape\nclick 1000\n", false, {-1, -1}},
        {"key Tab\nkey Return\nclick 1000\n", false, {-1, -1}},
        {"key Tab\nkey Tab\nkey Down\nkey Tab\nkey Space\nkey Return\n", true, {0, 1}},
        {"key Shift+Tab\nkey Space\nkey Return\n", true, {1, 1}},
    };
    for (const Case& c : kCases) {
        std::remove((m_folder.Path() + "/user_data/Boot.dat").c_str());
        g_BootSettings.Reset();
        g_SystemIni.m_nDirect3D = 2;
        Script(std::string("dialog\n") + c.script);
        EXPECT_EQ(RunBootDialogStep(), c.started) << c.script;
        EXPECT_EQ(StoredChoice(), c.stored) << c.script;
        platform::PumpWindowEvents();
    }
}

TEST_F(BootDialog, EnglishTextsAndNoDialogBelowTwo) {
    g_SystemIni.m_nEnglish = 1;
    cBootDialog dlg(103, nullptr, 1, nullptr);
    dlg.m_hWnd = reinterpret_cast<HWND>(&dlg);
    dlg.WndProc(dlg.m_hWnd, WM_INITDIALOG, 0, 0);
    EXPECT_EQ(dlg.m_View.Find(1006)->textSjis, "Drawing mode");
    EXPECT_EQ(dlg.m_View.Find(1000)->textSjis, "Start");
    EXPECT_EQ(dlg.m_View.Find(1001)->textSjis, "Cancel");
    EXPECT_EQ(dlg.m_View.Find(1004)->textSjis, "Do not ask this dialog again");
    EXPECT_EQ(dlg.m_View.Find(1002)->textSjis, "Direct3D");
    EXPECT_EQ(dlg.m_View.Find(1002)->checked, 1);
    dlg.m_hWnd = nullptr;

    g_SystemIni.m_nDirect3D = 0;
    EXPECT_TRUE(RunBootDialogStep());
    EXPECT_EQ(m_folder.ReadFile("user_data/Boot.dat"), "<missing>");
}

}  // namespace
