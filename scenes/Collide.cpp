// One character's sub-step against the block map: the probes that find the decisive cell under an
// edge, the responses on each side and their second pass after the block characters, the screen
// edges during auto-scroll, and the floor under the hero (its effect, its item, a step down).
//
// Cells are probed by integer dots: every probe point is clamped into the map, so a probe never
// leaves the cell table. A character in flying setting 1 passes through blocks: every routine here
// returns at once for it.
#include "actors/TriggerSeam.h"
#include "actors/FlowRun.h"
#include "actors/Hero.h"
#include "base/Helpers.h"
#include "gfx/Display.h"
#include "records/BlockData.h"
#include "records/ItemData.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int KIND_STAGE_CHARA = 1;
constexpr int HIT_SOLID = 1;
constexpr int HIT_DEADLY = 2;
constexpr int TRIGGER_SIDE = 12;
constexpr int TRIGGER_LEFT = 13;
constexpr int TRIGGER_RIGHT = 14;
constexpr int WALL_LEFT = 0;
constexpr int WALL_RIGHT = 1;
constexpr int SE_JUMP_FLOOR = 11;
constexpr int FLOOR_ITEM_FRAMES = 60;
constexpr int STICK_PROBE_BELOW = 4;
constexpr double STICK_SPEED = 7;   // dots per frame

int ClampTo(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

int Distance(int a, int b) { return a > b ? a - b : b - a; }

bool IsStageChara(const cChara* c) { return c->m_nKind == KIND_STAGE_CHARA; }

// A rising character that does not fly lands only under the land-while-rising switch.
bool MayLand(const cChara* c) {
    return g_SystemData.m_bLandWhileRising || c->m_bFlying || c->m_dSpeedY >= 0;
}

void FireWallTriggers(cChara* c, int side) {
    SeamFireTrigger(*c, TRIGGER_BLOCK);
    SeamFireTrigger(*c, TRIGGER_SIDE);
    SeamFireTrigger(*c, side == WALL_LEFT ? TRIGGER_LEFT : TRIGGER_RIGHT);
}

// Up to 1.5 dots in 0.1-dot steps while a corner cell still hits the character. The first test
// reads the edge columns of the last clamp, as the snap before it does not clamp.
void NudgeXWhileTouching(cChara* c, double step) {
    for (int i = 0; i < NUDGES_MAX && c->TouchesBlockAtCorners(); ++i) {
        c->m_dX += step;
        c->AdjustX();
    }
}

}  // namespace

cMapCell* cScenePlay::CellAt(int index) {
    if (index < 0 || index >= static_cast<int>(m_MapCells.size())) return nullptr;
    return &m_MapCells[index];
}

int cScenePlay::HitKindAt(int index, int side) {
    cMapCell* cell = CellAt(index);
    return cell ? cell->GetHitKind(side) : 0;
}

int cScenePlay::CellIndexOf(const cMapCell* cell) const {
    if (!cell || m_MapCells.empty()) return -1;
    const cMapCell* first = m_MapCells.data();
    if (cell < first || cell >= first + m_MapCells.size()) return -1;
    return static_cast<int>(cell - first);
}

int cScenePlay::FindBlockOnLine(cChara* chara, int x0, int y0, int x1, int y1) {
    const int maxX = m_ScrollX.m_nExtent - 1;
    const int maxY = m_ScrollY.m_nExtent - 1;
    x0 = ClampTo(x0, 0, maxX);
    x1 = ClampTo(x1, 0, maxX);
    y0 = ClampTo(y0, 0, maxY);
    y1 = ClampTo(y1, 0, maxY);
    const int probes = chara->m_Def.m_cSize + 1;
    if (probes < 1) return 0;
    const int shift = m_ScrollX.m_nCellsShift;
    const int side = chara->m_nSide;
    int best = -1;
    int bestIndex = 0;
    if (x0 == x1) {
        int y = y0;
        for (int i = 0; i < probes; ++i) {
            const int index = (x0 >> BLOCK_SHIFT) + ((y >> BLOCK_SHIFT) << shift);
            const int kind = HitKindAt(index, side);
            if (kind > best) {
                best = kind;
                bestIndex = index;
            }
            y = ClampTo(y + chara->m_nBaseHeight - 1, 0, maxY);
        }
        return bestIndex;
    }
    if (y0 != y1) return 0;
    // On a horizontal line a tie goes to the probe nearest the middle.
    const int mid = (x0 + x1) >> 1;
    int bestDistance = 0;
    int x = x0;
    for (int i = 0; i < probes; ++i) {
        const int index = (x >> BLOCK_SHIFT) + ((y0 >> BLOCK_SHIFT) << shift);
        const int kind = HitKindAt(index, side);
        const int d = Distance(x, mid);
        if (kind > best || (kind == best && d < bestDistance)) {
            best = kind;
            bestIndex = index;
            bestDistance = d;
        }
        x = ClampTo(x + chara->m_nBaseWidth - 1, 0, maxX);
    }
    return bestIndex;
}

int cScenePlay::FindFootBlock(cChara* chara) {
    const int scale = chara->m_Def.m_cSize;
    int probes = (scale & 1) ? scale + 2 : scale + 1;
    // A size below 1, which a damaged file can set through a status operation, would leave one
    // probe and divide by zero; two probes still look under both ends.
    if (probes < 2) probes = 2;
    const int step = chara->m_nWidth / (probes - 1);
    const int maxX = m_ScrollX.m_nExtent - 1;
    const int ix = DoubleToInt(chara->m_dX);
    const int iright = DoubleToInt(chara->m_dRight);
    const int y = ClampTo(DoubleToInt(chara->m_dBottom), 0, m_ScrollY.m_nExtent - 1);
    const int mid = (ix + iright) >> 1;
    const int rowBase = (y >> BLOCK_SHIFT) << m_ScrollX.m_nCellsShift;
    int best = -1;
    int bestIndex = 0;
    int bestDistance = 0;
    for (int i = 0; i < probes; ++i) {
        const int x = ClampTo(i == probes - 1 ? iright : ix + i * step, 0, maxX);
        const int index = (x >> BLOCK_SHIFT) + rowBase;
        const int kind = HitKindAt(index, chara->m_nSide);
        const int d = Distance(x, mid);
        if (kind > best || (kind == best && d < bestDistance)) {
            best = kind;
            bestIndex = index;
            bestDistance = d;
        }
    }
    return bestIndex;
}

int cScenePlay::FindCornerBlock(int col0, int row0, int col1, int row1, int side) {
    const int shift = m_ScrollX.m_nCellsShift;
    const int indexes[4] = {col0 + (row0 << shift), col1 + (row0 << shift), col0 + (row1 << shift),
                            col1 + (row1 << shift)};
    int best = -1;
    int bestIndex = indexes[0];
    for (int index : indexes) {
        const int kind = HitKindAt(index, side);
        if (kind > best) {
            best = kind;
            bestIndex = index;
        }
    }
    return bestIndex;
}

int cScenePlay::CollideBlocksX(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    if (setting == cGameObject::FLY_HITS || c->m_dSpeedX > 0) {
        if (CollideRightEdge(c) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
        return CollideLeftEdge(c);
    }
    if (CollideLeftEdge(c) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
    return CollideRightEdge(c);
}

int cScenePlay::CollideBlocksXAgain(cChara* c) {
    if (c->FlyingSetting() == cGameObject::FLY_PASSES) return STEP_GO_ON;
    const int right = CollideRightEdge(c);
    const int left = CollideLeftEdge(c);
    return right == STEP_HERO_DEATH || left == STEP_HERO_DEATH ? STEP_HERO_DEATH : STEP_GO_ON;
}

int cScenePlay::CollideLeftEdge(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    const int ix = DoubleToInt(c->m_dX);
    const int kind = HitKindAt(FindBlockOnLine(c, ix, DoubleToInt(c->m_dY), ix, DoubleToInt(c->m_dBottom)), c->m_nSide);
    bool nudge;
    if (kind == HIT_SOLID) {
        if (setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        nudge = !g_SystemData.m_bSimpleContact;
    } else if (kind == HIT_DEADLY) {
        if (!IsStageChara(c) || setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        nudge = false;
    } else {
        return STEP_GO_ON;
    }
    c->m_bContactLeft = 1;
    c->m_dPushLeft = 0;
    // The left edge goes onto the block's right boundary.
    c->m_dX += BLOCK_DOTS - (ix & BLOCK_MASK);
    if (nudge) NudgeXWhileTouching(c, NUDGE_DOTS);
    c->m_dAccelX = 0;
    c->AdjustX();
    c->m_nWallSide = WALL_LEFT;
    FireWallTriggers(c, WALL_LEFT);
    return STEP_GO_ON;
}

int cScenePlay::CollideRightEdge(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    const int iright = DoubleToInt(c->m_dRight);
    const int kind = HitKindAt(FindBlockOnLine(c, iright, DoubleToInt(c->m_dY), iright, DoubleToInt(c->m_dBottom)), c->m_nSide);
    if (kind == HIT_SOLID) {
        if (setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        c->m_bContactRight = 1;
        c->m_dPushRight = 0;
        if (g_SystemData.m_bSimpleContact) {
            c->m_dX -= (iright & BLOCK_MASK) + 1;
        } else {
            // The right edge goes onto the block's first column, and the steps take it out again.
            c->m_dX -= iright & BLOCK_MASK;
            NudgeXWhileTouching(c, -NUDGE_DOTS);
        }
    } else if (kind == HIT_DEADLY) {
        if (!IsStageChara(c) || setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        c->m_bContactRight = 1;
        c->m_dPushRight = 0;
        c->m_dX -= (iright & BLOCK_MASK) + 1;
    } else {
        return STEP_GO_ON;
    }
    c->m_dAccelX = 0;
    c->AdjustX();
    c->m_nWallSide = WALL_RIGHT;
    FireWallTriggers(c, WALL_RIGHT);
    return STEP_GO_ON;
}

int cScenePlay::CollideBlocksY(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    c->m_pFootBlock = nullptr;
    if (setting == cGameObject::FLY_HITS || c->m_dSpeedY > 0) {
        if (CollideBottomEdge(c) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
        return CollideTopEdge(c);
    }
    if (CollideTopEdge(c) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
    return CollideBottomEdge(c);
}

int cScenePlay::CollideBottomEdge(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    const int ibottom = DoubleToInt(c->m_dBottom);
    const int index = FindBlockOnLine(c, DoubleToInt(c->m_dX), ibottom, DoubleToInt(c->m_dRight), ibottom);
    c->m_pFootBlock = CellAt(index);
    const int kind = HitKindAt(index, c->m_nSide);
    if (kind == HIT_SOLID) {
        if (setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        if (!MayLand(c)) return STEP_GO_ON;
        // The hero stands on the cell its spread probes choose.
        if (c->m_nKind == KIND_HERO) c->m_pFootBlock = CellAt(FindFootBlock(c));
        c->m_pLandBlock = c->m_pFootBlock;
        c->LandOnBlock();
        return STEP_GO_ON;
    }
    if (kind == HIT_DEADLY) {
        c->m_pLandBlock = c->m_pFootBlock;
        if (!IsStageChara(c) || setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        if (MayLand(c)) c->LandOnBlock();
        return STEP_GO_ON;
    }
    // In the air: a walker that left a ledge falls only after eight frames.
    c->m_pFootBlock = nullptr;
    if (++c->m_nAirSteps >= g_StageData.m_nSubSteps8) {
        if (cHero* hero = AsHero(c)) {
            if (!hero->m_bRiding) {
                hero->m_bJumpReady = 1;
                hero->m_bFalling = 1;
            }
        } else {
            c->m_bFalling = 1;
        }
    }
    return STEP_GO_ON;
}

int cScenePlay::CollideTopEdge(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    const int iy = DoubleToInt(c->m_dY);
    const int kind = HitKindAt(FindBlockOnLine(c, DoubleToInt(c->m_dX), iy, DoubleToInt(c->m_dRight), iy), c->m_nSide);
    if (kind == HIT_SOLID || (kind == HIT_DEADLY && IsStageChara(c))) {
        if (setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        c->HitCeiling();
        return STEP_GO_ON;
    }
    return kind == HIT_DEADLY ? STEP_HERO_DEATH : STEP_GO_ON;
}

int cScenePlay::CollideBlocksYAgain(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    const int ibottom = DoubleToInt(c->m_dBottom);
    const int index = FindBlockOnLine(c, DoubleToInt(c->m_dX), ibottom, DoubleToInt(c->m_dRight), ibottom);
    const int kind = HitKindAt(index, c->m_nSide);
    // Only a block under the feet is written: a character that has just landed has its bottom on the
    // last dot above the block, where the line finds nothing, and must keep the block it stands on.
    if (kind == HIT_SOLID || kind == HIT_DEADLY) {
        if (kind == HIT_SOLID && setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
        if (kind == HIT_SOLID && !MayLand(c)) return STEP_GO_ON;
        cMapCell* foot = c->m_nKind == KIND_HERO ? CellAt(FindFootBlock(c)) : CellAt(index);
        c->m_pFootBlock = c->m_pLandBlock = foot;
        if (kind == HIT_DEADLY) {
            if (!IsStageChara(c) || setting == cGameObject::FLY_DIES) return STEP_HERO_DEATH;
            if (!MayLand(c)) return STEP_GO_ON;
        }
        c->LandOnBlock();
    }
    return CollideTopEdge(c);
}

void cScenePlay::KeepInScreenX(cHero* h) {
    if (!m_ScrollX.m_bAutoScroll && !h->m_bFlying) return;
    h->CalcScreenRect();
    if (h->m_rcScreen[0] + h->m_nBoxX < 0) {
        h->m_bContactLeft = 1;
        h->m_dPushLeft = 0;
        h->m_dX = m_ScrollX.m_dPos;
        h->AdjustX();
    } else if (h->m_rcScreen[2] - h->m_nBoxX + 1 >= SCREEN_WIDTH) {
        h->m_bContactRight = 1;
        h->m_dPushRight = 0;
        h->m_dX = m_ScrollX.m_dPos + SCREEN_WIDTH - h->m_nWidth - 1;
        h->AdjustX();
    }
}

int cScenePlay::KeepInScreenY(cHero* h) {
    if (!m_ScrollY.m_bAutoScroll && !h->m_bFlying) return STEP_GO_ON;
    h->CalcScreenRect();
    if (h->m_rcScreen[1] + h->m_nBoxY < 0) {
        h->m_bContactTop = 1;
        h->m_dPushTop = 0;
        h->m_dY = m_ScrollY.m_dPos;
        h->AdjustY();
    } else if (h->m_rcScreen[3] - h->m_nBoxY + 1 >= SCREEN_HEIGHT) {
        h->m_bContactBottom = 1;
        h->m_dPushBottom = 0;
        h->m_dY = m_ScrollY.m_dPos + SCREEN_HEIGHT - h->m_nHeight - 1;
        h->AdjustY();
        // Pushed out at the bottom: a walking hero falls out of the stage.
        if (!h->m_bFlying) return STEP_HERO_DEATH;
    }
    return STEP_GO_ON;
}

int cScenePlay::ApplyFloorEffect(cHero* h) {
    if (h->m_bFlying) return STEP_GO_ON;
    cMapCell* foot = h->m_pFootBlock;
    int result = STEP_GO_ON;
    if (h->m_nFloorSteps == 0 && foot && foot->GetHitKind(h->m_nSide) != 0) {
        const int x = foot->m_nEffectValue;
        switch (foot->m_cEffect) {
        case BLOCK_EFFECT_JUMP:
            PlaySe(SE_JUMP_FLOOR);
            // The height is the value's low byte, signed.
            h->m_dSpeedY = h->JumpSpeedForHbl(static_cast<int8_t>(x & 0xFF));
            h->m_bJumpState = h->m_bJumpRise = 1;
            h->m_bJumpReady = 0;
            h->m_nJumpSteps = h->JumpApexSteps(h->m_dSpeedY);
            // The item's result waits for the floor's own steps below.
            if (foot->m_cItemPalette != PALETTE_NONE) result = RunFloorItem(h);
            break;
        case BLOCK_EFFECT_NO_JUMP:
            h->m_bNoJump = 1;
            break;
        case BLOCK_EFFECT_SPEED:
            h->m_nFloorKind = BLOCK_EFFECT_SPEED;
            h->m_dFloorValue = 0.01 * x;
            h->m_nFloorSteps = g_StageData.m_nSubSteps;
            break;
        case BLOCK_EFFECT_MOVE_LEFT:
        case BLOCK_EFFECT_MOVE_RIGHT:
            h->m_nFloorKind = foot->m_cEffect;
            h->m_dFloorValue = 0.1 * x / g_StageData.m_dSubSteps;
            h->m_nFloorSteps = g_StageData.m_nSubSteps;
            break;
        default:
            break;
        }
        if (foot->m_cEffect != BLOCK_EFFECT_NO_JUMP) h->m_bNoJump = 0;
    }
    // An armed effect acts on this sub-step and the rest of its frame, and is armed again while
    // the hero stays on the floor.
    if (h->m_nFloorSteps > 0) {
        switch (h->m_nFloorKind) {
        case BLOCK_EFFECT_SPEED:
            h->m_dSpeedX *= h->m_dFloorValue;
            break;
        case BLOCK_EFFECT_MOVE_LEFT:
            h->m_dSpeedX -= h->m_dFloorValue;
            if (h->m_dAccelX > 0) h->m_dAccelX = 0;
            break;
        case BLOCK_EFFECT_MOVE_RIGHT:
            h->m_dSpeedX += h->m_dFloorValue;
            if (h->m_dAccelX < 0) h->m_dAccelX = 0;
            break;
        default:
            break;
        }
        if (--h->m_nFloorSteps == 0) StickToGround(h);
    }
    return result;
}

int cScenePlay::RunFloorItem(cHero* h) {
    if (h->m_bFlying) return STEP_GO_ON;
    bool ran = false;
    cMapCell* foot = h->m_pFootBlock;
    if (h->m_nFloorItemSteps == 0 && foot && foot->GetHitKind(h->m_nSide) != 0 &&
        foot->m_cItemPalette != PALETTE_NONE) {
        if (const cItemData* item = PaletteEntryByKind(foot->m_cItemPalette, foot->m_sItemNo)) {
            cPlacedObject floorItem;
            floorItem.InitFromPalette(0, *item, 0);
            // A new object is not yet active, and the pickup refuses inactive objects; the floor's
            // item must run.
            floorItem.m_bPresent = 1;
            if (const int r = SeamTouchItem(&floorItem, h)) return r;
            h->m_nFloorItemSteps = FLOOR_ITEM_FRAMES * g_StageData.m_nSubSteps;
            ran = true;
        }
    }
    // The commands repeat once a second while the hero stays on the same block.
    if (h->m_nFloorItemSteps > 0) {
        if (h->m_bFalling) {
            h->m_nFloorItemSteps = 0;
        } else {
            --h->m_nFloorItemSteps;
            if (h->m_pFootBlock && h->m_pLandBlock != h->m_pPrevLandBlock && !ran) {
                h->m_nFloorItemSteps = 0;
                StickToGround(h);
            }
        }
    }
    return STEP_GO_ON;
}

// A hero walking over a step down follows it instead of floating off.
void cScenePlay::StickToGround(cHero* h) {
    const double n = g_StageData.m_dSubSteps;
    if (g_SystemData.m_bGroundStickByGravity) {
        if (h->m_dSpeedY >= 0) h->m_dSpeedY += 1;
        return;
    }
    if (h->m_dSpeedY < 0 || h->m_dSpeedY > 1 / n || h->m_bRiding || h->m_bFalling) return;
    const int y = DoubleToInt(h->m_dBottom) + STICK_PROBE_BELOW;
    const int index = FindBlockOnLine(h, DoubleToInt(h->m_dX + h->m_dSpeedX), y, DoubleToInt(h->m_dRight + h->m_dSpeedX), y);
    if (HitKindAt(index, h->m_nSide) != 0) h->m_dSpeedY = STICK_SPEED / n;
}

int cScenePlay::IsPositionBlocked(cChara* chara) {
    if (chara->FlyingSetting() == cGameObject::FLY_PASSES) return 0;
    const int index =
        FindCornerBlock(chara->m_nLeftCol, chara->m_nTopRow, chara->m_nRightCol, chara->m_nBottomRow, chara->m_nSide);
    if (HitKindAt(index, chara->m_nSide) != 0) return 1;
    return OverlapsBlockChara(chara);
}
