// Turning definitions into live objects of the running stage: the placed characters and items at
// setup, and the characters, items and blocks that summons put into the stage while it runs.
#include <algorithm>
#include <iterator>

#include "base/Helpers.h"
#include "base/Timing.h"
#include "records/BlockData.h"
#include "records/Palette.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

// A cell's rectangle ends just inside its last dot.
constexpr double CELL_EDGE_INSET = 0.1;
constexpr int BLOCK_MODE_WRITE = 0;
constexpr int BLOCK_MODE_ERASE = 1;
constexpr int BLOCK_MODE_TOGGLE = 2;
constexpr int STOP_STEPS_ON_BLOCK = 2;

// A group places the template's group count + 1 copies; a negative count places none.
int GroupCopies(const cCharaTemplate& def) { return def.m_cCloneCount < 0 ? 0 : def.m_cCloneCount + 1; }

// Copy i of a group is moved by its offsets; the creation point too, unless the project keeps it.
void MoveByGroupOffset(cStageChara& c, const cCharaTemplate& def, int i, int facing) {
    // The offsets depend on the facing, so the caller passes the one the copy will really have:
    // the template's own for placed characters, the summon's for summoned ones.
    const double dx = def.GroupOffsetX(i, facing);
    const double dy = def.GroupOffsetY(i, facing);
    c.m_dX += dx;
    c.m_dRight += dx;
    c.m_dY += dy;
    c.m_dBottom += dy;
    if (!g_SystemData.m_bGroupOffsetCurrentOnly) {
        c.m_dOriginX += dx;
        c.m_dOriginY += dy;
    }
}

void MoveBy(cGameObject& o, double dx, double dy) {
    o.m_dX += dx;
    o.m_dRight += dx;
    o.m_dY += dy;
    o.m_dBottom += dy;
}

// The lifetime is given in tenths of a second and counted down in sub-steps, hence both factors.
int LifetimeSteps(const cEdShot& def) { return def.m_nLifetime * FRAMES_PER_TENTH * g_StageData.m_nSubSteps; }

// Flying setting 1 passes through blocks.
bool PassesBlocks(const cChara& c) { return c.m_bFlying && c.m_cBlockMode == 0; }

}  // namespace

// The lists keep plain pointers, so the character must already be at its final address, owned by
// its list. A layer or side out of range goes to the nearest list.
void cScenePlay::AddToDrawLists(cChara* c) {
    m_ZLayers[static_cast<size_t>(std::clamp<int>(c->m_Def.m_cZ, 0, PLAY_LAYERS - 1))].push_back(c);
    m_SideCharas[static_cast<size_t>(std::clamp(c->m_nSide, 0, PLAY_SIDES - 1))].push_back(c);
}

void cScenePlay::SpawnStageChara(CharaList& list, int col, int row, int& counter, const cCharaTemplate& def,
                                 const cPlacedObject* item) {
    const cCharaTemplate working = def;
    // The centre of the cell, with the border cells in front of the stage added: column 0 lies
    // m_nBorder blocks into the map.
    const double x = (col + m_ScrollX.m_nBorder) * BLOCK_DOTS + HALF_BLOCK_DOTS;
    const double y = (row + m_ScrollY.m_nBorder) * BLOCK_DOTS + HALF_BLOCK_DOTS;
    const int copies = GroupCopies(working);
    for (int i = 0; i < copies; ++i) {
        cStageChara c;
        c.InitFromTemplate(counter, &working, item, x, y, static_cast<int16_t>(i), nullptr);
        c.SetBlockPosition(col, row);
        // Comes after SetBlockPosition because the offsets are added to the position set there.
        MoveByGroupOffset(c, working, i, working.m_cDirection);
        // A copy outside the stage is dropped without using up a number, so the numbers of the
        // kept ones follow each other without gaps.
        if (!c.IsWithinStage(0)) continue;
        c.AdjustX();
        c.AdjustY();
        list.push_back(std::make_unique<cStageChara>(c));
        list.back()->CalcScreenRect();
        ++counter;
    }
}

void cScenePlay::SpawnPlacedObject(PlacedList& list, int col, int row, int& counter, const cItemData& item) {
    cPlacedObject o;
    o.InitFromPalette(counter, item, 0);
    o.SetBlockPosition(col, row, 1);
    // For a placed item, item values A and B are an offset in dots from its cell.
    MoveBy(o, o.m_ItemData.m_sItemValueA, o.m_ItemData.m_sItemValueB);
    if (!o.IsWithinStage(0)) return;
    o.ClampToStageX(CLAMP_STAGE);
    o.ClampToStageY(CLAMP_STAGE);
    list.push_back(std::make_unique<cPlacedObject>(o));
    list.back()->CalcScreenRect();
    ++counter;
}

void cScenePlay::SummonChara(CharaList& list, double x, double y, uint8_t side, uint8_t facing, const cEdShot& def,
                             const cCharaTemplate& chara, int& counter, cChara* owner) {
    // Direction, side and score are changed in a copy, so the caller's template stays as it was
    // for the next summon.
    cCharaTemplate working = chara;
    working.m_cDirection = static_cast<int8_t>(facing);
    working.m_cSide = static_cast<int8_t>(side);
    if (def.m_bNoScore) working.m_nScore = 0;
    const int copies = GroupCopies(working);
    for (int i = 0; i < copies; ++i) {
        cStageChara c;
        c.InitFromTemplate(counter, &working, nullptr, x + HALF_BLOCK_DOTS, y + HALF_BLOCK_DOTS, static_cast<int16_t>(i),
                           owner);
        // x and y are the top left corner here, and the right and bottom edges name the last dot:
        // a width of 32 at x = 100 ends at 131. The group offset then moves all four.
        c.m_dX = x;
        c.m_dY = y;
        c.m_dRight = x + c.m_nWidth - 1;
        c.m_dBottom = y + c.m_nHeight - 1;
        MoveByGroupOffset(c, working, i, facing);
        if (!c.IsWithinStage(0)) continue;
        c.AdjustX();
        c.AdjustY();
        list.push_back(std::make_unique<cStageChara>(c));
        cStageChara& s = *list.back();

        // Standing in a block, the new character tries one dot up, left, and up and left.
        if (IsPositionBlocked(&s)) {
            // The tries start from these saved coordinates, so a failed one doesn't add to the
            // next.
            const double x0 = s.m_dX, y0 = s.m_dY;
            s.m_dY = y0 - 1;
            s.AdjustY();
            if (IsPositionBlocked(&s)) {
                s.m_dY = y0;
                s.AdjustY();
                s.m_dX = x0 - 1;
                s.AdjustX();
                if (IsPositionBlocked(&s)) {
                    s.m_dY = y0 - 1;
                    s.AdjustY();
                    if (IsPositionBlocked(&s)) {
                        // The character is removed before it is linked to its owner, put into the
                        // draw lists or counted, so none of that has to be undone. The reference s
                        // is dead from here on.
                        RemoveStageChara(std::prev(list.end()));
                        continue;
                    }
                }
            }
        }
        s.LinkOwner(owner);
        if (def.m_bLifetime) s.m_nLife = LifetimeSteps(def);
        s.m_bReportToOwner = def.m_bOwnerTriggers;
        s.m_cReportNo = static_cast<int8_t>(def.m_nAttackNo);
        // The vanish command, hits and target searches read the side lists; drawing the layers.
        AddToDrawLists(&s);
        ++counter;
    }
}

void cScenePlay::SummonItem(PlacedList& list, double x, double y, const cEdShot& def, const cItemData& item,
                            int& counter) {
    cPlacedObject o;
    o.InitFromPalette(counter, item, 0);
    // Both edges are worked out again because the position is set directly, without
    // SetBlockPosition.
    o.m_dX = x + o.m_ItemData.m_sItemValueA;
    o.m_dY = y + o.m_ItemData.m_sItemValueB;
    o.m_dRight = o.m_dX + o.m_nWidth - 1;
    o.m_dBottom = o.m_dY + o.m_nHeight - 1;
    if (!o.IsWithinStage(0)) return;
    o.ClampToStageX(CLAMP_STAGE);
    o.ClampToStageY(CLAMP_STAGE);
    if (def.m_bLifetime) o.m_nLife = LifetimeSteps(def);
    list.push_back(std::make_unique<cPlacedObject>(o));
    ++counter;
}

void cScenePlay::SummonBlock(double x, double y, const cEdShot& def, const cBlockData& block) {
    const int col = DoubleToInt(x + 16.5) >> BLOCK_SHIFT;
    const int row = DoubleToInt(y + 16.5) >> BLOCK_SHIFT;
    // A point beyond the map's right edge would name a cell of the next row: outside means outside
    // on either axis.
    if (col < 0 || col >= m_ScrollX.m_nCells || row < 0 || row >= m_ScrollY.m_nCells) return;
    // Rows are a power of two long, so the row is shifted instead of multiplied: with a shift of
    // 6, column 5 of row 2 is cell 5 + 128 = 133.
    const int index = col + (row << m_ScrollX.m_nCellsShift);
    if (index < 0 || index >= static_cast<int>(m_MapCells.size())) return;
    cMapCell& cell = m_MapCells[index];
    // A protected cell refuses the summon if the system setting says so in general, or if it holds
    // a block whose conditions are met now.
    if (cell.m_cNoOverlap &&
        (g_SystemData.m_bProtectAlways || (HoldsBlock(cell) && CheckCellConds(&cell))))
        return;

    auto write = [&] {
        // A real copy is needed, since cell refers into the map and changes with StoreCell. The
        // new block has to be stored before MarkCharasInCell, which reads the hit kinds from the
        // map; a refusal then puts the old content back.
        const cMapCell old = cell;
        cMapCell written = cell;
        written = block;
        written.m_bCondPassed = 0;
        StoreCell(index, written);
        // Only a block that refuses to appear over someone is taken back.
        if (MarkCharasInCell(index, col, row, def)) StoreCell(index, old);
    };
    auto erase = [&] {
        cMapCell erased = cell;
        // Entry 0 of the common palette serves as the empty block.
        erased = g_CommonPalette.m_vBlock[0];
        erased.m_bCondPassed = 0;
        StoreCell(index, erased);
    };

    switch (def.m_nBlockMode) {
    case BLOCK_MODE_ERASE:
        erase();
        break;
    case BLOCK_MODE_TOGGLE:
        // A cell already in the list is left alone, so a second summon on it doesn't switch it
        // back.
        if (std::find(m_vToggledCells.begin(), m_vToggledCells.end(), index) != m_vToggledCells.end()) return;
        // A block whose conditions fail counts as absent, so the toggle writes instead of erasing.
        if (HoldsBlock(cell) && CheckCellConds(&cell)) erase();
        else write();
        // Noted even when the write was taken back, so the cell isn't tried again while it is
        // listed.
        m_vToggledCells.push_back(index);
        break;
    case BLOCK_MODE_WRITE:
        write();
        break;
    default:
        break;
    }
}

// Stops the characters that the block now in the cell would hit, and returns 1 as soon as one of
// them makes the summon refuse. Those stopped before that keep their stop steps, although the
// block is taken back.
int cScenePlay::MarkCharasInCell(int cell, int col, int row, const cEdShot& def) {
    cMapCell& block = m_MapCells[cell];
    const double left = col * BLOCK_DOTS, top = row * BLOCK_DOTS;
    const double right = col * BLOCK_DOTS + BLOCK_DOTS - CELL_EDGE_INSET;
    const double bottom = row * BLOCK_DOTS + BLOCK_DOTS - CELL_EDGE_INSET;
    auto caught = [&](cChara& c) {
        if (c.m_bDead || !c.OverlapsRect(left, top, right, bottom)) return false;
        // A block without a hit kind for the character's side doesn't catch it.
        if (block.GetHitKind(c.m_nSide) == 0) return false;
        return g_SystemData.m_bMarkPassingCharas || !PassesBlocks(c);
    };
    // Heroes come first, so a refusal over a hero returns before the other characters are looked
    // at.
    for (cHero& hero : m_Heroes) {
        if (!caught(hero)) continue;
        hero.m_nStopSteps = STOP_STEPS_ON_BLOCK;
        if (def.m_bRefuseOverHero) return 1;
    }
    for (auto& c : m_Charas) {
        if (!c->m_bPresent || !caught(*c)) continue;
        c->m_nStopSteps = STOP_STEPS_ON_BLOCK;
        if (def.m_bRefuseOverChara) return 1;
    }
    return 0;
}

// Keeps m_nCellHash in step with the map without hashing it all again: XOR with the old digest
// takes the cell out, XOR with the new one puts it in. The old digest must be taken before the
// assignment, and a direct write to m_MapCells would leave the hash wrong. Storing the old content
// again restores the earlier hash.
void cScenePlay::StoreCell(int index, const cMapCell& cell) {
    cMapCell& target = m_MapCells[index];
    m_nCellHash ^= MapCellDigest(index, target);
    target = cell;
    m_nCellHash ^= MapCellDigest(index, target);
}
