// What the menu scenes (title, world map, save slots and the lists that follow them) share: their
// sounds, keys and picture slots, the surfaces their screens are drawn on, and the story save that
// tells the player when it failed. Game thread.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"
#include "gfx/Surface.h"

// System sounds of the menus.
constexpr int SE_MENU_CURSOR = 0;
constexpr int SE_MENU_DECIDE = 1;
constexpr int SE_MENU_CANCEL = 2;
constexpr int SE_MENU_REFUSED = 3;
constexpr int SE_MENU_TO_SAVE = 4;
constexpr int SE_MENU_SAVED = 5;
constexpr int SE_MENU_PANEL = 6;

// Button bits of controller 0 as the menus read them.
constexpr uint16_t MENU_BUTTON_OK = 1;
constexpr uint16_t MENU_BUTTON_CANCEL = 2;
constexpr uint16_t MENU_BUTTON_THIRD = 4;
constexpr uint16_t MENU_BUTTON_FOURTH = 8;
constexpr uint16_t MENU_BUTTON_FIFTH = 16;
// DS_PlayOnKeys: the cursor sound on every direction.
constexpr int MENU_KEYS_ALL = 3;

// Picture slots every menu scene draws from.
constexpr int SLOT_MENU_WINDOW = 46;
// What the menu lists load (the accessory sheet is gfx's SLOT_ACCESSORY).
inline constexpr int MENU_SLOTS[] = {SLOT_ACCESSORY, SLOT_MENU_WINDOW};
// Cells of the accessory sheet.
constexpr int ACCESSORY_LIST_CURSOR_X = 64;
constexpr int ACCESSORY_MARK_X = 80;
constexpr int MENU_SCREEN_COLOUR = 16;
constexpr int MENU_FRAME_COLOUR = 240;

// The menu screens' own surfaces (the title's menu, the world map's picture and ranking panel...),
// one open menu scene at a time: it creates them on entry and releases them all when it goes.
extern CheckedVector<DDSURFACEDATA> g_vMenuSurfaces;
extern CheckedVector<DDSURFACEINFO> g_vMenuSurfaceInfo;
// A drawable surface with the colour key; its index, or -1 after the closing path was taken.
int CreateMenuSurface(int width, int height);
DDSURFACEDATA* MenuSurface(int index);
void ReleaseMenuSurfaces();
// DirectDraw: the lost ones back (their pixels are kept); 0 at the first that fails.
int RestoreMenuSurfaces();

// The 16×16 list cursor of the accessory sheet at (x, y) of the back buffer.
void DrawListCursor(int x, int y);

// True on an 8-bit DirectDraw screen, where pictures drawn earlier must be drawn again under the
// palette a fade sets.
bool IsEightBitScreen();
// A list's scroll bar at (x, y): the track as tall as the visible rows of 16 dots, and a thumb
// for the visible share of count rows from top; no thumb without a row.
void DrawScrollBar(DDSURFACEDATA* dst, int x, int y, int visible, int top, int count);

// A file that could not be written: an error box naming it, with the same line in the report log.
void ReportSaveFailure(const std::string& path);
// The same for a story slot's file.
void ReportSaveFailure(int slot);
// The same for a save as the player closes, when no box can be answered any more: the report log
// and standard error.
void ReportSaveFailureAtClose(const std::string& path);
// A story slot listed as used whose file cannot be read: told as a failed save is.
void ReportLoadFailure(int slot);
// SaveStorySlot, and ReportSaveFailure when the write failed. 1 saved.
int SaveStorySlotOrReport(int slot);
