// The dialog toolkit glue: a modal dialog drawn with Dear ImGui over the last shown frame, on the
// window thread. The game code describes the dialog as a list of items (texts in Shift-JIS, places
// in pixels of the 640x480 game screen) and answers the user's actions through DialogClient; SDL
// and ImGui stay in here.
//
// Headless runs answer dialogs from a script (PLAYER_DIALOG_SCRIPT=FILE): the script's steps become
// SDL events, so the same code runs as with a user. One block per dialog opened, blocks begin with a
// line "dialog"; steps: "text UTF8" (committed text), "compose UTF8" (composition in progress, an
// empty one ends it), "key NAME" (an SDL key name: Return, Escape, Tab, Backspace, Down ..., after "Shift+" or "Ctrl+" when held with it),
// "click ID" (a control by id), "pick NAME" (a list row by its shown UTF-8 text), "open NAME" (the
// same, double-clicked), "add NAME" (the same, clicked with Ctrl held), "close" (the window's close button), "frames N" (let N frames pass). When a block runs out, or without a
// script, nobody sees a headless dialog: it takes the answer that changes nothing, Escape (Cancel
// where it has one), and is then closed as by its window's close button. Blocks that begin with a line
// "box" answer the message boxes instead, in their own order (see MessageBox.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class DlgItemKind { Static, Button, DefaultButton, Edit, CheckBox, Radio, GroupBox, Picture, List };

struct DlgItem {
    int id = 0;
    DlgItemKind kind = DlgItemKind::Static;
    std::string textSjis;
    int x = 0, y = 0, w = 0, h = 0;  // pixels, relative to the dialog's client area
    bool enabled = true;
    bool visible = true;
    int checked = 0;                       // check boxes and radio buttons
    std::vector<std::string> rowsSjis;     // lists
    int selected = -1;                     // lists: the row last clicked
    bool multiSelect = false;              // lists: Ctrl-click marks several rows
    std::vector<int> chosenRows;           // lists with multiSelect: the marked rows, in list order
    int selStart = 0, selEnd = 0;          // edit boxes: the selection in bytes of textSjis
    bool selectAllOnFocus = false;         // edit boxes
};

struct DlgView {
    std::string captionSjis;
    bool hasCaption = false;
    int width = 0, height = 0;  // client area in pixels
    int x = -1, y = -1;         // top-left on the game screen; -1 centres
    int focusId = 0;            // the control that has the focus when the dialog opens (0: the first that takes it)
    std::vector<DlgItem> items;

    DlgItem* Find(int id);
};

constexpr int DLG_NOTIFY_CLICKED = 0;
constexpr int DLG_NOTIFY_DBLCLK = 2;

class DialogClient {
public:
    virtual ~DialogClient() = default;
    virtual DlgView& View() = 0;
    // A button, check box or radio button was pressed (the check state is already updated), a list
    // row was chosen (DLG_NOTIFY_CLICKED) or double-clicked, Escape gave IDCANCEL. The keyboard works
    // as in a desktop dialog: Tab and Shift+Tab move the focus over the controls (a run of radio
    // buttons is one stop), the arrows move it one control at a time and choose the radio button they
    // reach (in a list they choose the row, in an edit box they move the caret), Space presses the
    // focused button or check box, and Return presses the focused push button, opens the chosen row
    // of a focused list (as a double click), or else presses the default button (IDOK without one).
    virtual void OnCommand(int id, int notify) = 0;
    // The text of an edit box changed (committed text only). The item already holds the new text
    // and selection; the client may replace both.
    virtual void OnEditChange(int id) = 0;
    // The window was closed while the dialog was up.
    virtual void OnClose() = 0;
    virtual bool Ended() const = 0;
};

// Window thread: runs the dialog until the client has ended it. False when there is no window to
// show it in (the client is then closed through OnClose). A display or a window that goes away
// closes the dialog as a termination signal does (OnClose), and nothing is drawn from then on.
bool RunDialog(DialogClient& client);
bool IsDialogRunning();
// Window thread: shows the dialog that is up again as it was last drawn, over the frame under it
// (a box asked from inside the dialog keeps it in view). False when no dialog has been drawn yet.
bool ShowDialogFrameAgain();

// Tests: a script as from PLAYER_DIALOG_SCRIPT (empty: back to the environment's).
void SetDialogScriptForTest(const std::string& script);
// Window thread: the steps of the next "box" block of the script ("key Escape", "close" ...); false
// when no block is left.
bool NextBoxScript(std::vector<std::string>& steps);
// Tests: whether SDL text input was on at the last frame the dialog drew, and whether an edit box
// had the focus then.
bool DialogTextInputWasOn();
// Tests: the frames drawn by the last dialog and its last one as 0xAARRGGBB pixels (640x480).
int LastDialogFrames();
bool LastDialogFrame(std::vector<uint32_t>& argb, int& width, int& height);

// The font the dialogs and their texts are drawn with, as a system font is described: its face
// name (empty when none is installed and the toolkit's own is used), its average width (0: the
// face's own), its height in pixels and the pitch-and-family byte.
constexpr unsigned FONT_FIXED_PITCH = 1;
constexpr unsigned FONT_VARIABLE_PITCH = 2;
constexpr unsigned FONT_FAMILY_SWISS = 0x20;
constexpr unsigned FONT_FAMILY_MODERN = 0x30;
struct SystemFontFacts {
    std::string strFace;
    int nWidth = 0;
    int nHeight = 0;
    unsigned nPitchAndFamily = 0;
};
SystemFontFacts GetSystemFontFacts();

// Moves the mouse cursor to a point of the game screen.
void SetCursorInScreen(int x, int y);

// Opens the file manager on a folder (a project path): xdg-open with an argument vector, no shell.
bool OpenFolderInFileManager(const std::string& sjisFolder);
// Opens the file manager on the folder of a file (a project path) with the file selected, through
// the desktop's file-manager service; where no file manager answers it, the folder is opened as
// above. Both programs get argument vectors, no shell; the caller does not wait for them.
bool ShowFileInFileManager(const std::string& sjisPath);
// Tests: receives the argument vector in place of running the program; true stands for a program
// that ran and succeeded.
void SetSpawnForTest(std::function<bool(const std::vector<std::string>& argv)> spawn);
// Tests: waits until the file-manager requests made so far have ended.
void WaitForFileManagerForTest();

}  // namespace platform
