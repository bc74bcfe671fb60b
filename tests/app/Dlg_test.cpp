// The dialog framework without a window: edit-box limits, bindings of check boxes and radio
// buttons, and the modal procedure.
#include <gtest/gtest.h>

#include "app/Dlg.h"
#include "base/Log.h"
#include "platform/Keyboard.h"
#include "platform/WindowQueue.h"
#include "res/Dialogs.h"

namespace {

// Drives the dialog classes directly: a test initialises a dialog from its template, changes the
// items of m_View as a user would, and calls OnChange, Commit or CommitControls by hand where a
// running dialog would react to input. Edit boxes are checked from the bare wrapping function up
// to typing, Backspace and the final copy into the bound string. Check boxes and radio buttons are
// checked in both directions between item and variable. One test runs DoModal for real, with a
// dialog that ends itself during its initialisation, and the last looks only at the templates.
struct WrapCase {
    const char* text;
    // The line length counts characters when doubleByte is set and bytes otherwise; the line break
    // itself is not part of it in these cases.
    int maxLineLength, maxLines;
    bool doubleByte;
    const char* expect;  // the wrapped text, or null when the text no longer fits
};

TEST(DlgEdit, WrapsLongLinesIntoTheNextAndRefusesOverflow) {
    // In the two-line rows the first line keeps five bytes and its sixth, f, moves to the front of
    // the next line. With xy below that gives fxy, which fits; with vwxyz it gives six bytes on
    // the last line, and there is no line left to take the rest.
    const WrapCase kCases[] = {
        {"abc", 3, 1, true, "abc"},
        {"abcd", 3, 1, true, nullptr},                   // a fourth character in the name box
        {"\x8e\x52\x93\x63\x91\xbe", 3, 1, true, "\x8e\x52\x93\x63\x91\xbe"},  // three double-byte fit
        {"\x8e\x52\x93\x63\x91\xbe\x98\x59", 3, 1, true, nullptr},
        {"\x8e\x52\x93\x63\x91\xbe", 3, 1, false, nullptr},  // counted as bytes they are six
        {"abcdef\r\nxy", 5, 2, false, "abcde\r\nfxy"},     // a full first line pushes into the second
        {"abcdef\r\nvwxyz", 5, 2, false, nullptr},  // the push overflows the last line
        {"", 3, 1, true, ""},
    };
    for (const WrapCase& c : kCases) {
        // The wrapping rewrites the string in place, so each case works on a copy.
        std::string text = c.text;
        int s0 = 0, s1 = 0;
        bool fits = WrapEditText(text, c.maxLineLength, c.maxLines, c.doubleByte, s0, s1);
        if (c.expect) {
            EXPECT_TRUE(fits) << c.text;
            EXPECT_EQ(text, c.expect) << c.text;
        } else {
            // The text after a refusal is not checked here; putting the last good text back is the
            // work of cDlgEdit::OnChange, tested below.
            EXPECT_FALSE(fits) << c.text;
        }
    }
}

class TestDlg : public cDlg {
public:
    // Sends every message to the modal procedure, which is all a test dialog needs to be created
    // and, in the group test, run with DoModal.
    platform::LRESULT WndProc(HWND h, uint32_t m, platform::WPARAM w, platform::LPARAM l) override {
        return ModalWndProc(h, m, w, l);
    }
};

TEST(DlgEdit, RefusedCharacterKeepsTheLastTextAndCommitCutsToTheBuffer) {
    TestDlg dlg;
    dlg.Init(IDD_NAME_ENTRY, nullptr, nullptr);
    std::string name = "ab";
    cDlgEdit edit;
    DlgEditParam p;
    p.id = 1003;
    p.pText = &name;
    // The terminator is counted: three characters remain, and with doubleByte each may take two
    // bytes, so the buffer has 3 * 2 + 1 = 7 bytes.
    p.maxLength = 4;
    p.maxLineLength = 3;
    p.maxLines = 1;
    p.doubleByte = 1;
    edit.Init(&dlg, p);
    platform::DlgItem* item = dlg.m_View.Find(1003);
    ASSERT_NE(item, nullptr);
    item->textSjis = "abc";
    // This accepted text becomes the one that the refusal below goes back to.
    edit.OnChange();
    EXPECT_EQ(item->textSjis, "abc");
    item->textSjis = "abcd";
    // The caret stands behind the fourth character, a place that no longer exists once the text is
    // back to three, so OnChange has to pull it in as well.
    item->selStart = item->selEnd = 4;
    edit.OnChange();
    EXPECT_EQ(item->textSjis, "abc");
    EXPECT_LE(item->selEnd, 3);
    edit.Commit();
    EXPECT_EQ(name, "abc");
    // Three double-byte characters are six bytes: the 7-byte buffer holds them.
    item->textSjis = "\x8e\x52\x93\x63\x91\xbe";
    // Commit reads the item itself, so the new text arrives without an OnChange before it.
    edit.Commit();
    EXPECT_EQ(name, "\x8e\x52\x93\x63\x91\xbe");
}

TEST(DlgEdit, InitialTextLongerThanALineIsCut) {
    TestDlg dlg;
    dlg.Init(IDD_NAME_ENTRY, nullptr, nullptr);
    std::string name = "abcdef";
    cDlgEdit edit;
    DlgEditParam p;
    p.id = 1003;
    p.pText = &name;
    p.maxLength = 4;
    p.maxLineLength = 3;
    p.maxLines = 1;
    p.doubleByte = 1;
    // Init puts the bound string into the item and already applies the limits: one line of three
    // characters keeps abc of abcdef.
    edit.Init(&dlg, p);
    EXPECT_EQ(dlg.m_View.Find(1003)->textSjis, "abc");
}

TEST(DlgControls, CheckAndRadioBindings) {
    TestDlg dlg;
    dlg.Init(IDD_BOOT, nullptr, nullptr);
    int mode = 1, noAsk = 0;
    // Both buttons are bound to the same variable, each with the value it stands for: mode 1
    // checks the first, mode 0 the second.
    cDlgRadioButton d3d(&mode, 1), ddraw(&mode, 0);
    cDlgCheckBox check(&noAsk);
    d3d.Attach(&dlg, 1002);
    ddraw.Attach(&dlg, 1003);
    check.Attach(&dlg, 1004);
    // The dialog is given the addresses of the controls; RefreshControls and CommitControls reach
    // them through it, so they have to outlive those calls.
    dlg.AddControl(&d3d);
    dlg.AddControl(&ddraw);
    dlg.AddControl(&check);
    dlg.RefreshControls();
    EXPECT_EQ(dlg.m_View.Find(1002)->checked, 1);
    EXPECT_EQ(dlg.m_View.Find(1003)->checked, 0);
    EXPECT_EQ(dlg.m_View.Find(1004)->checked, 0);
    // Both radio items are set by hand, because changing one item's field does not clear the
    // other.
    dlg.m_View.Find(1002)->checked = 0;
    dlg.m_View.Find(1003)->checked = 1;
    dlg.m_View.Find(1004)->checked = 1;
    dlg.CommitControls();
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(noAsk, 1);
    // An unchecked radio button leaves the value alone.
    dlg.m_View.Find(1003)->checked = 0;
    dlg.CommitControls();
    EXPECT_EQ(mode, 0);
}

TEST(DlgItemText, ReadsThroughABufferOfNBytesAndWritesWholeTexts) {
    platform::DlgView view;
    platform::DlgItem edit;
    edit.id = 1003;
    view.items.push_back(edit);
    const std::string kanji = "\x8e\x52\x93\x63";  // two double-byte characters
    struct Case {
        const char* name;
        std::string text;
        // Size of the buffer with its terminator, so at most n - 1 bytes of text come back.
        int n;
        std::string expect;
    };
    // With n of 3 there is room for two bytes: a and the first half of a pair, which is dropped,
    // leaving a. With n of 5 the four bytes hold a, one whole pair and half of the next, so three
    // bytes remain.
    const Case kCases[] = {
        {"fits", "abc", 4, "abc"},
        {"n - 1 bytes", "abcd", 4, "abc"},
        {"n of 1 holds only the terminator", "abc", 1, ""},
        {"n of 0", "abc", 0, ""},
        {"a pair is never split", "a" + kanji, 3, "a"},
        {"a pair that does not fit whole is left out", "a" + kanji, 5, "a\x8e\x52"},
        {"the buffer holds 5120 bytes at most", std::string(6000, 'x'), 9000, std::string(5119, 'x')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetDlgItemString(view, 1003, c.text), 1);
        // The old content shows that the call replaces the string even when the result is empty.
        std::string out = "old";
        GetDlgItemString(view, 1003, out, c.n);
        EXPECT_EQ(out, c.expect);
    }
    // No item has this id: writing reports 0, and reading empties the string instead of leaving it
    // as it was.
    EXPECT_EQ(SetDlgItemString(view, 1004, "x"), 0);
    std::string out = "old";
    GetDlgItemString(view, 1004, out, 10);
    EXPECT_EQ(out, "");
}

TEST(DlgEdit, CommitReadsAtMostTheTextBuffer) {
    TestDlg dlg;
    dlg.Init(IDD_NAME_ENTRY, nullptr, nullptr);
    std::string text;
    cDlgEdit edit;
    DlgEditParam p;
    p.id = 1003;
    p.pText = &text;
    p.doubleByte = 1;  // 4096 characters: more than the 5120-byte buffer holds
    edit.Init(&dlg, p);
    dlg.m_View.Find(1003)->textSjis = std::string(6000, 'x');
    edit.Commit();
    // One byte of the 5120 goes to the terminator.
    EXPECT_EQ(text.size(), 5119u);
}

struct BackspaceCase {
    const char* name;
    bool doubleByte;
    const char* last;  // the text before Backspace
    const char* now;   // the text after it: the line break before the caret removed
    // Byte offset into the text after the key, with the carriage return and line feed counted as
    // one byte each: 8 in the longer rows is the place right behind cdef.
    int caret;
    const char* expect;
    int expectCaret;
};

TEST(DlgEdit, BackspaceJoinsALineOnlyToALineWithRoom) {
    // Lines hold five. In the second row abc takes d and e, and fg stays below. In the last two
    // rows the line above is cdef: counted in bytes, its line feed makes it five, so the old text
    // comes back; counted in characters it is four, so g moves up and h stays.
    const BackspaceCase kCases[] = {
        {"the line above has room", false, "abc\r\nd", "abcd", 3, "abcd", 3},
        {"the overflow wraps into the next line", false, "abc\r\ndefg", "abcdefg", 3, "abcde\r\nfg", 3},
        {"a full first line takes nothing", false, "abcde\r\nfg", "abcdefg", 5, "abcde\r\nfg", 5},
        // Below the first line the line feed counts as a byte of the line above...
        {"a second line of four bytes is full", false, "ab\r\ncdef\r\ngh", "ab\r\ncdefgh", 8, "ab\r\ncdef\r\ngh", 8},
        // ... but as nothing when characters are counted.
        {"counted as characters it has room", true, "ab\r\ncdef\r\ngh", "ab\r\ncdefgh", 8, "ab\r\ncdefg\r\nh", 8},
    };
    for (const BackspaceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg;
        dlg.Init(IDD_NAME_ENTRY, nullptr, nullptr);
        std::string text = c.last;
        cDlgEdit edit;
        DlgEditParam p;
        p.id = 1003;
        p.pText = &text;
        p.maxLineLength = 5;
        p.maxLines = 3;
        p.doubleByte = c.doubleByte;
        // Init has to see the text from before the key, since that is what OnChange returns to
        // when the line above is full.
        edit.Init(&dlg, p);
        platform::DlgItem* item = dlg.m_View.Find(1003);
        item->textSjis = c.now;
        item->selStart = item->selEnd = c.caret;
        // OnChange looks at the key state to tell Backspace from other edits. The state outlives
        // the dialog, so it is released right after the call; otherwise the Delete case below
        // would count as Backspace.
        platform::SetKeyDownForTest(platform::VK_BACK, true);
        edit.OnChange();
        platform::SetKeyDownForTest(platform::VK_BACK, false);
        EXPECT_EQ(item->textSjis, c.expect);
        EXPECT_EQ(item->selStart, c.expectCaret);
        EXPECT_EQ(item->selEnd, c.expectCaret);
    }
    // Without Backspace held (Delete at the end of a line) the lines join and wrap as typed text does.
    TestDlg dlg;
    dlg.Init(IDD_NAME_ENTRY, nullptr, nullptr);
    std::string text = "abcde\r\nfg";
    cDlgEdit edit;
    DlgEditParam p;
    p.id = 1003;
    p.pText = &text;
    p.maxLineLength = 5;
    p.maxLines = 3;
    edit.Init(&dlg, p);
    platform::DlgItem* item = dlg.m_View.Find(1003);
    item->textSjis = "abcdefg";
    item->selStart = item->selEnd = 5;
    edit.OnChange();
    EXPECT_EQ(item->textSjis, "abcde\r\nfg");
    // The text is the same as in the full-line row, but the caret moves from 5 past the two bytes
    // of the new line break to 7, the start of the second line.
    EXPECT_EQ(item->selStart, 7);
}

// Records its group's state while it runs.
class GroupDlg : public TestDlg {
public:
    // Runs inside DoModal, after the flags have been applied to the group, so the style is read at
    // the right moment. End(1) then closes the dialog at once and gives DoModal its result.
    int OnInitDialog(platform::WPARAM w, platform::LPARAM l) override {
        cDlg::OnInitDialog(w, l);
        m_dwSeen = m_pWatched->m_dwStyle;
        End(1);
        return 1;
    }
    // Has to be set before DoModal, as OnInitDialog uses it without a check.
    cWnd* m_pWatched = nullptr;
    uint32_t m_dwSeen = 0;
};

TEST(DlgGroup, ADialogHidesAndDisablesItsGroupWhileItRuns) {
    cWnd shown, other, windowless;
    // The addresses of the two elements serve merely as distinct, non-null window handles.
    int token[2] = {};
    shown.m_hWnd = reinterpret_cast<HWND>(&token[0]);
    other.m_hWnd = reinterpret_cast<HWND>(&token[1]);
    for (cWnd* w : {&shown, &other, &windowless}) w->m_dwStyle = WS_VISIBLE;
    cWndGroup group;
    // The windows are spread over two lists of the group, so the test shows that the flags reach
    // beyond the first.
    group.m_vList[0] = {&shown, &windowless};
    group.m_vList[1] = {&other};
    struct Case {
        int flags;
        uint32_t during;  // the windows' style bits while the dialog runs
    };
    // Hiding clears WS_VISIBLE and disabling sets WS_DISABLED, independently of each other; with
    // both flags only WS_DISABLED is left.
    for (const Case& c : {Case{0, WS_VISIBLE}, Case{DLG_FLAG_HIDE_GROUP, 0},
                          Case{DLG_FLAG_DISABLE_GROUP, WS_VISIBLE | WS_DISABLED},
                          Case{DLG_FLAG_HIDE_GROUP | DLG_FLAG_DISABLE_GROUP, WS_DISABLED}}) {
        SCOPED_TRACE(c.flags);
        for (cWnd* watched : {&shown, &other}) {
            GroupDlg dlg;
            dlg.Init(IDD_NAME_ENTRY, nullptr, &group);
            dlg.m_pWatched = watched;
            EXPECT_EQ(dlg.DoModal(c.flags), 1);
            EXPECT_EQ(dlg.m_dwSeen & (WS_VISIBLE | WS_DISABLED), c.during);
            // After the dialog the window is visible and enabled again, which the next round
            // relies on as its starting state.
            EXPECT_EQ(watched->m_dwStyle & (WS_VISIBLE | WS_DISABLED), WS_VISIBLE);
        }
        // A window object without a window is left alone.
        EXPECT_EQ(windowless.m_dwStyle, WS_VISIBLE);
    }
}

TEST(DlgLayouts, ResourcesKeepTheirIdsSizesAndDefaults) {
    const DlgTemplate* boot = FindDialogTemplate(IDD_BOOT);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->w, 222);
    EXPECT_EQ(boot->h, 171);
    // Counting the default buttons makes sure that there is exactly one, besides checking its id.
    int defaults = 0;
    for (const DlgControlTemplate& c : boot->controls)
        if (c.type == DlgCtrlType::DefPushButton) {
            ++defaults;
            EXPECT_EQ(c.id, 1000);
        }
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(FindDialogTemplate(IDD_NAME_ENTRY)->controls.size(), 4u);
    EXPECT_EQ(FindDialogTemplate(IDD_REPLAY_SAVE)->controls.size(), 5u);
    EXPECT_EQ(FindDialogTemplate(IDD_FILE_SELECT)->w, 53);
    EXPECT_EQ(FindDialogTemplate(999), nullptr);
    // The axes scale differently, by about 1.75 pixels a unit across and 1.5 down, so a width must
    // not go through the function for heights.
    EXPECT_EQ(DlgUnitsX(110), 192);
    EXPECT_EQ(DlgUnitsY(65), 97);
}

}  // namespace
