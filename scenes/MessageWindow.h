// Message windows of the running stage: a text of the message command in a box placed on the
// screen, on the stage or next to a character, for a while or until the modal message loop closes
// it, with the live values of variables and the items of a choice; and two small rising notices,
// the picture of a picked-up item and an icon. The play keeps them in a list and updates and draws
// them once per drawn frame after the characters. A text window draws its text once into a surface
// of the message-surface list and blits it from there.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"
#include "actors/MessageCmd.h"
#include "gfx/Surface.h"
#include "gfx/FontDevice.h"

constexpr int MESSAGE_KIND_TEXT = 1;
constexpr int MESSAGE_KIND_PICTURE = 2;
constexpr int MESSAGE_KIND_ICON = 3;
constexpr int MESSAGE_OPENING_FRAMES = 20;

// An item of a choice: its place inside the window, the value it gives, and what it reads (0 plain,
// 1 the default item, 2 common, 3 stage, 4 character, 5 flow variable, with the variable number).
struct cChoiceItem {
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nValue = 0;
    int32_t m_nKind = 0;
    int32_t m_nVar = 0;
    bool operator==(const cChoiceItem&) const = default;
};
using ChoiceList = CheckedVector<cChoiceItem>;

class cMessageWindow {
public:
    explicit cMessageWindow(const cMessageArgs& args);
    ~cMessageWindow();
    cMessageWindow(const cMessageWindow&) = delete;
    cMessageWindow& operator=(const cMessageWindow&) = delete;

    // New settings for the window in place; its text surface stays (the size must not change).
    void Reinit(const cMessageArgs& args);
    // Expands the variable sequences and choice markers of text in place; choice items go to list.
    // measuring: the periodic re-expansion, which shows "?" for character and flow variables.
    static void ParseText(std::string& text, int showVars, int choices, ChoiceList* list, int measuring);
    // The window size of a text in the message font: its extent plus 2 on each axis.
    static SIZE MeasureText(const std::string& text);
    // A new text surface of the window's size, inserted at index of the message-surface list (or
    // appended); 0 when it cannot be made, after asking the program to close.
    int PrepareSurface(int index);
    // The shown text drawn into surface.
    void Draw(DDSURFACEDATA* surface);
    // One drawn frame onto target; 1 when the window has ended.
    int Update(DDSURFACEDATA* target, int pause);

    cMessageArgs m_Args;
    std::string m_strShown;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    DDSURFACEDATA* m_pSurface = nullptr;
    int32_t m_bRedraw = 0;
    double m_dOpening = 0;
    int32_t m_bStored = 0;
    int32_t m_nStoredX = 0, m_nStoredY = 0;
    int32_t m_nScreenX = 0, m_nScreenY = 0;   // where the window was last placed
    // The choice item the modal loop has selected; -1 none.
    int32_t m_nSelected = -1;
    // Ended in a frozen draw: shown no more, removed by the next unfrozen draw.
    int32_t m_bEnded = 0;

private:
    void Init(const cMessageArgs& args, int reinit);
    // The place of this frame; 0 when the reference character is gone.
    int Place(int* a, int* b);
};

// The message font: the normal (16-dot) font.
class cFont;
cFont& MessageFont();

extern CheckedList<DDSURFACEDATA> g_lstMessageSurfaces;
extern CheckedList<DDSURFACEINFO> g_lstMessageSurfaceInfo;
// DirectDraw: lost message surfaces restored, and their windows draw their text again; 0 at the
// first that fails.
int RestoreMessageSurfaces();

// The message and game-wait commands' windows. The index of the window carrying message ID id in
// the play's list (-1 none); closing the window at an index; showing a window from the arguments,
// in the place of window replace when that is not -1 (re-initialised there when its size stays),
// and when they stop the game, waiting for the modal loop and then removing it: 1 when a choice
// was made, its value in chosen.
int FindMessageWindowById(int id);
void CloseMessageWindow(int index);
int ShowMessageWindow(const cMessageArgs& args, int replace, int32_t* chosen);
// The game stops for that many frames under a window without text.
void RunGameWait(int frames);
