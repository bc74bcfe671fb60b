// The dialog framework without a window: edit-box limits, bindings of check boxes and radio
// buttons, and the modal procedure.
#include <gtest/gtest.h>

#include "app/Dlg.h"
#include "base/Log.h"
#include "platform/WindowQueue.h"
#include "res/Dialogs.h"

namespace {

struct WrapCase {
    const char* text;
    int maxLineLength, maxLines;
    bool doubleByte;
    const char* expect;  // the wrapped text, or null when the text no longer fits
};

TEST(DlgEdit, WrapsLongLinesIntoTheNextAndRefusesOverflow) {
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
        std::string text = c.text;
        int s0 = 0, s1 = 0;
        bool fits = WrapEditText(text, c.maxLineLength, c.maxLines, c.doubleByte, s0, s1);
        if (c.expect) {
            EXPECT_TRUE(fits) << c.text;
            EXPECT_EQ(text, c.expect) << c.text;
        } else {
            EXPECT_FALSE(fits) << c.text;
        }
    }
}

class TestDlg : public cDlg {
public:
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
    p.maxLength = 4;
    p.maxLineLength = 3;
    p.maxLines = 1;
    p.doubleByte = 1;
    edit.Init(&dlg, p);
    platform::DlgItem* item = dlg.m_View.Find(1003);
    ASSERT_NE(item, nullptr);
    item->textSjis = "abc";
    edit.OnChange();
    EXPECT_EQ(item->textSjis, "abc");
    item->textSjis = "abcd";
    item->selStart = item->selEnd = 4;
    edit.OnChange();
    EXPECT_EQ(item->textSjis, "abc");
    EXPECT_LE(item->selEnd, 3);
    edit.Commit();
    EXPECT_EQ(name, "abc");
    // Three double-byte characters are six bytes: the 7-byte buffer holds them.
    item->textSjis = "\x8e\x52\x93\x63\x91\xbe";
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
    edit.Init(&dlg, p);
    EXPECT_EQ(dlg.m_View.Find(1003)->textSjis, "abc");
}

TEST(DlgControls, CheckAndRadioBindings) {
    TestDlg dlg;
    dlg.Init(IDD_BOOT, nullptr, nullptr);
    int mode = 1, noAsk = 0;
    cDlgRadioButton d3d(&mode, 1), ddraw(&mode, 0);
    cDlgCheckBox check(&noAsk);
    d3d.Attach(&dlg, 1002);
    ddraw.Attach(&dlg, 1003);
    check.Attach(&dlg, 1004);
    dlg.AddControl(&d3d);
    dlg.AddControl(&ddraw);
    dlg.AddControl(&check);
    dlg.RefreshControls();
    EXPECT_EQ(dlg.m_View.Find(1002)->checked, 1);
    EXPECT_EQ(dlg.m_View.Find(1003)->checked, 0);
    EXPECT_EQ(dlg.m_View.Find(1004)->checked, 0);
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

TEST(DlgLayouts, ResourcesKeepTheirIdsSizesAndDefaults) {
    const DlgTemplate* boot = FindDialogTemplate(IDD_BOOT);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->w, 222);
    EXPECT_EQ(boot->h, 171);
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
    EXPECT_EQ(DlgUnitsX(110), 192);
    EXPECT_EQ(DlgUnitsY(65), 97);
}

}  // namespace
