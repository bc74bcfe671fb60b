// The dialog layouts as the in-window dialogs draw them.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/DialogTestEnv.h"
#include "app/Dlg.h"
#include "res/Dialogs.h"

namespace {

const DlgControlTemplate* Control(const DlgTemplate& t, int id) {
    for (const DlgControlTemplate& c : t.controls)
        if (c.id == id) return &c;
    return nullptr;
}

using DialogLayout = DialogTest;

TEST_F(DialogLayout, TheNameEntryLabelKeepsToOneLineLeftOfTheEditBox) {
    std::string name = "abc";
    g_GameDialogHooks.playRankingName = [&] { return &name; };
    Script("dialog\nkey Return\n");
    RunNameEntryRequest();
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::LastDialogFrame(argb, width, height));

    const DlgTemplate* t = FindDialogTemplate(IDD_NAME_ENTRY);
    ASSERT_NE(t, nullptr);
    const DlgControlTemplate* label = Control(*t, 1007);
    const DlgControlTemplate* edit = Control(*t, 1003);
    ASSERT_TRUE(label && edit);
    // The dialog has no caption and stands in the middle of the screen.
    const int left = (width - DlgUnitsX(t->w)) / 2, top = (height - DlgUnitsY(t->h)) / 2;
    const int x0 = left + DlgUnitsX(label->x), x1 = left + DlgUnitsX(edit->x), y0 = top + DlgUnitsY(label->y);
    ASSERT_LT(x0, x1);
    constexpr int kLine = 14;  // the 12-dot dialog font's line
    // Dots of a band of rows between the label's left and the edit box that are not the dialog's own
    // colour (the colour most of the band shows).
    auto inked = [&](int from, int to) {
        std::map<uint32_t, int> colours;
        for (int y = from; y < to; ++y)
            for (int x = x0; x < x1; ++x) ++colours[argb[static_cast<size_t>(y) * width + x]];
        int most = 0, total = 0;
        for (const auto& [c, n] : colours) {
            most = std::max(most, n);
            total += n;
        }
        return total - most;
    };
    EXPECT_GT(inked(y0, y0 + kLine), 50) << "the label's line";
    EXPECT_EQ(inked(y0 + kLine, y0 + 2 * kLine), 0) << "nothing of the label wraps onto a second line";
}

}  // namespace
