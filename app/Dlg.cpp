/*
 * Runs modal dialogs over a platform view and keeps their controls in step with program values.
 * Init turns a layout template into view items; DoModal then sends the initialise, close and
 * destroy messages through the dialog's own WndProc and lets the platform loop run in between.
 * Notifications from that loop are packed into command messages and routed by control id. Controls
 * find their item through the dialog's view, Refresh writes the bound value into it and Commit
 * reads it back. Edit boxes also check each change against their line limits and fall back to the
 * last accepted text.
 */
#include "app/Dlg.h"

#include <algorithm>

#include "base/Log.h"
#include "base/StrUtil.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "res/Dialogs.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Shared by all dialogs, so a nested dialog must leave it set for the one below; DoModal sees to
// that.
bool g_bHooked = false;

platform::DlgItemKind ItemKindOf(DlgCtrlType type) {
    switch (type) {
    case DlgCtrlType::Static: return platform::DlgItemKind::Static;
    case DlgCtrlType::PushButton: return platform::DlgItemKind::Button;
    case DlgCtrlType::DefPushButton: return platform::DlgItemKind::DefaultButton;
    case DlgCtrlType::Edit: return platform::DlgItemKind::Edit;
    case DlgCtrlType::CheckBox: return platform::DlgItemKind::CheckBox;
    case DlgCtrlType::RadioButton: return platform::DlgItemKind::Radio;
    case DlgCtrlType::GroupBox: return platform::DlgItemKind::GroupBox;
    case DlgCtrlType::Picture: return platform::DlgItemKind::Picture;
    }
    return platform::DlgItemKind::Static;
}

// Bytes of the character at i (a lone LF or CR is one byte).
size_t CharBytes(const std::string& text, size_t i) { return SjisCharBytes(text, i); }

// In double-byte mode a CR still counts as one: two double-byte characters and a CR LF give 3,
// while the byte count gives 6.
int LengthOf(const std::string& text, size_t from, size_t to, bool doubleByte) {
    if (!doubleByte) return static_cast<int>(to - from);
    int n = 0;
    for (size_t i = from; i < to; i += CharBytes(text, i))
        if (text[i] != '\n') ++n;
    return n;
}

// A trailing line feed opens one more line: "a\r\n" has two. Counting bytes is enough, because LF
// is never the second byte of a Shift-JIS character.
int LineCount(const std::string& text) {
    if (text.empty()) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The start of the character that ends before `end` (from a line start, so trail bytes are safe).
size_t PreviousChar(const std::string& text, size_t from, size_t end) {
    // Scans forward because a Shift-JIS trail byte can look like a lead byte or an ASCII letter
    // when read backwards. An empty range returns its start.
    size_t last = from;
    for (size_t i = from; i < end; i += CharBytes(text, i)) last = i;
    return last;
}

}  // namespace

void GetDlgItemString(platform::DlgView& dialog, int id, std::string& out, int n) {
    const platform::DlgItem* item = dialog.Find(id);
    // One byte is kept for the terminator: n = 6 leaves room for 5 bytes, so two double-byte
    // characters fit and a third is dropped. An n of 0 or less reads as empty.
    const size_t room = static_cast<size_t>(std::clamp(n, 1, DLG_TEXT_BUFFER) - 1);
    if (!item) {
        out.clear();
        return;
    }
    const std::string& text = item->textSjis;
    size_t cut = 0;
    while (cut < text.size() && cut + CharBytes(text, cut) <= room) cut += CharBytes(text, cut);
    out.assign(text, 0, cut);
}

int SetDlgItemString(platform::DlgView& dialog, int id, const std::string& text) {
    platform::DlgItem* item = dialog.Find(id);
    if (!item) return 0;
    item->textSjis = text;
    return 1;
}

// 10 units become 17 pixels across (17.5 cut), and 5 units become 7 down (7.5 cut).
int DlgUnitsX(int n) { return static_cast<int>(n * 1.75); }
int DlgUnitsY(int n) { return static_cast<int>(n * 1.5); }

void cWndGroup::ShowAll(bool show) {
    for (std::vector<cWnd*>& list : m_vList)
        for (cWnd* wnd : list)
            if (wnd && wnd->m_hWnd) wnd->Show(show);
}

// Keeps no record of which windows were disabled before: enabling applies to every window in both
// lists that has a handle.
void cWndGroup::EnableAll(bool enable) {
    for (std::vector<cWnd*>& list : m_vList) {
        for (cWnd* wnd : list) {
            if (!wnd || !wnd->m_hWnd) continue;
            if (enable) wnd->RemoveStyle(WS_DISABLED);
            else wnd->AddStyle(WS_DISABLED);
        }
    }
}

void ControlNotFound(unsigned id) {
    DebugErrorBox("コントロールID 【%u】 が見つかりません！", id);
    RequestClose();
}

// ---- controls ---------------------------------------------------------------------------------

void cDlgCtrl::Attach(cDlg* dlg, int id) {
    // The dialog and the id must be set before Item() is called, since it searches with both. If
    // the dialog has no such item, the position stays as it was and the control's later calls do
    // nothing.
    m_pDlg = dlg;
    m_nId = static_cast<uint16_t>(id);
    if (platform::DlgItem* item = Item()) {
        m_nX = item->x;
        m_nY = item->y;
    }
}

// Searched anew on each call, so that no control holds a pointer into the item list, which Init
// rebuilds.
platform::DlgItem* cDlgCtrl::Item() const { return m_pDlg ? m_pDlg->m_View.Find(m_nId) : nullptr; }

void cDlgCtrl::Enable(bool enable) {
    if (platform::DlgItem* item = Item()) item->enabled = enable;
}

void cDlgCtrl::SetText(const std::string& textSjis) {
    if (m_pDlg) SetDlgItemString(m_pDlg->m_View, m_nId, textSjis);
}

std::string cDlgCtrl::GetText(int n) const {
    std::string text;
    if (m_pDlg) GetDlgItemString(m_pDlg->m_View, m_nId, text, n);
    return text;
}

void cDlgCheckBox::Refresh() {
    if (platform::DlgItem* item = Item()) item->checked = m_pValue && *m_pValue ? 1 : 0;
}

void cDlgCheckBox::Commit() {
    // While RefreshControls runs, a notification must not write half-updated controls back to the
    // program's values.
    if (m_pDlg && m_pDlg->m_bRefreshing) return;
    if (platform::DlgItem* item = Item(); item && m_pValue) *m_pValue = item->checked;
}

void cDlgRadioButton::Refresh() {
    if (platform::DlgItem* item = Item()) item->checked = m_pValue && *m_pValue == m_nValue ? 1 : 0;
}

void cDlgRadioButton::Commit() {
    if (m_pDlg && m_pDlg->m_bRefreshing) return;
    platform::DlgItem* item = Item();
    // Several buttons share one int, so only the checked one writes. If none is checked, the value
    // stays as it was.
    if (item && m_pValue && item->checked) *m_pValue = m_nValue;
}

int EditTextLength(const std::string& text, bool doubleByte) {
    return LengthOf(text, 0, text.size(), doubleByte);
}

// Works on the text in place, even when it returns false, so the caller must then discard the text
// and both positions. With a limit of 4, "abcdef\r\ngh" is cut after "abcd", the old break is
// removed and the result is "abcd\r\nefgh". Line breaks are taken to be CR LF pairs.
bool WrapEditText(std::string& text, int maxLineLength, int maxLines, bool doubleByte, int& selStart, int& selEnd) {
    size_t pos = 0;
    for (int line = 0; line < std::max(maxLines, 1) && pos <= text.size(); ++line) {
        size_t end = text.find('\r', pos);
        if (end == std::string::npos) end = text.size();
        if (maxLineLength > 0 && LengthOf(text, pos, end, doubleByte) > maxLineLength) {
            size_t cut = end;
            // Steps back one whole character at a time, so a double-byte character is never split.
            // The cut stops at the line's start even if the first character alone is too long.
            for (int guard = 0; guard < 999999 && cut > pos && LengthOf(text, pos, cut, doubleByte) > maxLineLength;
                 ++guard)
                cut = PreviousChar(text, pos, cut);
            text.insert(cut, "\r\n");
            // A caret right at the cut moves behind the new break, along with the text that
            // follows it.
            if (selStart >= static_cast<int>(cut)) selStart += 2;
            if (selEnd >= static_cast<int>(cut)) selEnd += 2;
            // The line's own break goes: its overflow joins the start of the next line.
            size_t oldBreak = end + 2;
            // For the last line oldBreak equals the text's new size; compare accepts that position
            // and finds no break to remove.
            if (text.compare(oldBreak, 2, "\r\n") == 0) {
                text.erase(oldBreak, 2);
                if (selStart > static_cast<int>(oldBreak)) selStart = std::max(static_cast<int>(oldBreak), selStart - 2);
                if (selEnd > static_cast<int>(oldBreak)) selEnd = std::max(static_cast<int>(oldBreak), selEnd - 2);
            }
            pos = cut + 2;
        } else {
            if (end >= text.size()) break;
            pos = end + 2;
        }
    }
    // Only the first maxLines lines were wrapped, so the whole text is counted here. A maxLines of
    // 0 or less accepts any number.
    return maxLines <= 0 || LineCount(text) <= maxLines;
}

void cDlgEdit::Init(cDlg* dlg, const DlgEditParam& param) {
    Attach(dlg, param.id);
    m_pText = param.pText;
    // Limits of 0 or less take the defaults, so after Init all three are positive.
    m_nMaxLength = param.maxLength > 0 ? param.maxLength : 4096;
    m_nMaxLineLength = param.maxLineLength > 0 ? param.maxLineLength : 1024;
    m_nMaxLines = param.maxLines > 0 ? param.maxLines : 32;
    m_bDoubleByte = param.doubleByte;
    std::copy(std::begin(param.unused), std::end(param.unused), m_nUnused);
    SetText(m_pText ? *m_pText : std::string());
    m_strLast = m_pText ? *m_pText : std::string();
    // m_strLast holds the same unchecked text at this point, so falling back to it would not help.
    // The flag makes OnChange shorten the text instead, and leave the item's selection alone.
    m_bInitialising = 1;
    OnChange();
    m_bInitialising = 0;
}

void cDlgEdit::Refresh() { SetText(m_pText ? *m_pText : std::string()); }

void cDlgEdit::Commit() {
    // The length limit takes effect at commit, not during typing. GetText also caps the buffer: a
    // double-byte box with the default 4096 asks for 8191 bytes but gets 5120, terminator
    // included.
    if (!m_pText || (m_pDlg && m_pDlg->m_bRefreshing)) return;
    *m_pText = GetText(ReadBuffer());
}

// The commit's buffer, its last byte the end of the text: n bytes hold n - 1 single-byte
// characters; double-byte, 2n - 1 bytes hold n - 1 double-byte ones (the name box: 4, 7 bytes, three).
int cDlgEdit::ReadBuffer() const { return m_bDoubleByte ? 2 * m_nMaxLength - 1 : m_nMaxLength; }

// Compares the text before and after the key: exactly one CR LF must be gone. With a limit of 4,
// "abcd\r\nef" turned into "abcdef" has its caret at 4; the four characters before it fill the
// line, so the join is refused. "abc\r\nef" may join, and the wrap step then moves the overflow.
bool cDlgEdit::RefusesBackspaceJoin(const std::string& text, int selStart, int selEnd) const {
    if (!platform::IsKeyDown(platform::VK_BACK) || selStart != selEnd) return false;
    if (m_strLast.size() != text.size() + 2 || LineCount(m_strLast) <= LineCount(text)) return false;
    // The line that the caret's line was joined to, with the line feed before it: a line that is
    // already full takes nothing more.
    const size_t caret = std::min(static_cast<size_t>(std::max(selStart, 0)), m_strLast.size());
    // At caret 0, caret - 1 would wrap round to the largest size_t and search the whole text.
    const size_t lf = caret == 0 ? std::string::npos : m_strLast.rfind('\n', caret - 1);
    const size_t from = lf == std::string::npos ? 0 : lf;
    return LengthOf(m_strLast, from, caret, m_bDoubleByte != 0) >= m_nMaxLineLength;
}

void cDlgEdit::OnChange() {
    // Setting the text below may raise another change; the flag keeps that from starting a second
    // pass. It is set only after the item is found, so the early return cannot leave it on.
    if (m_bInChange) return;
    platform::DlgItem* item = Item();
    if (!item) return;
    m_bInChange = 1;
    // The whole text, not the commit's buffer: a character typed past the limit anywhere in the line
    // must reach the wrap step, which refuses it.
    std::string text = GetText();
    int selStart = item->selStart, selEnd = item->selEnd;
    m_nLastSelStart = selStart;
    m_nLastSelEnd = selEnd;
    if ((m_nMaxLineLength > 0 || m_nMaxLines > 0) && RefusesBackspaceJoin(text, selStart, selEnd)) {
        text = m_strLast;
    } else if (m_nMaxLineLength > 0 || m_nMaxLines > 0) {
        int s0 = selStart, s1 = selEnd;
        if (!WrapEditText(text, m_nMaxLineLength, m_nMaxLines, m_bDoubleByte != 0, s0, s1)) {
            if (m_bInitialising) {
                text = item->textSjis;
                // Drops characters from the end until the whole text fits one line's limit: with a
                // limit of 4 and one line, "abcdef" becomes "abcd".
                while (!text.empty() && EditTextLength(text, m_bDoubleByte != 0) > m_nMaxLineLength)
                    text.erase(PreviousChar(text, 0, text.size()));
            } else {
                text = m_strLast;
            }
            // The wrap moved s0 and s1 for a text that was thrown away, so they start again from
            // the item's selection. Typing "e" after a full "abcd" leaves the caret at 5, and the
            // clamp below brings it back to 4.
            s0 = selStart;
            s1 = selEnd;
        }
        const int size = static_cast<int>(text.size());
        // Never between CR and LF.
        if (s0 < size && text[s0] == '\n') ++s0;
        if (s1 < size && text[s1] == '\n') ++s1;
        selStart = std::clamp(s0, 0, size);
        selEnd = std::clamp(s1, 0, size);
    }
    SetText(text);
    if (!m_bInitialising) {
        item->selStart = selStart;
        item->selEnd = selEnd;
    }
    // The accepted text is what the next refused change returns to.
    m_strLast = text;
    m_bInChange = 0;
}

// ---- the hook ---------------------------------------------------------------------------------

int cHook::Install(HWND dialog, int flag) {
    m_hDlg = dialog;
    m_nFlag = flag;
    // The dialog loop takes every key while a dialog is up, so the game never sees Escape then.
    g_bHooked = true;
    return 1;
}

void UnhookKeyboard() { g_bHooked = false; }
bool IsKeyboardHooked() { return g_bHooked; }

// ---- dialogs ----------------------------------------------------------------------------------

cDlg::~cDlg() = default;

void cDlg::Init(int resourceId, cWnd* owner, cWndGroup* group) {
    m_nResourceId = resourceId;
    m_nMode = 0;
    m_nFlags = 0;
    m_bRefreshing = 0;
    m_pOwner = owner;
    m_pGroup = group;
    m_hOwner = owner ? owner->m_hWnd : nullptr;
    m_View = platform::DlgView{};
    const DlgTemplate* t = FindDialogTemplate(resourceId);
    // An unknown id leaves an empty view, without items or size.
    if (!t) return;
    m_dwTemplateStyle = t->style;
    m_View.width = DlgUnitsX(t->w);
    m_View.height = DlgUnitsY(t->h);
    m_View.hasCaption = (t->style & DS_STYLE_CAPTION) == DS_STYLE_CAPTION;
    m_View.captionSjis = t->caption ? t->caption : "";
    for (const DlgControlTemplate& c : t->controls) {
        platform::DlgItem item;
        item.id = c.id;
        item.kind = ItemKindOf(c.type);
        item.textSjis = c.text;
        item.x = DlgUnitsX(c.x);
        item.y = DlgUnitsY(c.y);
        item.w = DlgUnitsX(c.w);
        item.h = DlgUnitsY(c.h);
        m_View.items.push_back(item);
        // The first edit box or default button in template order takes the focus.
        if (!m_View.focusId && (item.kind == platform::DlgItemKind::Edit ||
                                item.kind == platform::DlgItemKind::DefaultButton))
            m_View.focusId = item.id;
    }
}

bool cDlg::IsVisibleDialog() const { return (m_dwTemplateStyle & DS_STYLE_VISIBLE) != 0 || m_View.width > 0; }

int cDlg::DoModal(int flags) {
    // A dialog that is already open is not run again; the 0 looks the same as a cancel.
    if (m_hWnd) return 0;
    // With no handle yet, End only clears the old result and controls; it does not mark the dialog
    // as ended.
    End(0);
    m_bEnded = false;
    m_nMode = 0;
    m_nFlags = flags;
    bool hookedBefore = IsKeyboardHooked();
    if (m_pGroup && (flags & DLG_FLAG_HIDE_GROUP)) m_pGroup->ShowAll(false);
    if (m_pGroup && (flags & DLG_FLAG_DISABLE_GROUP)) m_pGroup->EnableAll(false);
    // The object's own address serves as a non-null handle. It must be set before WM_INITDIALOG,
    // because End marks the dialog as ended only while there is a handle.
    m_hWnd = reinterpret_cast<HWND>(this);
    WndProc(m_hWnd, WM_INITDIALOG, 0, 0);
    // A hidden host (the file selection) does its work while it initialises.
    if (!m_bEnded && (m_dwTemplateStyle & DS_STYLE_VISIBLE)) platform::RunDialog(*this);
    // Sent only if nothing has ended the dialog yet: the close would replace a chosen result with
    // 0.
    if (!m_bEnded) WndProc(m_hWnd, WM_CLOSE, 0, 0);
    WndProc(m_hWnd, WM_DESTROY, 0, 0);
    m_hWnd = nullptr;
    // WM_DESTROY normally restores the group already; this covers a window procedure that does not
    // pass that message on.
    RestoreGroup();
    if (!hookedBefore) UnhookKeyboard();
    return m_nResult;
}

// The list does not own the controls, so clearing it only detaches them. A handler may call this
// in the middle of a loop over the list, which is why those loops use an index and test the size
// each time.
void cDlg::End(int result) {
    m_nResult = result;
    m_vControls.clear();
    if (m_hWnd) m_bEnded = true;
}

void cDlg::RefreshControls() {
    m_bRefreshing = 1;
    for (size_t i = 0; i < m_vControls.size(); ++i) m_vControls[i]->Refresh();
    m_bRefreshing = 0;
}

void cDlg::CommitControls() {
    for (size_t i = 0; i < m_vControls.size(); ++i) m_vControls[i]->Commit();
}

void cDlg::RestoreGroup() {
    if (!m_pGroup) return;
    if (m_nFlags & DLG_FLAG_HIDE_GROUP) m_pGroup->ShowAll(true);
    if (m_nFlags & DLG_FLAG_DISABLE_GROUP) m_pGroup->EnableAll(true);
}

void cDlg::RefreshLists() {
    for (size_t i = 0; i < m_vControls.size(); ++i)
        if (m_vControls[i]->m_nKind == DLGCTRL_LIST) m_vControls[i]->RefreshList();
}

int cDlg::OnInitDialog(WPARAM, LPARAM) {
    // Derived dialogs must call this first and add their controls afterwards, or they would be
    // dropped here.
    m_vControls.clear();
    // Every dialog is centred on the game screen, windowed or full screen alike.
    m_View.x = -1;
    m_View.y = -1;
    if (!m_Hook.Install(m_hWnd, m_nMode)) ErrorBoxText("KeyboardHookに失敗!");
    return 1;
}

int cDlg::OnCommand(WPARAM wParam, LPARAM) {
    // The low word is the control id and the high word the notification: 0x040003EB is EN_UPDATE
    // (0x400) from control 1003.
    int id = static_cast<int>(wParam & 0xFFFF);
    int notify = static_cast<int>((wParam >> 16) & 0xFFFF);
    for (size_t i = 0; i < m_vControls.size(); ++i) {
        cDlgCtrl* ctrl = m_vControls[i];
        // A control whose id matches but whose kind does not take the notification does not end
        // the search; the first one that handles it does.
        if (ctrl->m_nId != id) continue;
        int kind = ctrl->m_nKind;
        if ((kind == DLGCTRL_EDIT2 || kind == DLGCTRL_EDIT) && notify == EN_UPDATE) ctrl->OnChange();
        else if ((kind == DLGCTRL_EDIT2 || kind == DLGCTRL_EDIT) && notify == EN_KILLFOCUS) ctrl->OnKillFocus();
        else if ((kind == DLGCTRL_LIST7 || kind == DLGCTRL_LIST) && notify == 1) ctrl->OnChange();
        else if (kind == DLGCTRL_LIST && notify == 5) ctrl->OnKillFocus();
        else continue;
        break;
    }
    return 0;
}

LRESULT cDlg::DialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(wParam, lParam);
    case WM_DLG_COMMAND: return OnCommand(wParam, lParam);
    case WM_DESTROY: RestoreGroup(); return 0;
    case WM_HOOK_KEYDOWN:
    case WM_KEYDOWN:
        // Every control gets the key, whichever item has the focus.
        for (size_t i = 0; i < m_vControls.size(); ++i) m_vControls[i]->OnKey(static_cast<int>(wParam), lParam, 0);
        return 0;
    default: return 0;
    }
}

LRESULT cDlg::ModalWndProc(HWND hWnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The handlers run first, so on WM_CLOSE the control list is still filled until End clears it.
    LRESULT result = DialogProc(hWnd, message, wParam, lParam);
    if (message == WM_DESTROY) return 1;
    if (message == WM_CLOSE) {
        End(0);
        return 1;
    }
    return result ? 1 : 0;
}

void cDlg::OnCommand(int id, int notify) {
    // Goes through the virtual WndProc, so that a derived dialog's override of the two-word
    // OnCommand sees the notification.
    WndProc(m_hWnd, WM_DLG_COMMAND, static_cast<WPARAM>((id & 0xFFFF) | ((notify & 0xFFFF) << 16)), 0);
}

void cDlg::OnEditChange(int id) {
    WndProc(m_hWnd, WM_DLG_COMMAND, static_cast<WPARAM>((id & 0xFFFF) | (EN_UPDATE << 16)), 0);
}

void cDlg::OnClose() { WndProc(m_hWnd, WM_CLOSE, 0, 0); }

LRESULT SendDlgMessage(cDlg* dlg, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return dlg ? dlg->WndProc(dlg->m_hWnd, message, wParam, lParam) : 0;
}
