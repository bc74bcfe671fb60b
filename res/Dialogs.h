// The dialog layouts: the four dialogs of the player with their controls, ids, texts and default
// buttons, in dialog units (the dialogs turn them into pixels).
#pragma once
#include <cstdint>
#include <vector>

enum class DlgCtrlType { Static, PushButton, DefPushButton, Edit, CheckBox, RadioButton, GroupBox, Picture };

struct DlgControlTemplate {
    DlgCtrlType type;
    int id;
    const char* text;  // Shift-JIS
    int x, y, w, h;    // dialog units
    uint32_t style;
};

struct DlgTemplate {
    int id;
    int w, h;              // dialog units
    const char* caption;   // Shift-JIS; null: none of its own
    uint32_t style;
    std::vector<DlgControlTemplate> controls;
};

constexpr int IDD_NAME_ENTRY = 102;
constexpr int IDD_BOOT = 103;
constexpr int IDD_FILE_SELECT = 104;
constexpr int IDD_REPLAY_SAVE = 105;

constexpr uint32_t DS_STYLE_VISIBLE = 0x10000000;
constexpr uint32_t DS_STYLE_CAPTION = 0x00C00000;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t BS_MULTILINE = 0x2000;

// The layout of a dialog resource; null when there is none of that id.
const DlgTemplate* FindDialogTemplate(int id);
