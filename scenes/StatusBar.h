// The status bar at the top of the play screen: total score, stage score, HP and SP gauges and
// lives, as the system data's status items choose, spread evenly over the bar.
#pragma once

struct DDSURFACEDATA;

// The bar spans the screen's width; message windows kept on screen stay below it.
constexpr int STATUS_BAR_HEIGHT = 20;
constexpr int STATUS_ITEMS = 5;
constexpr int STATUS_TOTAL_SCORE = 0, STATUS_STAGE_SCORE = 1, STATUS_HP = 2, STATUS_SP = 3, STATUS_LIVES = 4;

// The width of status item i on the bar: its icon or label, then its gauge or digits.
int StatusItemWidth(int item);
// The space before each shown item and after the last: (SCREEN_WIDTH - 2 - widths) / (shown items + 1).
int StatusBarGap();
void DrawStatusBar(DDSURFACEDATA* surface);
