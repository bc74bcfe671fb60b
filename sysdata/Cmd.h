// A menu entry: shown when enabled, with its label. Every vertical menu is a list of these; a
// menu shows its enabled entries in list order and maps the chosen row back to the entry.
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"

class cCmd : public cDataRecord {
public:
    cCmd();
    void RegisterFields(uint32_t version) override;

    // Number of enabled entries.
    static int CountEnabled(const CheckedVector<cCmd>& list);
    // Index of the entry shown in that row (the row + 1-th enabled entry); 0 when there is none.
    static int GetCmdNum(int row, const CheckedVector<cCmd>& list);

    int32_t m_bEnable = 1;
    std::string m_strLabel;
};

// Menus give every character a 16-dot cell and every row 16 dots.
constexpr int MENU_CELL = 16;

// The largest character count among the labels of the enabled entries.
int CmdMenuWidthChars(const CheckedVector<cCmd>& list);
// The left edge that centres the command menu on x.
int CmdMenuLeft(int x, const CheckedVector<cCmd>& list);

struct DDSURFACEDATA;

// Draws the enabled entries as a framed menu of the 16-dot font with its top-left corner at (x, y);
// the first column stays free for the cursor. An empty menu draws nothing.
void DrawCmdMenu(DDSURFACEDATA* dst, int x, int y, const CheckedVector<cCmd>& list);

// A text menu of system texts first .. first + count - 1, optionally with a cursor column: the
// text of its framed box and the box size in dots.
struct TextMenuLayout {
    std::string text;
    int nWidth = 0;
    int nHeight = 0;
};
TextMenuLayout LayoutTextMenu(int first, int count, int cursorColumn);
// The left edge that centres that text menu on x.
int MenuTextLeft(int x, int first, int count, int cursorColumn);
// Draws that text menu as a framed text box with its top-left corner at (x, y) on the back buffer.
void DrawTextMenu(int x, int y, int first, int count, int cursorColumn);
