/*
 * Draws the bar in one pass over the five status items, skipping those that the system data lacks
 * or hides. The width and gap functions decide the layout, and the drawing loop moves its x by the
 * same numbers, so a change to what an item draws must be matched in its width. Scores and lives
 * come from the save data, HP and SP from the hero of the running play scene.
 */
#include "scenes/StatusBar.h"

#include "base/StrUtil.h"
#include "gfx/Blit.h"
#include "gfx/Font.h"
#include "platform/Screen.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int SLOT_STATUS_BAR = 47;
constexpr int BAR_SPAN = SCREEN_WIDTH - 2;  // the bar less a dot at each end
constexpr int CHAR_W = 16;
constexpr int ICON_Y = 32;
constexpr int GAUGE_W = 50, GAUGE_H = 16;
constexpr int GAUGE_FRAME_Y = 128, GAUGE_FILL_Y = 144, GAUGE_LOW_Y = 160;
constexpr int SP_COLUMN = 64;
constexpr int ITEM_Y = 3;
constexpr int VALUE_Y = 6;
constexpr int LIVES_UNLIMITED_SHOWN = 999999;

const cStatusItem* Item(int i) {
    const auto& items = g_SystemData.m_vStatusItems;
    return i >= 0 && i < static_cast<int>(items.size()) ? &items[i] : nullptr;
}

bool Shown(int i) {
    const cStatusItem* item = Item(i);
    return item && item->m_bShow;
}

bool IsGauge(int i) { return i == STATUS_HP || i == STATUS_SP; }

// Icon and label exclude each other: an item with an icon never shows its label, so only one of
// them counts here.
int HeadWidth(const cStatusItem& item) {
    return item.m_bIcon ? ICON_DOTS : CHAR_W * SjisCharCount(item.m_strLabel.c_str());
}

void DrawIcon(DDSURFACEDATA* s, int x, int i) {
    DDBltFast(s, x, ITEM_Y, ICON_DOTS, ICON_DOTS, &SurfaceSlots[SLOT_ACCESSORY], ICON_DOTS * i, ICON_Y, DDBLT_FLAG_KEY);
}

// Needs an i for which Shown is true, as Item's result is dereferenced unchecked.
void DrawNumberItem(DDSURFACEDATA* s, int x, int i, int value) {
    const cStatusItem& item = *Item(i);
    const bool dash = i == STATUS_LIVES && value == LIVES_UNLIMITED_SHOWN;
    if (item.m_bIcon) {
        DrawIcon(s, x, i);
        if (dash) DrawTextF(&Fonts[1], s, x + ICON_DOTS, ITEM_Y, "-");
        else DrawTextF(&Fonts[1], s, x + ICON_DOTS, ITEM_Y, "%d", value);
    } else if (dash) {
        DrawTextF(&Fonts[1], s, x, ITEM_Y, "%s-", item.m_strLabel.c_str());
    } else {
        DrawTextF(&Fonts[1], s, x, ITEM_Y, "%s%d", item.m_strLabel.c_str(), value);
    }
}

void DrawGaugeItem(DDSURFACEDATA* s, int x, int i, int value, int maximum) {
    const cStatusItem& item = *Item(i);
    if (item.m_bIcon) DrawIcon(s, x, i);
    else DrawTextF(&Fonts[1], s, x, ITEM_Y, "%s", item.m_strLabel.c_str());
    const int gx = x + HeadWidth(item);
    const int column = i == STATUS_SP ? SP_COLUMN : 0;
    DDSURFACEDATA* sheet = &SurfaceSlots[SLOT_ACCESSORY];
    // The order is the layering: frame, then fill, then the optional number on top.
    DDBltFast(s, gx, ITEM_Y, GAUGE_W, GAUGE_H, sheet, column, GAUGE_FRAME_Y, DDBLT_FLAG_KEY);
    // Widened to 64 bits so that a large value times 50 can't overflow. 30 of 80 gives 1500 / 80 =
    // 18 dots; 1 of 80 gives 0 and no fill is drawn. A maximum of 0 counts as empty instead of
    // dividing by it.
    const int fill = maximum > 0 ? static_cast<int>(static_cast<int64_t>(value) * GAUGE_W / maximum) : 0;
    const int row = g_SystemData.IsStatusLow(i, value, maximum) ? GAUGE_LOW_Y : GAUGE_FILL_Y;
    if (fill > 0) DDBltFast(s, gx, ITEM_Y, fill, GAUGE_H, sheet, column, row, DDBLT_FLAG_KEY);
    if (item.m_bShowValue) DrawTextF(&Fonts[0], s, gx, VALUE_Y, "%d", value);
}

}  // namespace

int StatusItemWidth(int i) {
    const cStatusItem* item = Item(i);
    if (!item) return 0;
    // Numbers reserve their configured digits, not the length of the current value, so the
    // neighbours stay put while a score grows. A label counted as 2 characters with 5 digits takes
    // 32 + 80 = 112 dots.
    return HeadWidth(*item) + (IsGauge(i) ? GAUGE_W : CHAR_W * item->m_nDigits);
}

int StatusBarGap() {
    int sum = 0, shown = 0;
    for (int i = 0; i < STATUS_ITEMS; ++i) {
        if (!Shown(i)) continue;
        sum += StatusItemWidth(i);
        ++shown;
    }
    // With nothing shown the divisor is still 1. Dots lost to the integer division stay at the
    // right end.
    return (BAR_SPAN - sum) / (shown + 1);
}

void DrawStatusBar(DDSURFACEDATA* surface) {
    if (!g_StageData.m_bStatusBar) return;
    bool any = false;
    for (int i = 0; i < STATUS_ITEMS; ++i) any = any || Shown(i);
    if (!any) return;
    const int gap = StatusBarGap();
    DDBltFast(surface, 0, 0, SCREEN_WIDTH, STATUS_BAR_HEIGHT, &SurfaceSlots[SLOT_STATUS_BAR], 0, 0, DDBLT_FLAG_KEY);
    // Without a scene or hero the gauges get 0 of 0 and appear as empty frames.
    const cHero* hero = g_pScenePlay ? g_pScenePlay->Hero() : nullptr;
    int x = gap;
    for (int i = 0; i < STATUS_ITEMS; ++i) {
        if (!Shown(i)) continue;
        switch (i) {
        case STATUS_TOTAL_SCORE: DrawNumberItem(surface, x, i, g_SaveData.m_nScore); break;
        case STATUS_STAGE_SCORE: DrawNumberItem(surface, x, i, g_SaveData.m_nStageScore); break;
        case STATUS_HP: DrawGaugeItem(surface, x, i, hero ? hero->m_nHp : 0, hero ? hero->m_Def.m_nMaxHp : 0); break;
        case STATUS_SP: DrawGaugeItem(surface, x, i, hero ? hero->m_nSp : 0, hero ? hero->m_Def.m_nMaxSp : 0); break;
        default: DrawNumberItem(surface, x, i, g_SaveData.m_nLives); break;
        }
        x += StatusItemWidth(i) + gap;
    }
}
