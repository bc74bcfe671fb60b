// The in-game dialogs driven by SDL events under the dummy video driver.
#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "DialogTestEnv.h"
#include "app/AppWindow.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/Restore.h"
#include "support/GfxFixtures.h"
#include "sysdata/OptionData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace game_dialogs_test {

namespace {

using NameEntry = DialogTest;

TEST_F(NameEntry, JapaneseTextWithCompositionAndTheThreeCharacterLimit) {
    g_SceneManager.m_nPlayMode = 5;  // the option screen's ranking name
    g_OptionData.m_strFixedName = "aaa";
    Script(U8(u8"dialog\n"
              u8"text 山田\n"
              u8"text 한\n"           // no Shift-JIS form: refused
              u8"text 太\n"
              u8"text 郎\n"           // a fourth character: refused
              u8"compose かな\n"
              u8"key Return\n"        // the composition takes Return: no OK
              u8"compose \n"          // composition dropped
              u8"key Backspace\n"
              u8"key Return\n"));
    RunNameEntryRequest();
    EXPECT_EQ(g_OptionData.m_strFixedName, Sjis(U8(u8"山田")));
    EXPECT_TRUE(platform::DialogTextInputWasOn());
    EXPECT_FALSE(g_bClosing);
}

// A fourth character typed before or between the three of a full name is refused as one typed
// after them: the name stays as it was, whatever the widths of its characters. Characters that come
// together (a script's text, a burst read in one dialog frame) go in one at a time, as typed keys do:
// those past the room are refused, not those before them.
TEST_F(NameEntry, AFourthCharacterAtTheStartOrInTheMiddleIsRefused) {
    struct Case {
        const char8_t* typed;  // dialog script steps before OK
        const char8_t* name;
    };
    const Case kCases[] = {
        {u8"text 山田太\nkey Home\ntext 郎\n", u8"山田太"},
        {u8"text 山田太\nkey Left\ntext 郎\n", u8"山田太"},
        {u8"text あいう\nkey Home\ntext x\n", u8"あいう"},
        {u8"text aいう\nkey Home\ntext え\n", u8"aいう"},
        {u8"text aいう\nkey Left\nkey Left\ntext え\n", u8"aいう"},
        {u8"text abcd\n", u8"abc"},
        {u8"text 山田太郎\n", u8"山田太"},
        {u8"text ab\nkey Home\ntext cd\n", u8"cab"},
        {u8"text aいう\nkey Home\ntext えお\n", u8"aいう"},
    };
    g_SceneManager.m_nPlayMode = 5;
    for (const Case& c : kCases) {
        g_OptionData.m_strFixedName.clear();
        Script("dialog\n" + U8(c.typed) + "key Return\n");
        RunNameEntryRequest();
        EXPECT_EQ(g_OptionData.m_strFixedName, Sjis(U8(c.name))) << U8(c.typed);
    }
}

TEST_F(NameEntry, OkWithTheNameUnchangedAndEscapeDoesNothing) {
    g_SceneManager.m_nPlayMode = 5;
    g_OptionData.m_strFixedName = Sjis(U8(u8"あいう"));
    Script("dialog\nkey Escape\nclick 1000\n");
    RunNameEntryRequest();
    EXPECT_EQ(g_OptionData.m_strFixedName, Sjis(U8(u8"あいう")));
    EXPECT_EQ(g_bClosing, 0);
}

// The name entry has no Cancel: a dialog nobody answers is closed, which keeps the name as it was.
TEST_F(NameEntry, ClosingTheWindowOrAnEndedScriptKeepsTheName) {
    std::string name = "abc";
    g_GameDialogHooks.playRankingName = [&] { return &name; };
    const char* kKeeps[] = {"dialog\ntext xy\nclose\n", "dialog\ntext xy\n", ""};
    for (const char* script : kKeeps) {
        Script(script);
        RunNameEntryRequest();
        EXPECT_EQ(name, "abc") << script;
        platform::PumpWindowEvents();  // a close reaches the main window's queue
    }
    Script("dialog\ntext xy\nkey Return\n");
    RunNameEntryRequest();
    EXPECT_EQ(name, "xy");
}

// A dialog nobody answers says on standard error what it took: Escape where that is its Cancel,
// else its close button, as for the name entry, which has no Cancel.
TEST_F(NameEntry, ADialogNobodyAnswersSaysWhatItTook) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* took;
    };
    const Case kCases[] = {
        {"name entry", [] { RunNameEntryRequest(); }, "its close button (Escape leaves it up)\n"},
        {"replay file", [] { RunFileSelectRequest(FILESEL_OPEN_REPLAY, 0); }, "Escape (Cancel)\n"},
    };
    g_SceneManager.m_nPlayMode = 5;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Script("");
        testing::internal::CaptureStderr();
        c.run();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string line = "no window shows this dialog and no dialog script answers it: ";
        EXPECT_NE(err.find(line + c.took), std::string::npos) << err;
        EXPECT_EQ(err.find(line), err.rfind(line)) << err;
        platform::PumpWindowEvents();
    }
}

// The dialog's keys as a keyboard user meets them: Tab and the arrows move the focus, Space
// presses the focused button, and typing goes to the edit box when it has the focus.
TEST_F(NameEntry, TabReachesTheOkButtonAndComesBackToTheBox) {
    g_SceneManager.m_nPlayMode = 5;
    struct Case {
        const char* script;
        const char* name;
    };
    const Case kCases[] = {
        {"dialog\ntext xy\nkey Tab\nkey Space\nclose\n", "xy"},              // Space on OK
        {"dialog\nkey Tab\nkey Tab\ntext zw\nkey Return\n", "zw"},           // back in the box, all of it selected
        {"dialog\nkey Tab\ntext zw\nkey Return\n", "aaa"},                    // the button takes no text
    };
    for (const Case& c : kCases) {
        g_OptionData.m_strFixedName = "aaa";
        Script(c.script);
        RunNameEntryRequest();
        EXPECT_EQ(g_OptionData.m_strFixedName, c.name) << c.script;
        platform::PumpWindowEvents();
    }
}

using FileSelect = DialogTest;

// Writes a replay as the scenes would: through the safe writer, which refuses a read-only target.
bool WriteReplay(int, const std::string& path) { return platform::WriteFileSafely(path, "RPL", 3); }

TEST_F(FileSelect, OpenStageFileFromShiftJisNames) {
    m_folder.WriteFile(U8(u8"data/lvd7/ステージ1.lvd7_1010"), "s1");
    m_folder.WriteFile(U8(u8"data/lvd7/説明.txt"), "x");
    std::string loaded;
    g_GameDialogHooks.loadFreeStage = [&](const std::string& p) { return loaded = p, true; };
    Script(U8(u8"dialog\npick ステージ1.lvd7_1010\nkey Return\n"));
    EXPECT_EQ(RunFileSelectRequest(FILESEL_OPEN_STAGE, 0), 1);
    EXPECT_EQ(loaded, Sjis(U8(u8"data\\lvd7\\ステージ1.lvd7_1010")));
}

TEST_F(FileSelect, OpenReplayByDoubleClickAndCancel) {
    m_folder.WriteFile(U8(u8"user_data/rcd7/リプレイ.rcd7_1010"), "r");
    std::string read;
    g_GameDialogHooks.readReplayFile = [&](const std::string& p) { return read = p, true; };
    Script(U8(u8"dialog\nopen リプレイ.rcd7_1010\n"));
    EXPECT_EQ(RunFileSelectRequest(FILESEL_OPEN_REPLAY, 0), 1);
    EXPECT_EQ(read, Sjis(U8(u8"user_data\\rcd7\\リプレイ.rcd7_1010")));

    read.clear();
    Script("dialog\nkey Escape\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_OPEN_REPLAY, 0), 0);
    EXPECT_TRUE(read.empty());
}

TEST_F(FileSelect, SaveReplayAddsTheExtensionAndAsksBeforeReplacing) {
    m_folder.MakeFolder("user_data/rcd7");
    std::string proposed = Sjis(U8(u8"user_data\\rcd7\\面1.rcd7_1010"));
    g_GameDialogHooks.makeReplayFileName = [&](const std::string&, int, std::string& out) { return out = proposed, true; };
    g_GameDialogHooks.writeReplayFile = WriteReplay;

    Script(U8(u8"dialog\nkey Return\n"));
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 1);
    EXPECT_EQ(m_folder.ReadFile(U8(u8"user_data/rcd7/面1.rcd7_1010")), "RPL");
    EXPECT_TRUE(m_boxes.empty());

    // The same name again: the replay is read-only now, the user is asked, and it is replaced.
    platform::SetProjectFileReadOnly(proposed, true);
    m_boxAnswer = IDNO;
    Script("dialog\nkey Return\nkey Escape\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find(U8(u8"上書き")), std::string::npos);

    m_folder.WriteFile(U8(u8"user_data/rcd7/面1.rcd7_1010"), "OLD");
    platform::SetProjectFileReadOnly(proposed, true);
    m_boxAnswer = IDYES;
    Script("dialog\nkey Return\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 1);
    EXPECT_EQ(m_folder.ReadFile(U8(u8"user_data/rcd7/面1.rcd7_1010")), "RPL");
    EXPECT_EQ(g_bClosing, 0);
}

// A replay name that is a symbolic link to a read-only file elsewhere: replacing it, as the user
// agreed to, neither makes that file writable nor writes it; the save fails with its box.
TEST_F(FileSelect, ReplacingAReplayThatIsALinkChangesNothingItNames) {
    m_folder.MakeFolder("user_data/rcd7");
    m_folder.WriteFile("keep/Mine.dat", "MINE");
    ASSERT_TRUE(platform::SetProjectFileReadOnly("keep\\Mine.dat", true));
    const std::string link = m_folder.Path() + "/" + U8(u8"user_data/rcd7/面1.rcd7_1010");
    std::filesystem::create_symlink(m_folder.Path() + "/keep/Mine.dat", link);
    std::string proposed = Sjis(U8(u8"user_data\\rcd7\\面1.rcd7_1010"));
    g_GameDialogHooks.makeReplayFileName = [&](const std::string&, int, std::string& out) { return out = proposed, true; };
    g_GameDialogHooks.writeReplayFile = WriteReplay;
    m_boxAnswer = IDYES;
    Script("dialog\nkey Return\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 0);
    EXPECT_EQ(m_folder.ReadFile("keep/Mine.dat"), "MINE");
    EXPECT_TRUE(platform::IsProjectFileReadOnly("keep\\Mine.dat"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_NE(m_boxes.back().find(U8(u8"リプレイファイルの保存に失敗しました！")), std::string::npos) << m_boxes.back();
}

TEST_F(FileSelect, TypedNameGetsTheExtensionAndNoWildcard) {
    m_folder.MakeFolder("user_data/rcd7");
    g_GameDialogHooks.makeReplayFileName = [&](const std::string&, int, std::string& out) { return out = "", false; };
    // No proposal can be made: nothing is asked.
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 0);

    g_GameDialogHooks.makeReplayFileName = [&](const std::string&, int, std::string& out) { return out = "a", true; };
    std::string written;
    g_GameDialogHooks.writeReplayFile = [&](int, const std::string& p) { return written = p, true; };
    Script(U8(u8"dialog\nclick 1152\nkey Backspace\ntext x*\nkey Return\nkey Backspace\nkey Backspace\n"
              u8"text 記録\nkey Return\n"));
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 1);
    EXPECT_EQ(written, Sjis(U8(u8"user_data\\rcd7\\記録.rcd7_1010")));
    ASSERT_EQ(m_boxes.size(), 1u);  // "x*" was refused
}

TEST_F(FileSelect, FailedWriteIsShownAndTheGameGoesOn) {
    m_folder.MakeFolder("user_data/rcd7");
    g_GameDialogHooks.makeReplayFileName = [&](const std::string&, int, std::string& out) {
        return out = "user_data\\rcd7\\x.rcd7_1010", true;
    };
    g_GameDialogHooks.writeReplayFile = [](int, const std::string&) { return false; };
    Script("dialog\nkey Return\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find(U8(u8"失敗")), std::string::npos);
    EXPECT_EQ(g_bClosing, 0);
}

// In 8-bit DirectDraw the browser shows with palette entry 0 black, and the game's colour is back
// afterwards, chosen or cancelled.
TEST_F(FileSelect, EightBitPaletteEntryZeroIsBlackOnlyWhileTheBrowserIsUp) {
    testsupport::DisplayRun run(0, 8, 0);
    ASSERT_TRUE(run.Started());
    m_folder.WriteFile("user_data/rcd7/r.rcd7_1010", "r");
    PaletteBackup[0] = PALETTEENTRY{0x40, 0x50, 0x60, 0};
    lpDDPalette->SetEntries(0, 1, &PaletteBackup[0]);
    PALETTEENTRY during{1, 1, 1, 1};
    platform::SetMessageBoxResponder([&](const std::string&, const std::string&, unsigned) {
        lpDDPalette->GetEntries(0, 1, &during);
        return IDOK;
    });
    g_GameDialogHooks.readReplayFile = [](const std::string&) { return true; };
    // An empty name is refused with a box, then the dialog is cancelled; then a file is chosen.
    for (const char* script : {"dialog\nkey Return\nkey Escape\n", "dialog\nopen r.rcd7_1010\n"}) {
        Script(script);
        RunFileSelectRequest(FILESEL_OPEN_REPLAY, 0);
        PALETTEENTRY after{};
        lpDDPalette->GetEntries(0, 1, &after);
        EXPECT_EQ(after.peRed, 0x40) << script;
        EXPECT_EQ(after.peBlue, 0x60) << script;
    }
    EXPECT_EQ(during.peRed | during.peGreen | during.peBlue | during.peFlags, 0);
}

TEST_F(FileSelect, ArrowsWalkTheListAndTabReachesCancel) {
    m_folder.WriteFile("user_data/rcd7/a.rcd7_1010", "a");
    m_folder.WriteFile("user_data/rcd7/b.rcd7_1010", "b");
    std::string read;
    g_GameDialogHooks.readReplayFile = [&](const std::string& p) { return read = p, true; };
    // The list has the focus: Down takes the rows in turn ([..] first) and Return opens the one chosen.
    Script("dialog\nkey Down\nkey Down\nkey Down\nkey Return\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_OPEN_REPLAY, 0), 1);
    EXPECT_EQ(read, "user_data\\rcd7\\b.rcd7_1010");
    EXPECT_TRUE(m_boxes.empty());

    // Saving, the name box has the focus; Tab goes to Save, then to Cancel, which Return presses.
    g_GameDialogHooks.makeReplayFileName = [&](const std::string&, int, std::string& out) {
        return out = "user_data\\rcd7\\c.rcd7_1010", true;
    };
    std::string written;
    g_GameDialogHooks.writeReplayFile = [&](int, const std::string& p) { return written = p, true; };
    Script("dialog\nkey Tab\nkey Tab\nkey Return\nkey Return\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 0);
    EXPECT_TRUE(written.empty());
    Script("dialog\nkey Tab\nkey Return\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 0), 1);
    EXPECT_EQ(written, "user_data\\rcd7\\c.rcd7_1010");
}

using DialogFrame = DialogTest;

// Full screen, the dialog mode shows in the cursor count: one up while a dialog is up, hidden again
// after it. A switch without its pair would leave the count off for the next dialog. The pointer
// itself shows over the dialog on both back-ends.
TEST_F(DialogFrame, EveryDialogRunsInsideOneDialogModeSwitch) {
    for (int direct3D : {1, 0}) {
        SCOPED_TRACE(direct3D ? "Direct3D" : "DirectDraw");
        testsupport::DisplayRun run(direct3D, 32, 0);
        ASSERT_TRUE(run.Started());
        DDSetDialogMode(0);
        const int hidden = DDCursorCountForTest();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        std::vector<int> inside, pointer;
        std::string name = "abc";
        g_GameDialogHooks.playRankingName = [&] {
            inside.push_back(DDCursorCountForTest());
            pointer.push_back(SDL_ShowCursor(SDL_QUERY));
            return &name;
        };
        g_GameDialogHooks.makeReplayFileName = [&](const std::string&, int, std::string& out) {
            inside.push_back(DDCursorCountForTest());
            pointer.push_back(SDL_ShowCursor(SDL_QUERY));
            return out = "user_data\\rcd7\\r.rcd7_1010", true;
        };
        for (int round = 0; round < 2; ++round) {
            Script("dialog\nkey Return\n");
            RunNameEntryRequest();
            EXPECT_EQ(DDCursorCountForTest(), hidden);
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
            Script("dialog\nclick 1001\n");
            RunReplaySaveRequest(0);
            EXPECT_EQ(DDCursorCountForTest(), hidden);
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        }
        EXPECT_EQ(inside, std::vector<int>(6, hidden + 1));  // name entry once, replay save twice a round
        EXPECT_EQ(pointer, std::vector<int>(6, SDL_ENABLE));
    }
}

using ReplaySave = DialogTest;

TEST_F(ReplaySave, ButtonsNameTheTwoFilesAndWriteTheChosenOne) {
    m_folder.MakeFolder("user_data/rcd7");
    g_GameDialogHooks.makeReplayFileName = [](const std::string&, int cleared, std::string& out) {
        return out = cleared ? "user_data\\rcd7\\c.rcd7_1010" : "user_data\\rcd7\\f.rcd7_1010", true;
    };
    g_GameDialogHooks.writeReplayFile = WriteReplay;
    g_nReplaySaveWhich = 1;
    Script("dialog\nclick 1002\n");
    RunReplaySaveRequest(1);
    EXPECT_EQ(m_folder.ReadFile("user_data/rcd7/f.rcd7_1010"), "RPL");
    EXPECT_EQ(m_folder.ReadFile("user_data/rcd7/c.rcd7_1010"), "<missing>");

    // Saving over it: the user is asked, the read-only mark of the first save does not stop it.
    platform::SetProjectFileReadOnly("user_data\\rcd7\\f.rcd7_1010", true);
    m_folder.WriteFile("user_data/rcd7/f.rcd7_1010", "OLD");
    Script("dialog\nclick 1002\n");
    RunReplaySaveRequest(1);
    EXPECT_EQ(m_folder.ReadFile("user_data/rcd7/f.rcd7_1010"), "RPL");
    EXPECT_EQ(m_boxes.size(), 1u);

    Script("dialog\nclick 1001\n");
    RunReplaySaveRequest(0);
    EXPECT_EQ(m_folder.ReadFile("user_data/rcd7/c.rcd7_1010"), "<missing>");
    g_nReplaySaveWhich = 0;
}

// The first button has the focus when the dialog opens, so Return saves the play as cleared; Escape
// is the Cancel button; Tab, Shift+Tab and the arrows move the focus round the three buttons and
// Return or Space press the one that has it.
TEST_F(ReplaySave, KeysMoveRoundTheButtonsAndPressTheFocusedOne) {
    g_GameDialogHooks.makeReplayFileName = [](const std::string&, int cleared, std::string& out) {
        return out = cleared ? "c" : "f", true;
    };
    std::string written;
    g_GameDialogHooks.writeReplayFile = [&](int, const std::string& p) { return written = p, true; };
    struct Case {
        const char* script;  // a click on 1011 after the keys would save "c" if the keys left the dialog up
        const char* written;
    };
    const Case kCases[] = {
        {"key Return\n", "c"},
        {"key Escape\nclick 1011\n", ""},
        {"key Tab\nkey Return\n", "f"},
        {"key Tab\nkey Tab\nkey Return\nclick 1011\n", ""},
        {"key Shift+Tab\nkey Return\nclick 1011\n", ""},
        {"key Down\nkey Space\n", "f"},
        {"key Right\nkey Left\nkey Return\n", "c"},
        {"key Up\nkey Up\nkey Return\n", "f"},
    };
    for (const Case& c : kCases) {
        written.clear();
        Script(std::string("dialog\n") + c.script);
        RunReplaySaveRequest(0);
        EXPECT_EQ(written, c.written) << c.script;
        platform::PumpWindowEvents();
    }
}

TEST_F(ReplaySave, CaptionsFollowThePlayAndTheLanguage) {
    struct Case {
        int which, english;
        const char8_t* caption;
        const char8_t* question;
    };
    const Case kCases[] = {
        {0, 0, u8"今回のプレイを保存", u8"今回のプレイを保存しますか？"},
        {1, 0, u8"1つ前のプレイを保存", u8"1つ前のプレイを保存しますか？"},
        {0, 1, u8"Save the Current Play", u8"Save the current play?"},
        {1, 1, u8"Save the Previous Play", u8"Save the previous play?"},
    };
    for (const Case& c : kCases) {
        g_nReplaySaveWhich = c.which;
        g_SystemIni.m_nEnglish = c.english;
        std::string out;
        cReplaySaveDlg dlg(105, nullptr, nullptr, &out);
        dlg.m_hWnd = reinterpret_cast<HWND>(&dlg);
        dlg.WndProc(dlg.m_hWnd, WM_INITDIALOG, 0, 0);
        EXPECT_EQ(platform::SjisToUtf8(dlg.m_View.captionSjis), U8(c.caption));
        EXPECT_EQ(platform::SjisToUtf8(dlg.m_View.Find(1012)->textSjis), U8(c.question));
        dlg.m_hWnd = nullptr;
    }
    g_nReplaySaveWhich = 0;
}

}  // namespace

}  // namespace game_dialogs_test
