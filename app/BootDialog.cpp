/*
 * Asks at start-up how the game should draw and turns the answer into the Direct3D setting.
 * RunBootDialogStep loads the stored settings, runs the modal dialog unless they say not to ask,
 * saves them and writes 0 or 1 to g_SystemIni. The radio buttons and the check box are bound to
 * g_BootSettings, so the choice travels through that global: initialising shows its values, and
 * only the start button reads the controls back into it.
 */
#include "app/BootDialog.h"

#include "app/AppWindow.h"
#include "app/SystemIni.h"
#include "base/Log.h"
#include "platform/DialogUi.h"
#include "platform/Screen.h"
#include "res/Dialogs.h"
#include "scenes/MenuScene.h"
#include "sysdata/Paths.h"
#include "sysdata/SystemData.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

cBootSettings g_BootSettings;

namespace {

constexpr int ID_BOOT_START = 1000;
constexpr int ID_BOOT_CANCEL = 1001;
constexpr int ID_BOOT_DIRECT3D = 1002;
constexpr int ID_BOOT_DIRECTDRAW = 1003;
constexpr int ID_BOOT_NOASK = 1004;
constexpr int ID_BOOT_NOTE = 1005;
constexpr int ID_BOOT_GROUP = 1006;
// The start button's centre, from the centre of the dialog.
constexpr int kCursorDx = -11, kCursorDy = 47;

cBootDialog* g_pBootDialog = nullptr;

template <typename T>
T* FindById(CheckedVector<T>& list, unsigned id) {
    for (T& c : list)
        if (c.m_nId == id) return &c;
    // The null still reaches the caller after the report, so each use of the result has to test
    // it.
    ControlNotFound(id);
    return nullptr;
}

}  // namespace

cBootSettings::cBootSettings() {
    RegisterFields(0);
    Reset();
}

void cBootSettings::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nDrawMode);
    AddField(&m_bNoAsk);
}

void cBootSettings::Reset() {
    ResetFields();
    // Set after ResetFields, so that Direct3D is the default whatever that call writes.
    m_nDrawMode = BOOT_DRAW_DIRECT3D;
    m_bNoAsk = 0;
}

cBootDialog::cBootDialog(int resourceId, cWnd* owner, int, cWndGroup* group) {
    g_pBootDialog = this;
    Init(resourceId, owner, group);
    platform::SetCursorInScreen(SCREEN_CENTRE_X + kCursorDx, SCREEN_CENTRE_Y + kCursorDy);
    m_vRadio.push_back(cDlgRadioButton(&g_BootSettings.m_nDrawMode, BOOT_DRAW_DIRECT3D));
    m_vRadio.push_back(cDlgRadioButton(&g_BootSettings.m_nDrawMode, BOOT_DRAW_DIRECTDRAW));
    m_vCheck.push_back(cDlgCheckBox(&g_BootSettings.m_bNoAsk));
    m_vStatic.resize(1);
}

cBootDialog::~cBootDialog() {
    if (g_pBootDialog == this) g_pBootDialog = nullptr;
}

LRESULT cBootDialog::WndProc(HWND hWnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return ModalWndProc(hWnd, message, wParam, lParam);
}

int cBootDialog::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    cDlg::OnInitDialog(wParam, lParam);
    m_View.captionSjis = g_SystemData.m_strGameTitle;
    m_View.hasCaption = true;
    m_vRadio[0].Attach(this, ID_BOOT_DIRECT3D);
    m_vRadio[1].Attach(this, ID_BOOT_DIRECTDRAW);
    m_vCheck[0].Attach(this, ID_BOOT_NOASK);
    m_vStatic[0].Attach(this, ID_BOOT_NOTE);
    // The base OnInitDialog empties the control list, so controls are added only after it. The
    // list keeps their addresses: the three vectors must not grow from here on.
    for (cDlgRadioButton& r : m_vRadio) AddControl(&r);
    for (cDlgCheckBox& c : m_vCheck) AddControl(&c);
    for (cDlgStatic& s : m_vStatic) AddControl(&s);
    RefreshControls();
    if (g_SystemIni.m_nEnglish) {
        SetDlgItemString(m_View, ID_BOOT_GROUP, "Drawing mode");
        SetDlgItemString(m_View, ID_BOOT_START, "Start");
        SetDlgItemString(m_View, ID_BOOT_CANCEL, "Cancel");
        if (cDlgStatic* s = FindById(m_vStatic, ID_BOOT_NOTE)) s->SetText("Configure the detail settings at \"System.ini\".");
        if (cDlgCheckBox* c = FindById(m_vCheck, ID_BOOT_NOASK)) c->SetText("Do not ask this dialog again");
    }
    m_bCreated = 1;
    return 1;
}

int cBootDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    cDlg::OnCommand(wParam, lParam);
    int id = static_cast<int>(wParam & 0xFFFF);
    if (id == ID_BOOT_START) {
        // Commit has to come before End, which empties the control list and would leave nothing to
        // read back.
        CommitControls();
        End(IDOK);
    } else if (id == ID_BOOT_CANCEL || id == IDCANCEL) {  // Escape is the Cancel button
        End(0);
    }
    return 0;
}

bool RunBootDialogStep() {
    // 0 and 1 are settled choices; only 2 or more leads to the stored settings and the dialog.
    if (g_SystemIni.m_nDirect3D < 2) return true;
    g_BootSettings.LoadFromFile(PathTable[PATH_BOOT_DAT]);
    if (g_BootSettings.m_bNoAsk == 0) {
        cBootDialog dlg(IDD_BOOT, &g_AppWindow, 1, &g_WndGroup);
        if (dlg.DoModal(0) == 0) return false;
        // The game starts with the choice even when it cannot be kept for the next start.
        if (!g_BootSettings.SaveToFile(PathTable[PATH_BOOT_DAT])) ReportSaveFailure(PathTable[PATH_BOOT_DAT]);
    }
    // A stored mode of 1 gives 1, and any other value gives 0.
    g_SystemIni.m_nDirect3D = g_BootSettings.m_nDrawMode == BOOT_DRAW_DIRECT3D ? 1 : 0;
    return true;
}
