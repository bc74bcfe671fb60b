// The dialog framework: modal dialogs built from the layouts in res/, control objects bound to
// program values (Refresh shows the value, Commit reads it back), the routing of control
// notifications, and the key handling that the keyboard hook gave. The dialog is drawn by the
// toolkit glue in platform/ over the last frame; a control's "window" is its item there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/Wnd.h"
#include "base/Checked.h"
#include "platform/DialogUi.h"
#include "platform/Win.h"

constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_DLG_COMMAND = 0x0111;  // WM_COMMAND
constexpr uint32_t WM_HOOK_KEYDOWN = 2024;

constexpr int BN_CLICKED = 0;
constexpr int BN_DOUBLECLICKED = 5;
constexpr int EN_KILLFOCUS = 0x200;
constexpr int EN_UPDATE = 0x400;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;

constexpr int DLG_FLAG_HIDE_GROUP = 2;
constexpr int DLG_FLAG_DISABLE_GROUP = 4;

// The text of a dialog's item, read through a buffer of n bytes (at most 5120) with its
// terminator: at most n - 1 bytes, cut before a double-byte character that would not fit whole.
// An item the dialog does not have reads as empty.
constexpr int DLG_TEXT_BUFFER = 5120;
void GetDlgItemString(platform::DlgView& dialog, int id, std::string& out, int n);
// Sets the item's text; 0 when the dialog has no such item.
int SetDlgItemString(platform::DlgView& dialog, int id, const std::string& text);

// Dialog units to pixels, truncated.
int DlgUnitsX(int n);
int DlgUnitsY(int n);

// The windows a dialog hides or disables while it runs.
class cWndGroup {
public:
    std::vector<cWnd*> m_vList[2];
    void ShowAll(bool show);
    void EnableAll(bool enable);
};
extern cWndGroup g_WndGroup;

class cDlg;

enum DlgCtrlKind {
    DLGCTRL_STATIC = 0,
    DLGCTRL_BUTTON = 1,
    DLGCTRL_EDIT2 = 2,
    DLGCTRL_EDIT = 3,
    DLGCTRL_CANVAS = 4,
    DLGCTRL_CHECKBOX = 5,
    DLGCTRL_RADIO = 6,
    DLGCTRL_LIST7 = 7,
    DLGCTRL_LIST = 8,
    DLGCTRL_SCROLL = 11,
};

class cDlgCtrl {
public:
    explicit cDlgCtrl(int kind) : m_nKind(kind) {}
    virtual ~cDlgCtrl() = default;
    virtual void Enable(bool enable);
    virtual void Refresh() {}
    virtual void Commit() {}
    virtual void OnChange() {}
    virtual int OnNotify(platform::WPARAM, platform::LPARAM) { return 0; }
    virtual int OnScroll(int, platform::LPARAM) { return 0; }
    virtual void RefreshList() {}
    virtual void OnKillFocus() {}
    virtual void OnKey(int, platform::LPARAM, int) {}

    void Attach(cDlg* dlg, int id);
    void SetText(const std::string& textSjis);
    // The text as read through a buffer of n bytes (GetDlgItemString).
    std::string GetText(int n = DLG_TEXT_BUFFER) const;
    // The control's item in the dialog's view; null when it is not attached.
    platform::DlgItem* Item() const;

    int m_nKind;
    uint16_t m_nId = 0;
    cDlg* m_pDlg = nullptr;
    int m_nX = 0, m_nY = 0;
};

class cDlgStatic : public cDlgCtrl {
public:
    cDlgStatic() : cDlgCtrl(DLGCTRL_STATIC) {}
};

class cDlgButton : public cDlgCtrl {
public:
    cDlgButton() : cDlgCtrl(DLGCTRL_BUTTON) {}
};

// Bound to an int: the check mark.
class cDlgCheckBox : public cDlgCtrl {
public:
    explicit cDlgCheckBox(int* value = nullptr) : cDlgCtrl(DLGCTRL_CHECKBOX), m_pValue(value) {}
    void Refresh() override;
    void Commit() override;
    int* m_pValue;
};

// Bound to an int and the value this button stands for.
class cDlgRadioButton : public cDlgCtrl {
public:
    cDlgRadioButton(int* value = nullptr, int mine = 0) : cDlgCtrl(DLGCTRL_RADIO), m_pValue(value), m_nValue(mine) {}
    void Refresh() override;
    void Commit() override;
    int* m_pValue;
    int m_nValue;
};

struct DlgEditParam {
    int id = 0;
    std::string* pText = nullptr;
    int maxLength = 0;
    int maxLineLength = 0;
    int maxLines = 0;
    int doubleByte = 0;
    int unused[4] = {};
};

// An edit box bound to a Shift-JIS string, with length and line limits.
class cDlgEdit : public cDlgCtrl {
public:
    cDlgEdit() : cDlgCtrl(DLGCTRL_EDIT) {}
    void Init(cDlg* dlg, const DlgEditParam& param);
    void Refresh() override;
    void Commit() override;
    void OnChange() override;
    int ReadBuffer() const;
    // Backspace at the start of a line joined it to a line that is already full: the join is undone.
    bool RefusesBackspaceJoin(const std::string& text, int selStart, int selEnd) const;

    std::string* m_pText = nullptr;
    int m_nMaxLength = 4096;
    int m_bDoubleByte = 0;
    int m_nMaxLineLength = 1024;
    int m_nMaxLines = 32;
    int m_bInitialising = 0;
    std::string m_strLast;
    int m_nLastSelStart = 0, m_nLastSelEnd = 0;
    int m_nUnused[4] = {};
    int m_bInChange = 0;
};

// A length as the edit box counts it: characters in double-byte mode (LF counts none), else bytes.
int EditTextLength(const std::string& text, bool doubleByte);
// The edit box's limit rule on a text: wraps lines longer than maxLineLength into the next one;
// false when the text then has more lines than maxLines. selStart/selEnd move with the inserts.
bool WrapEditText(std::string& text, int maxLineLength, int maxLines, bool doubleByte, int& selStart, int& selEnd);

class cHook {
public:
    int Install(HWND dialog, int flag);
    HWND m_hDlg = nullptr;
    int m_nFlag = 0;
};
// Removes the key forwarding of the dialogs; also at shutdown.
void UnhookKeyboard();
bool IsKeyboardHooked();

class cDlg : public cWnd, public platform::DialogClient {
public:
    cDlg() = default;
    ~cDlg() override;

    void Init(int resourceId, cWnd* owner, cWndGroup* group);
    int DoModal(int flags);
    void End(int result);
    void RefreshControls();
    void CommitControls();
    void RestoreGroup();
    void RefreshLists();
    void AddControl(cDlgCtrl* ctrl) { m_vControls.push_back(ctrl); }

    virtual int OnCommand(platform::WPARAM wParam, platform::LPARAM lParam);
    virtual platform::LRESULT DialogProc(HWND hWnd, uint32_t message, platform::WPARAM wParam,
                                         platform::LPARAM lParam);
    virtual int OnInitDialog(platform::WPARAM wParam, platform::LPARAM lParam);
    // The procedure of modal dialogs: WM_CLOSE ends the dialog with 0.
    platform::LRESULT ModalWndProc(HWND hWnd, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);

    // DialogClient
    platform::DlgView& View() override { return m_View; }
    void OnCommand(int id, int notify) override;
    void OnEditChange(int id) override;
    void OnClose() override;
    bool Ended() const override { return m_bEnded; }

    bool IsVisibleDialog() const;
    // The dialog's size in pixels (from its layout).
    int PixelWidth() const { return m_View.width; }
    int PixelHeight() const { return m_View.height; }

    int m_nResourceId = 0;
    int m_nMode = 0;
    int m_nFlags = 0;
    int m_nResult = 0;
    int m_bRefreshing = 0;
    int m_bInitialised = 0;
    cHook m_Hook;
    CheckedVector<cDlgCtrl*> m_vControls;
    cWnd* m_pOwner = nullptr;
    cWndGroup* m_pGroup = nullptr;
    HWND m_hOwner = nullptr;
    platform::DlgView m_View;
    bool m_bEnded = false;
    uint32_t m_dwTemplateStyle = 0;
};

// The dialog procedure of every dialog: WM_INITDIALOG, WM_COMMAND and WM_CLOSE go to the dialog's
// window procedure.
platform::LRESULT SendDlgMessage(cDlg* dlg, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);

// Fatal when a dialog looks for a control it does not have.
void ControlNotFound(unsigned id);
