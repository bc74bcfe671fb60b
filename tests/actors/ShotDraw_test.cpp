// Shots and swords drawn on both back-ends: the cell of the shot sheet for the facing, the colour
// key, the stretch of a scaled shot and the sword's sheet by type and facing.
#include <gtest/gtest.h>

#include <vector>

#include "actors/Shot.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "records/Database.h"
#include "scenes/StageImages.h"
#include "support/BlitSurfaces.h"

namespace {

using testsupport::BlitDisplay;
using testsupport::FillPixels;
using testsupport::MakeSurface;
using testsupport::ReadPixel;
using testsupport::WritePixels;

// First of two neighbouring surface slots: the sheet for facing 0 goes into slot 20, the one for
// facing 1 into slot 21.
constexpr int kSlotShot = 20;
// Must differ from every DirectDraw colour in ColoursOf, or opaque test pixels would count as
// transparent.
constexpr uint32_t kDDKey = 7;

// Pixel values as ReadPixel returns them for one back-end; grey is the target's background and key
// marks a transparent dot.
struct Colours {
    uint32_t grey, sheet, facing0, facing1, key;
};

// The Direct3D values carry full alpha in the top byte and their key is 0, fully transparent; the
// DirectDraw values have no alpha, so there transparency is one reserved colour.
Colours ColoursOf(int direct3d) {
    if (direct3d) return {0xFF848484u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0u};
    return {0x848484u, 0xFF0000u, 0x00FF00u, 0x0000FFu, kDDKey};
}

// A sheet 64 x 48 of the sheet colour whose cell of shot 31, frame 0 (32, 16)-(47, 31) has the
// given colour, with one transparent dot at (33, 17).
std::vector<uint32_t> Sheet(const Colours& c, uint32_t cell) {
    // Everything outside the cell keeps the sheet colour, which no check expects, so a source
    // rectangle that is off shows up as a wrong pixel.
    std::vector<uint32_t> px(64 * 48, c.sheet);
    for (int y = 16; y < 32; ++y)
        for (int x = 32; x < 48; ++x) px[y * 64 + x] = cell;
    px[17 * 64 + 33] = c.key;
    return px;
}

// The base box stays 16 x 16 while the box grows with the scale, so scale 2 asks for a 32 x 32
// picture from a 16 x 16 cell. Only the left and top of the screen rectangle are set.
cShot ShotAt(int dir, int scale) {
    cShot s;
    s.m_bIsShot = 1;
    s.m_nGraphic = 31;
    s.m_nDir = dir;
    s.m_Def.m_nScale = static_cast<uint8_t>(scale);
    s.m_nBaseBoxW = s.m_nBaseBoxH = 16;
    s.m_nBoxW = s.m_nBoxH = 16 * scale;
    s.m_rcScreen[0] = 8;
    s.m_rcScreen[1] = 8;
    return s;
}

TEST(ShotDraw, TheCellOfTheFacingKeyedAndStretched) {
    for (int direct3d : {1, 0}) {
        SCOPED_TRACE(direct3d ? "Direct3D" : "DirectDraw");
        BlitDisplay display(direct3d, 32);
        ASSERT_TRUE(display.Started());
        g_dwDDColorKey = kDDKey;
        const Colours c = ColoursOf(direct3d);
        DDSURFACEDATA* sheets[2] = {&SurfaceSlots[kSlotShot], &SurfaceSlots[kSlotShot + 1]};
        for (int f = 0; f < 2; ++f) {
            ASSERT_TRUE(MakeSurface(sheets[f], 64, 48, 1, DTMEMORYTYPE_SYSTEM));
            // The two sheets differ only in the cell's colour, so one pixel read tells which
            // facing's sheet was used.
            WritePixels(sheets[f], 64, 48, Sheet(c, f ? c.facing1 : c.facing0));
        }
        DDSURFACEDATA target{};
        ASSERT_TRUE(MakeSurface(&target, 64, 64, 0, DTMEMORYTYPE_SYSTEM));
        for (int dir : {0, 1}) {
            for (int scale : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "facing " << dir << " scale " << scale);
                // Without a fresh background, the 32-dot picture of scale 2 would still cover x =
                // 24 when the next facing checks scale 1 there.
                FillPixels(&target, c.grey);
                cShot s = ShotAt(dir, scale);
                s.Draw(&target, 0);
                const uint32_t want = dir ? c.facing1 : c.facing0;
                const int size = 16 * scale;
                EXPECT_EQ(ReadPixel(&target, 8, 8), want);
                // The last dot inside the box: (23, 23) at scale 1, (39, 39) at scale 2.
                EXPECT_EQ(ReadPixel(&target, 8 + size - 1, 8 + size - 1), want);
                EXPECT_EQ(ReadPixel(&target, 8 + size, 8), c.grey) << "nothing beyond the box";
                EXPECT_EQ(ReadPixel(&target, 7, 8), c.grey);
                // The transparent dot (1, 1) of the cell leaves the background, scaled with the rest.
                EXPECT_EQ(ReadPixel(&target, 8 + scale, 8 + scale), c.grey);
                // First dot past the transparent one: at scale 2 the gap covers 10 and 11 in both
                // directions, so (12, 10) has the cell's colour again.
                EXPECT_EQ(ReadPixel(&target, 8 + 2 * scale, 8 + scale), want);

                FillPixels(&target, c.grey);
                // Same shot and place as the draw just checked, so the flag alone accounts for the
                // empty target.
                s.m_Def.m_bHidden = 1;
                s.Draw(&target, 0);
                EXPECT_EQ(ReadPixel(&target, 8, 8), c.grey) << "a hidden shot is not drawn";
            }
        }
        DDReleaseSurface(&target);
        for (DDSURFACEDATA* sd : sheets) DDReleaseSurface(sd);
    }
}

TEST(ShotDraw, SwordsDrawFromTheSheetOfTheirTypeAndFacing) {
    // The sword types are global and replaced below; this copy puts them back at the end.
    CheckedVector<cDbSwordType> saved = g_Database.m_vSwordType;
    cDbSwordType type;
    cDbSwordFrame frame;
    frame.m_nSrcX = 4;
    frame.m_nSrcY = 2;
    frame.m_nWidth = 8;
    frame.m_nHeight = 4;
    type.m_vFrame.assign(1, frame);
    // Both types share one frame, which leaves the choice of sheet as the only difference between
    // them.
    g_Database.m_vSwordType.assign(2, type);
    for (int direct3d : {1, 0}) {
        SCOPED_TRACE(direct3d ? "Direct3D" : "DirectDraw");
        BlitDisplay display(direct3d, 32);
        ASSERT_TRUE(display.Started());
        const Colours c = ColoursOf(direct3d);
        g_vSwordSurfaces.assign(8, DDSURFACEDATA{});
        // Sheet 4 x type + facing holds colour number 4 x type + facing (the copies 2 and 3 too).
        for (int i = 0; i < 8; ++i) {
            InitSurfaceData(&g_vSwordSurfaces[i]);
            ASSERT_TRUE(MakeSurface(&g_vSwordSurfaces[i], 16, 8, 1, DTMEMORYTYPE_SYSTEM));
            // Values run from 0x10 to 0x80: each sheet has its own, and none equals the grey
            // background.
            FillPixels(&g_vSwordSurfaces[i], direct3d ? 0xFF000000u | (0x10u * (i + 1)) : 0x10u * (i + 1));
        }
        DDSURFACEDATA target{};
        ASSERT_TRUE(MakeSurface(&target, 32, 32, 0, DTMEMORYTYPE_SYSTEM));
        for (int t : {0, 1}) {
            for (int dir : {0, 1}) {
                FillPixels(&target, c.grey);
                cShot s;
                s.m_bIsShot = 0;
                // For a sword the movement kind holds the sword type, the index that picks its
                // group of four sheets.
                s.m_Def.m_nMoveKind = static_cast<uint8_t>(t);
                s.m_Def.m_nScale = 1;
                s.m_nDir = dir;
                s.m_nBoxW = s.m_nBaseBoxW = 8;
                s.m_nBoxH = s.m_nBaseBoxH = 4;
                s.m_rcScreen[0] = 2;
                s.m_rcScreen[1] = 3;
                s.Draw(&target, 0);
                // Type 1 with facing 1 uses sheet 5, filled with 0x60.
                const uint32_t n = 0x10u * (4 * t + dir + 1);
                EXPECT_EQ(ReadPixel(&target, 2, 3), direct3d ? 0xFF000000u | n : n) << t << " " << dir;
                // The 8 x 4 box at (2, 3) ends at (9, 6); column 10 is the first outside it.
                EXPECT_EQ(ReadPixel(&target, 9, 6), direct3d ? 0xFF000000u | n : n);
                EXPECT_EQ(ReadPixel(&target, 10, 3), c.grey);
            }
        }
        DDReleaseSurface(&target);
        DDReleaseSurfaceVector(g_vSwordSurfaces);
    }
    g_Database.m_vSwordType = saved;
}

// A shot alternates two cells every 8 frames; a sword shows its three cells for 7 frames each and
// holds the last: step for step as the animation patterns of characters play the same tables.
TEST(ShotDraw, ShotsAndSwordsStepTheirCellsAsAnAnimationPattern) {
    const int shotFrames[] = {0, 8, 0, 1, 8, 0, ANIM_RESTART, 0, 0};
    const int swordFrames[] = {0, 7, 0, 1, 7, 0, 2, 7, 0, ANIM_HOLD_LAST, 0, 0};
    // Indexed by isShot: entry 0 is the sword's table, entry 1 the shot's.
    const int* const tables[] = {swordFrames, shotFrames, nullptr};
    for (int isShot : {1, 0}) {
        cAnimPattern pattern;
        pattern.Build(tables);
        pattern.SetPattern(isShot, 1);
        cShot s;
        s.m_bIsShot = isShot;
        EXPECT_EQ(s.AnimValue(), pattern.CurrentValue());
        // Fifty ticks take a shot through three full 16-frame cycles, and a sword past its 21
        // frames well into the held last cell.
        for (int tick = 0; tick < 50; ++tick) {
            ASSERT_EQ(s.AdvanceAnim(), pattern.Advance()) << (isShot ? "shot" : "sword") << " tick " << tick;
            ASSERT_EQ(s.AnimValue(), pattern.CurrentValue());
        }
    }
}

}  // namespace
