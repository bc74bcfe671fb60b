// Recovery of the display after a loss (a reset Direct3D device, lost DirectDraw surfaces), and
// message boxes that stay visible over a full-screen display.
#pragma once

struct DDSURFACEDATA;

// Direct3D: 1 when the device works (again), 0 while it cannot be reset yet. DirectDraw: 1.
int DDRestoreSurface();
// DirectDraw, every frame: brings back lost surfaces and their pictures. Always true.
bool DDRestore();
// DirectDraw: brings back one lost descriptor of the scenes' own collections (its picture reloaded
// from its file); 0 when the reload failed.
int DDRestoreDescriptor(DDSURFACEDATA* sd);
// One more (show) or one less show of the mouse pointer, which shows while the count is not
// negative; the new count.
int DDShowCursor(int show);
// A new display starts outside any dialog: the pointer shown (count 0) or hidden (count -1).
void DDResetCursor(int shown);
// Switches a full-screen display into (on) or out of the mode where message boxes show.
int DDSetDialogMode(int on);
// A message box over the game; 0 when the dialog mode could not be entered.
int DDMesBox(const char* text, const char* caption, unsigned type);

// Tests: the count of the cursor shows (positive: visible).
int DDCursorCountForTest();
