/*
 * Lays out and draws two kinds of vertical menu: lists of cCmd entries, of which only the enabled
 * ones count, and runs of system texts joined into one string. Both take their width from the
 * longest label and their size in MENU_CELL steps. The functions giving the left edge use the same
 * width as the drawing, so a centred menu stays centred.
 */
#include "sysdata/Cmd.h"

#include <algorithm>

#include "base/Log.h"
#include "base/StrUtil.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "sysdata/SystemData.h"

cCmd::cCmd() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    // Set after ResetFields, so a new entry starts enabled whatever the reset leaves.
    m_bEnable = 1;
}

void cCmd::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_bEnable);
    AddStringField(&m_strLabel);
}

int cCmd::CountEnabled(const CheckedVector<cCmd>& list) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const cCmd& c) { return c.m_bEnable != 0; }));
}

// With enable flags 1, 0, 1, row 1 gives index 2. A row past the enabled entries raises an error
// box and gives 0, which the caller cannot tell from a real first entry.
int cCmd::GetCmdNum(int row, const CheckedVector<cCmd>& list) {
    int seen = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[static_cast<int>(i)].m_bEnable == 0) continue;
        if (seen == row) return static_cast<int>(i);
        ++seen;
    }
    DebugErrorBox("cCmd::GetCmdNum 番号が不正です！");
    return 0;
}

int CmdMenuWidthChars(const CheckedVector<cCmd>& list) {
    int w = 0;
    for (const cCmd& c : list) {
        if (c.m_bEnable) w = std::max(w, SjisCharCount(c.m_strLabel));
    }
    return w;
}

int CmdMenuLeft(int x, const CheckedVector<cCmd>& list) {
    int w = CmdMenuWidthChars(list);
    // Half the box width, cursor column included: four characters at x 320 give 320 - 5 * 16 / 2 =
    // 280.
    return w > 0 ? x - (w + 1) * MENU_CELL / 2 : x;
}

namespace {

// Menus are drawn with the 16-dot font.
cFont& MenuFont() { return Fonts[1]; }

}  // namespace

void DrawCmdMenu(DDSURFACEDATA* dst, int x, int y, const CheckedVector<cCmd>& list) {
    const int w = CmdMenuWidthChars(list);
    // Also taken when every enabled label is empty.
    if (w == 0) return;
    const int rows = cCmd::CountEnabled(list);
    const int width = (w + 1) * MENU_CELL, height = rows * MENU_CELL;
    cFont& font = MenuFont();
    font.DrawWindow(dst, x, y, width, height);
    for (int row = 0; row < rows; ++row) {
        // row stays below the enabled count, so GetCmdNum finds an entry each time.
        font.DrawText(dst, x + MENU_CELL, y + MENU_CELL * row, list[cCmd::GetCmdNum(row, list)].m_strLabel.c_str(), 0);
    }
    font.DrawWindowFrame(dst, x, y, width, height);
}

namespace {

int TextMenuWidthChars(int first, int count) {
    int w = 0;
    for (int i = first; i < first + count; ++i) w = std::max(w, SjisCharCount(g_SystemData.m_vTexts[i]));
    return w;
}

}  // namespace

TextMenuLayout LayoutTextMenu(int first, int count, int cursorColumn) {
    TextMenuLayout layout;
    if (count <= 0) return layout;
    // The cursor column adds one cell to the width, matched by the space put before each line.
    int w = TextMenuWidthChars(first, count) + (cursorColumn ? 1 : 0);
    for (int i = first; i < first + count; ++i) {
        if (cursorColumn) layout.text += ' ';
        layout.text += g_SystemData.m_vTexts[i];
        layout.text += '\n';
    }
    layout.nWidth = w * MENU_CELL;
    layout.nHeight = count * MENU_CELL;
    return layout;
}

int MenuTextLeft(int x, int first, int count, int cursorColumn) {
    int w = TextMenuWidthChars(first, count);
    return x - ((cursorColumn ? 1 : 0) + w) * MENU_CELL / 2;
}

void DrawTextMenu(int x, int y, int first, int count, int cursorColumn) {
    if (count <= 0) return;
    const TextMenuLayout layout = LayoutTextMenu(first, count, cursorColumn);
    // The text goes through "%s", so a percent sign in a label is not read as a format.
    DrawTextBoxF(&MenuFont(), &BackBuffer, x, y, layout.nWidth, layout.nHeight, "%s", layout.text.c_str());
}
