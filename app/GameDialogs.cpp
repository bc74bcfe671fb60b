/*
 * Handles the window thread's requests for a ranking name, a file selection or a replay save. Each
 * request builds its dialog inside InDialogFrame, which holds the game side, and the dialog leaves
 * its answer in a string it was given a pointer to. For files, the frame is closed first and the
 * chosen path is then loaded or written through g_GameDialogHooks. Both ways of saving a replay
 * end in SaveReplayTo, which clears a read-only mark and reports a failure.
 */
#include "app/GameDialogs.h"

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/FileDialog.h"
#include "app/SceneManager.h"
#include "app/SystemIni.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/StrFormat.h"
#include "gfx/Display.h"
#include "gfx/Restore.h"
#include "platform/DialogUi.h"
#include "platform/Files.h"
#include "res/Dialogs.h"
#include "sysdata/OptionData.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

// Calling an empty std::function throws, so the code here tests each hook before it uses it.
GameDialogHooks g_GameDialogHooks;

namespace {

constexpr int ID_NAME_EDIT = 1003;
constexpr int ID_NAME_OK = 1000;
constexpr int ID_ENTRY_NAME_LABEL = 1007;
constexpr int ID_SAVE_CLEARED = 1011;
constexpr int ID_SAVE_FAILED = 1002;
constexpr int ID_SAVE_CANCEL = 1001;
constexpr int ID_SAVE_QUESTION = 1012;
constexpr int kNameMaxLength = 4;
constexpr int kNameMaxLineLength = 3;

// The constructors set these three pointers and the destructors clear them only while they still
// point at the dialog being destroyed, so an older dialog cannot wipe out a newer one's entry.
cNameEntryDlg* g_pNameEntryDlg = nullptr;
cReplaySaveDlg* g_pReplaySaveDlg = nullptr;
cFileSelectDlg* g_pFileSelectDlg = nullptr;

// The mouse cursor goes to a point given from the centre of the (centred) dialog.
void CursorFromCentre(int dx, int dy) { platform::SetCursorInScreen(SCREEN_CENTRE_X + dx, SCREEN_CENTRE_Y + dy); }

// The requester waits in its request while the display goes into dialog mode, and the game side
// stays held until the display is back out of it.
template <typename Fn>
auto InDialogFrame(Fn fn) {
    DDSetDialogMode(1);
    SuspendAllThreads();
    // The dialog lives inside fn, so it is destroyed before the display leaves dialog mode.
    // Because the result is held here until the threads run again, fn has to return a value.
    auto result = fn();
    DDSetDialogMode(0);
    ResumeAllThreads();
    return result;
}

std::string StageFilePath() { return g_GameDialogHooks.stageFilePath ? g_GameDialogHooks.stageFilePath() : ""; }

// True only when the hook reports success and leaves a name in out; success with an empty name
// counts as failure. Without a hook out is left empty.
bool MakeReplayName(int cleared, std::string& out) {
    out.clear();
    if (!g_GameDialogHooks.makeReplayFileName) return false;
    return g_GameDialogHooks.makeReplayFileName(StageFilePath(), cleared, out) && !out.empty();
}

}  // namespace

// Returns a pointer into the list, good until the list is resized. An unknown id is passed to
// ControlNotFound and gives null, so callers test the result.
cDlgStatic* FindStaticById(CheckedVector<cDlgStatic>& list, unsigned id) {
    for (cDlgStatic& c : list)
        if (c.m_nId == id) return &c;
    ControlNotFound(id);
    return nullptr;
}

// Works as FindStaticById does, for buttons.
cDlgButton* FindButtonById(CheckedVector<cDlgButton>& list, unsigned id) {
    for (cDlgButton& c : list)
        if (c.m_nId == id) return &c;
    ControlNotFound(id);
    return nullptr;
}

// ---- name entry -------------------------------------------------------------------------------

cNameEntryDlg::cNameEntryDlg(int resourceId, cWnd* owner, cWndGroup* group) {
    g_pNameEntryDlg = this;
    Init(resourceId, owner, group);
    CursorFromCentre(0, 20);
    // The dialog edits an existing string in place: the fixed name while in the options, otherwise
    // the name of the running play, which the hook may give as null.
    if (g_SceneManager.m_nPlayMode == PLAY_MODE_OPTIONS) m_pName = &g_OptionData.m_strFixedName;
    else if (g_GameDialogHooks.playRankingName) m_pName = g_GameDialogHooks.playRankingName();
    // The size of m_vEdit records whether there is a name to edit. OnInitDialog goes by it and
    // binds no edit control when it is empty.
    if (m_pName) m_vEdit.resize(1);
}

cNameEntryDlg::~cNameEntryDlg() {
    if (g_pNameEntryDlg == this) g_pNameEntryDlg = nullptr;
}

LRESULT cNameEntryDlg::WndProc(HWND hWnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return ModalWndProc(hWnd, message, wParam, lParam);
}

// Binds the edit control, if there is one, before RefreshControls, and sets the selection after
// it, because the selection depends on the text the item then holds.
int cNameEntryDlg::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    cDlg::OnInitDialog(wParam, lParam);
    if (!m_vEdit.empty()) {
        DlgEditParam param;
        param.id = ID_NAME_EDIT;
        param.pText = m_pName;
        param.maxLength = kNameMaxLength;
        param.maxLineLength = kNameMaxLineLength;
        param.maxLines = 1;
        param.doubleByte = 1;
        m_vEdit[0].Init(this, param);
        AddControl(&m_vEdit[0]);
    }
    RefreshControls();
    if (platform::DlgItem* edit = m_View.Find(ID_NAME_EDIT)) {
        m_View.focusId = ID_NAME_EDIT;
        // The whole name starts out selected, so typing replaces it. selEnd counts bytes, not
        // characters.
        edit->selectAllOnFocus = true;
        edit->selStart = 0;
        edit->selEnd = static_cast<int>(edit->textSjis.size());
    }
    if (InEnglish()) SetDlgItemString(m_View, ID_ENTRY_NAME_LABEL, "     Name");
    m_bInitialised = 1;
    return 1;
}

// Drops notifications other than a click, so changes in the edit box do not get as far as the id
// tests.
int cNameEntryDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    cDlg::OnCommand(wParam, lParam);
    int id = static_cast<int>(wParam & 0xFFFF);
    int notify = static_cast<int>((wParam >> 16) & 0xFFFF);
    if (notify != BN_CLICKED) return 0;
    if (id == ID_NAME_OK) {
        // Committing before End is what carries the edited text to *m_pName. The cancel branch
        // skips it.
        CommitControls();
        // This dialog uses id 1001 for its cancel button as well, hence the constant named for the
        // save dialog below.
        End(IDOK);
    } else if (id == ID_SAVE_CANCEL) {
        End(0);
    }
    return 0;
}

// ---- replay save ------------------------------------------------------------------------------

cReplaySaveDlg::cReplaySaveDlg(int resourceId, cWnd* owner, cWndGroup* group, std::string* out) : m_pOut(out) {
    g_pReplaySaveDlg = this;
    Init(resourceId, owner, group);
    CursorFromCentre(0, -80);
}

cReplaySaveDlg::~cReplaySaveDlg() {
    if (g_pReplaySaveDlg == this) g_pReplaySaveDlg = nullptr;
}

LRESULT cReplaySaveDlg::WndProc(HWND hWnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return ModalWndProc(hWnd, message, wParam, lParam);
}

// Attaches the text and the three buttons, then works out both possible file names so that each
// button can show the name it would save under.
int cReplaySaveDlg::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    cDlg::OnInitDialog(wParam, lParam);
    // Sized before anything is attached: AddControl receives the addresses of the elements, so the
    // vectors must not grow afterwards.
    m_vStatic.resize(1);
    m_vButton.resize(3);
    m_vStatic[0].Attach(this, ID_SAVE_QUESTION);
    AddControl(&m_vStatic[0]);
    const int buttons[] = {ID_SAVE_CLEARED, ID_SAVE_FAILED, ID_SAVE_CANCEL};
    for (int i = 0; i < 3; ++i) {
        m_vButton[i].Attach(this, buttons[i]);
        AddControl(&m_vButton[i]);
    }
    RefreshControls();

    // The path is kept for OnCommand and the bare name is for display. If no name can be made, the
    // button shows nothing after "File name:".
    if (MakeReplayName(1, m_strClearedPath)) {
        m_strClearedName = m_strClearedPath;
        StripFolder(m_strClearedName);
    }
    if (MakeReplayName(0, m_strFailedPath)) {
        m_strFailedName = m_strFailedPath;
        StripFolder(m_strFailedName);
    }
    // The wording follows this global, while the replay written is picked by the argument of
    // RunReplaySaveRequest, so the two have to agree.
    const bool previous = g_nReplaySaveWhich != 0;
    std::string cleared, failed;
    if (InEnglish()) {
        m_View.captionSjis = previous ? "Save the Previous Play" : "Save the Current Play";
        if (cDlgStatic* q = FindStaticById(m_vStatic, ID_SAVE_QUESTION))
            q->SetText(previous ? "Save the previous play?" : "Save the current play?");
        StrFormat(cleared, "Save as cleared replay (passed replay)\nFile name: %s", m_strClearedName.c_str());
        StrFormat(failed, "Save as not cleared replay (not passed replay)\nFile name: %s", m_strFailedName.c_str());
    } else {
        m_View.captionSjis = previous ? "1つ前のプレイを保存" : "今回のプレイを保存";
        if (cDlgStatic* q = FindStaticById(m_vStatic, ID_SAVE_QUESTION))
            q->SetText(previous ? "1つ前のプレイを保存しますか？" : "今回のプレイを保存しますか？");
        StrFormat(cleared, "ステージクリアしたリプレイデータとして保存\nファイル名： %s", m_strClearedName.c_str());
        StrFormat(failed, "ステージクリアしていないリプレイデータとして保存\nファイル名： %s", m_strFailedName.c_str());
    }
    if (cDlgButton* b = FindButtonById(m_vButton, ID_SAVE_CLEARED)) b->SetText(cleared);
    if (cDlgButton* b = FindButtonById(m_vButton, ID_SAVE_FAILED)) b->SetText(failed);
    if (cDlgButton* b = FindButtonById(m_vButton, ID_SAVE_CANCEL)) b->SetText(InEnglish() ? "Cancel" : "キャンセル");
    m_bInitialised = 1;
    return 1;
}

// The two save buttons differ only in the path they hand over. Cancel does not touch *m_pOut, and
// RunReplaySaveRequest takes the string being empty as its sign to stop.
int cReplaySaveDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    cDlg::OnCommand(wParam, lParam);
    int id = static_cast<int>(wParam & 0xFFFF);
    if (id == ID_SAVE_CLEARED || id == ID_SAVE_FAILED) {
        CommitControls();
        if (m_pOut) *m_pOut = id == ID_SAVE_CLEARED ? m_strClearedPath : m_strFailedPath;
        End(IDOK);
    } else if (id == ID_SAVE_CANCEL || id == IDCANCEL) {  // Escape is the Cancel button
        End(0);
    }
    return 0;
}

// ---- file selection ---------------------------------------------------------------------------

cFileSelectDlg::cFileSelectDlg(int resourceId, cWnd* owner, cWndGroup* group, std::string* path, int mode)
    : m_nMode(mode), m_pPath(path) {
    g_pFileSelectDlg = this;
    Init(resourceId, owner, group);
}

cFileSelectDlg::~cFileSelectDlg() {
    if (g_pFileSelectDlg == this) g_pFileSelectDlg = nullptr;
}

LRESULT cFileSelectDlg::WndProc(HWND hWnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return ModalWndProc(hWnd, message, wParam, lParam);
}

// The dialog is just a host: it runs the file browser from within its own initialisation and ends
// with the browser's result, so there is nothing left for OnCommand to decide.
int cFileSelectDlg::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    cDlg::OnInitDialog(wParam, lParam);
    RefreshControls();
    std::string buffer;
    int chosen = 0;
    switch (m_nMode) {
    case FILESEL_OPEN_STAGE:
        // The pattern accepts any text after "lvd7_". The default extension has no effect when
        // opening, as the browser adds one only when saving.
        chosen = OpenFileDialog(m_hWnd, buffer, "data\\lvd7\\",
                                InEnglish() ? "load stage file" : "ステージファイルの読み込み",
                                FileFilter{"StageFile ( *.lvd7_* )", "*.lvd7_*"}, "lvd7_*", 0, nullptr);
        break;
    case FILESEL_OPEN_REPLAY:
        chosen = OpenFileDialog(m_hWnd, buffer, "user_data\\rcd7\\",
                                InEnglish() ? "load replay file" : "リプレイファイルの読み込み",
                                FileFilter{"ReplayFile ( *.rcd7_* )", "*.rcd7_*"}, "rcd7_*", 0, nullptr);
        break;
    case FILESEL_SAVE_REPLAY: {
        // Saving narrows the filter to this version: with a version text of "x" the extension is
        // "rcd7_x" and the pattern "*.rcd7_x", whereas opening accepts any "rcd7_" file.
        std::string ext, name, pattern;
        StrFormat(ext, "rcd7_%s", APP_VERSION_TEXT);
        StrFormat(name, "ReplayFile ( *.%s )", ext.c_str());
        StrFormat(pattern, "*.%s", ext.c_str());
        // The path passed in supplies the proposed name. With keep set to 1 it is still in buffer
        // after a cancel.
        buffer = m_pPath ? *m_pPath : std::string();
        chosen = SaveFileDialog(m_hWnd, buffer, "user_data\\rcd7\\",
                                InEnglish() ? "save replay file" : "リプレイファイルの保存", FileFilter{name, pattern},
                                ext.c_str(), 1);
        break;
    }
    default: break;
    }
    // Copied back on cancel too, so a non-empty path does not prove a choice; the dialog's result
    // does.
    if (m_pPath) *m_pPath = buffer;
    End(chosen ? 1 : 0);
    m_bInitialised = 1;
    return 1;
}

int cFileSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) { return cDlg::OnCommand(wParam, lParam); }

// ---- the requests -----------------------------------------------------------------------------

void RunNameEntryRequest() {
    // The result is dropped: an accepted name has already been committed to its string, and a
    // cancel needs no further step.
    InDialogFrame([] {
        cNameEntryDlg dlg(IDD_NAME_ENTRY, &g_AppWindow, &g_WndGroup);
        return dlg.DoModal(0);
    });
}

int SaveReplayTo(int which, const std::string& path) {
    if (path.empty()) return 0;
    // An earlier save leaves its replay read-only; the user has agreed to replace it.
    if (platform::ProjectPathExists(path) && platform::IsProjectFileReadOnly(path))
        platform::SetProjectFileReadOnly(path, false);
    // A missing hook counts as a failed write and is reported in the same way.
    bool ok = g_GameDialogHooks.writeReplayFile && g_GameDialogHooks.writeReplayFile(which, path);
    if (!ok) {
        ReportLog("「%s」の保存に失敗しました！", path.c_str());
        if (InEnglish()) ErrorBox("Failed to save the replay file.\n%s", path.c_str());
        else ErrorBox("リプレイファイルの保存に失敗しました！\n%s", path.c_str());
    }
    return ok ? 1 : 0;
}

// Returns 1 only if a file was chosen and then loaded or written. A cancel, a missing hook and a
// failed load all give 0.
int RunFileSelectRequest(int mode, int which) {
    std::string path;
    if (mode == FILESEL_SAVE_REPLAY) {
        // Without the hook the play is taken as not cleared. If no name can be made from that, no
        // dialog is shown at all.
        int cleared = g_GameDialogHooks.replayCleared ? g_GameDialogHooks.replayCleared(which) : 0;
        if (!MakeReplayName(cleared, path)) return 0;
    }
    // The frame ends before the file is used, so loading, writing and their error boxes run with
    // the display out of dialog mode and the game threads resumed.
    int chosen = InDialogFrame([&] {
        cFileSelectDlg dlg(IDD_FILE_SELECT, &g_AppWindow, &g_WndGroup, &path, mode);
        return dlg.DoModal(0);
    });
    if (!chosen) return 0;
    bool ok = false;
    switch (mode) {
    case FILESEL_OPEN_STAGE: ok = g_GameDialogHooks.loadFreeStage && g_GameDialogHooks.loadFreeStage(path); break;
    case FILESEL_OPEN_REPLAY: ok = g_GameDialogHooks.readReplayFile && g_GameDialogHooks.readReplayFile(path); break;
    // Returns at once because SaveReplayTo shows its own error; falling through to the box below
    // would report it twice. The browser has already asked about replacing an existing file.
    case FILESEL_SAVE_REPLAY: return SaveReplayTo(which, path);
    default: break;
    }
    // A file that cannot be loaded is reported and the game runs on: the requester learns of the
    // failure from g_bDlgOk.
    if (!ok) ErrorBoxText("ファイルの読み書きに失敗しました！");
    return ok ? 1 : 0;
}

// Asks how to save the replay, then whether to replace an existing file, and only then writes. The
// path comes from the replay name hook and not from the file browser, so the question about
// replacing has to be asked here.
void RunReplaySaveRequest(int which) {
    std::string path;
    InDialogFrame([&] {
        cReplaySaveDlg dlg(IDD_REPLAY_SAVE, &g_AppWindow, &g_WndGroup, &path);
        return dlg.DoModal(0);
    });
    // Empty after a cancel, or when no name could be made for the button pressed.
    if (path.empty()) return;
    if (platform::ProjectPathExists(path)) {
        std::string name = path, text;
        StripFolder(name);
        if (InEnglish()) StrFormat(text, "%s already exists.\nDo you want to replace it?", name.c_str());
        else StrFormat(text, "%s は既に存在します。\n上書きしますか？", name.c_str());
        // The first frame is already closed, so the question needs one of its own.
        int answer = InDialogFrame([&] {
            return ShowMesBox(text.c_str(), InEnglish() ? "Save replay" : "リプレイの保存", MB_YESNO | MB_ICONWARNING);
        });
        // Any answer but Yes gives up the save; the user is not taken back to the first dialog.
        if (answer != IDYES) return;
    }
    // The return value is not needed, since SaveReplayTo has already told the user about a
    // failure.
    SaveReplayTo(which, path);
}
