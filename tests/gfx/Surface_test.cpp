// Surface descriptors: texture size rules, creation in both back-ends, aliases and mirror mapping,
// reload, release, the restore list, the surface lists and pixel locks.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "support/GfxFixtures.h"

using testsupport::DisplayRun;
using testsupport::GfxFolder;

namespace {

// Compares addresses, not contents, so a descriptor that has moved in memory counts as listed only
// once the list holds its new address.
bool InRestoreList(const DDSURFACEDATA* sd) {
    return std::find(RestoreList.begin(), RestoreList.end(), sd) != RestoreList.end();
}

TEST(SurfaceSize, TextureRulesOfTheDevice) {
    struct Case {
        uint32_t caps;
        int w, h, texW, texH;
    };
    // POW2 rounds each side up on its own: 640 x 480 becomes 1024 x 512. SQUAREONLY gives both
    // sides the larger one: 256 x 960 becomes 960 x 960, and with POW2 as well 960 goes up to 1024
    // for both. With neither cap the size stays as asked.
    const Case kCases[] = {
        {D3DPTEXTURECAPS_POW2, 640, 480, 1024, 512},
        {D3DPTEXTURECAPS_POW2, 256, 960, 256, 1024},
        {D3DPTEXTURECAPS_POW2, 100, 60, 128, 64},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 256, 960, 1024, 1024},
        {D3DPTEXTURECAPS_SQUAREONLY, 256, 960, 960, 960},
        {0, 640, 480, 640, 480},
    };
    for (const Case& c : kCases) {
        GfxFolder folder;
        // Set before the display run starts, so that the device comes up with these caps; each
        // case therefore needs a run of its own.
        DTTestKnobs().nTextureCaps = c.caps;
        DisplayRun run(1, 32);
        ASSERT_TRUE(run.Started());
        DDSURFACEDATA sd{};
        ASSERT_TRUE(DDCreateSurface(&sd, c.w, c.h, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
        // The asked size is kept beside the padded texture size, so code that wants the image area
        // must not take it from nTexWidth and nTexHeight.
        EXPECT_EQ(sd.nWidth, c.w);
        EXPECT_EQ(sd.nHeight, c.h);
        EXPECT_EQ(sd.nTexWidth, c.texW) << c.caps << " " << c.w;
        EXPECT_EQ(sd.nTexHeight, c.texH) << c.caps << " " << c.h;
        EXPECT_STREQ(sd.szName, "OffScreen");
        EXPECT_STREQ(sd.szFile, "E");
        EXPECT_TRUE(InRestoreList(&sd));
        // The restore list holds plain pointers, and sd lives only for this pass of the loop.
        // Without the release the list would keep an address that is no longer valid.
        DDReleaseSurface(&sd);
        EXPECT_FALSE(InRestoreList(&sd));
    }
}

TEST(SurfaceSize, TooLargeForTheDeviceIsReportedButTried) {
    GfxFolder folder;
    DTTestKnobs().nMaxTextureWidth = 512;
    DisplayRun run(1, 32);
    DDSURFACEDATA sd{};
    // Only the width is over the lowered limit: 640 against 512. Creation returns false, and the
    // log holds both the limit and a warning that drawing the texture may fail.
    EXPECT_FALSE(DDCreateSurface(&sd, 640, 100, 0, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    const std::string log = folder.ReportLog();
    EXPECT_NE(log.find("このビデオカードでは横幅512を超える画像はサポートされていません！"), std::string::npos);
    EXPECT_NE(log.find("上記の理由でテクスチャの描画が失敗する可能性があります。(空)"), std::string::npos);
    // Release has to cope with a descriptor whose creation reported failure.
    DDReleaseSurface(&sd);
}

TEST(SurfaceCreate, NewRenderTargetStartsAsOpaqueTransparentColour) {
    GfxFolder folder;
    DisplayRun run(1, 32);
    DDSetTransmitRGB(255, 0, 255);
    DDSURFACEDATA sd{};
    ASSERT_TRUE(DDCreateSurface(&sd, 8, 8, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    // A render target comes with a second surface in system memory, and the lock below works
    // through that copy.
    ASSERT_NE(sd.lpDT->lpSystemSurface, nullptr);
    {
        // The inner block ends the lock before the texture is read, so the check after it sees
        // what the lock's destructor left there.
        cSurfaceLock lock(&sd, 32);
        ASSERT_TRUE(lock.IsLocked());
        // The last pixel of the 8 x 8 surface shows that the fill reached the far corner. The
        // transmit colour 255, 0, 255 gets full alpha in the top byte, which gives 0xFFFF00FF.
        EXPECT_EQ(lock.Row<uint32_t>(7)[7], 0xFFFF00FFu);
        lock.Row<uint32_t>(1)[2] = 0x12345678u;
    }
    // The lock wrote through the system copy back into the texture.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(sd.lpDT->lpSurface->Bits() + sd.lpDT->lpSurface->Pitch())[2], 0x12345678u);
    DDReleaseSurface(&sd);
}

TEST(SurfaceCreate, OutOfVideoMemoryGivesSystemTextureEvenWhileRestoring) {
    GfxFolder folder;
    DisplayRun run(1, 32);
    DTTestKnobs().nVideoMemoryBytes = DTVideoMemoryInUse();  // nothing more fits
    DDSURFACEDATA sd{};
    ASSERT_TRUE(DDCreateSurface(&sd, 64, 64, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    // The call still succeeds, but the result is a different kind of surface: not a render target,
    // and without a separate system copy, as the texture itself is already in system memory.
    EXPECT_EQ(sd.lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
    EXPECT_EQ(sd.lpDT->bRenderTarget, 0);
    EXPECT_EQ(sd.lpDT->lpSystemSurface, nullptr);
    EXPECT_EQ(sd.lpDT->desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_TRUE(InRestoreList(&sd));
    EXPECT_NE(folder.ReportLog().find("VRAM不足のためシステムメモリにテクスチャを作成します。(空)"), std::string::npos);

    // A restore of a video surface after its texture went: the texture is made in system memory.
    DDSURFACEDATA lost{};
    // Room for 512 MiB again, so that this surface is first made as asked and can then lose its
    // texture.
    DTTestKnobs().nVideoMemoryBytes = 512u << 20;
    ASSERT_TRUE(DDCreateSurface(&lost, 64, 64, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    // Imitates a lost texture: both interfaces are released and their pointers cleared, while lpDT
    // itself stays. Pointers left set would look like a texture that is still there.
    lost.lpDT->lpSurface->Release();
    lost.lpDT->lpSurface = nullptr;
    lost.lpDT->lpTexture->Release();
    lost.lpDT->lpTexture = nullptr;
    // Read after the release, so the limit equals what is in use now and even the lost texture's
    // old size doesn't fit.
    DTTestKnobs().nVideoMemoryBytes = DTVideoMemoryInUse();
    // The last argument marks a restore. It runs on the same descriptor, which must get both a new
    // texture and a new surface pointer.
    ASSERT_TRUE(DDCreateSurface(&lost, 64, 64, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 1));
    ASSERT_NE(lost.lpDT->lpTexture, nullptr);
    EXPECT_NE(lost.lpDT->lpSurface, nullptr);
    EXPECT_EQ(lost.lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
    DDReleaseSurface(&lost);
    DDReleaseSurface(&sd);
}

TEST(SurfaceCreate, DirectDrawEmptySurfaceIsColourZeroWithTheKey) {
    GfxFolder folder;
    DisplayRun run(0, 16);
    PaletteEntries[0] = {31, 0, 0, 0};  // 16-bit mode entries hold display channel values
    // The key differs from colour zero on purpose: a surface wrongly filled with the key would
    // hold 0x07E0 and not the 0xF800 checked below.
    g_dwDDColorKey = 0x07E0;
    DDSURFACEDATA sd{};
    ASSERT_TRUE(DDCreateSurface(&sd, 4, 3, 1, DDMEMORY_SYSTEM, 0, 0, 0));
    SDL_Surface* s = sd.lpDDS->lpSurface;
    uint32_t key = 0;
    ASSERT_EQ(SDL_GetColorKey(s, &key), 0);
    EXPECT_EQ(key, 0x07E0u);
    // Red 31 sits in the top five bits of a 16-bit pixel: 31 << 11 = 0xF800. Index 5 lies past the
    // first row of four pixels, so the fill covers more than that row.
    EXPECT_EQ(static_cast<uint16_t*>(s->pixels)[5], 0xF800);
    EXPECT_EQ(sd.nTexWidth, 4);
    EXPECT_EQ(sd.nDDMemory, DDMEMORY_SYSTEM);
    DDReleaseSurface(&sd);
    EXPECT_EQ(sd.lpDDS, nullptr);
    EXPECT_EQ(sd.nWidth, 4);  // sizes and names stay after release
}

TEST(SurfaceAlias, PairsAndReleaseOfAnAliasKeepsTheBase) {
    GfxFolder folder;
    DisplayRun run(1, 32);
    LinkSurfacePairs();
    // Several slots may share one base, as 5, 22 and 23 do with 4. The links exist only after
    // LinkSurfacePairs has run.
    const std::pair<int, int> kPairs[] = {{3, 2},   {5, 4},   {19, 18}, {21, 20}, {22, 4},  {23, 4},
                                          {24, 6},  {37, 18}, {38, 20}, {39, 20}, {41, 40}, {44, 43}, {69, 68}};
    for (auto [slot, base] : kPairs) EXPECT_EQ(SurfaceSlots[slot].lpAliasBase, &SurfaceSlots[base]) << slot;
    EXPECT_EQ(SurfaceSlots[2].lpAliasBase, nullptr);

    ASSERT_TRUE(DDCreateSurface(&SurfaceSlots[68], 640, 480, 1, DDMEMORY_VIDEO, 0, 0, 0));
    // Slot 69 is created as an alias: it gets an lpDT but no texture, and stays off the restore
    // list, because slot 68 owns the pixels and is the one to restore.
    ASSERT_TRUE(DDCreateSurface(&SurfaceSlots[69], 640, 480, 1, DDMEMORY_SYSTEM, 0, 1, 0));
    EXPECT_EQ(SurfaceSlots[69].lpDT->lpTexture, nullptr);
    EXPECT_FALSE(InRestoreList(&SurfaceSlots[69]));
    DDSURFACEDATA* sd = &SurfaceSlots[69];
    // Redirects the caller's pointer to the base and leaves the descriptors as they are.
    DDResolveAlias(&sd);
    EXPECT_EQ(sd, &SurfaceSlots[68]);
    DDReleaseSurface(&SurfaceSlots[69]);
    ASSERT_NE(SurfaceSlots[68].lpDT, nullptr);
    EXPECT_NE(SurfaceSlots[68].lpDT->lpTexture, nullptr);
    EXPECT_TRUE(InRestoreList(&SurfaceSlots[68]));
}

TEST(SurfaceAlias, MirrorRectMapsOntoTheBase) {
    GfxFolder folder;
    DisplayRun run(1, 32);
    DDSURFACEDATA base{}, mirrored{};
    // Linked by hand, as the mapping needs only the descriptor's fields and no created surface.
    mirrored.lpAliasBase = &base;
    mirrored.nMirrorWidth = 32;
    struct Case {
        int x, w, wantX, wantW;
    };
    // A negative width means reading leftwards from x. In the second case x = 70 lies 6 into the
    // cell that starts at 64, so the mirrored start is 70 + 32 - 12 = 90, and a width of -10 runs
    // back to 80.
    const Case kCases[] = {
        {64, 32, 96, -32},  // one whole cell
        {70, 10, 90, -10},  // narrower: 70 + 32 − 2·6
        {0, 64, 0, 64},     // wider than a cell: unchanged
    };
    for (const Case& c : kCases) {
        int x = c.x, y = 5, w = c.w, h = 20;
        DDMapMirrorRect(&mirrored, &x, &y, &w, &h);
        EXPECT_EQ(x, c.wantX) << c.x;
        EXPECT_EQ(w, c.wantW) << c.x;
        EXPECT_EQ(y, 5);  // no mirror height
        EXPECT_EQ(h, 20);
    }
    int x = 64, y = 0, w = 32, h = 32;
    DDMapMirrorRect(&base, &x, &y, &w, &h);  // no alias: unchanged
    EXPECT_EQ(x, 64);
    EXPECT_EQ(w, 32);
}

TEST(SurfaceReload, MissingToleratedBackgroundGoesOn) {
    GfxFolder folder;
    folder.WriteBmp("bmp/Block.bmp", testsupport::SolidBmp(64, 32, 8, 3));
    DisplayRun run(0, 32);
    std::snprintf(SurfaceTable[56].szFile, DD_PATH_MAX, "bmp\\back\\none.bmp");
    const int slots[] = {56, 2, 64};
    // The slot with the missing file comes first, so the sizes of slots 2 and 64 prove that the
    // reload went on after it.
    EXPECT_TRUE(DDReloadSurfaces(SurfaceSlots, slots, 3));
    // Either no lpDDS at all or one without a surface counts as not loaded.
    EXPECT_EQ(SurfaceSlots[56].lpDDS == nullptr || SurfaceSlots[56].lpDDS->lpSurface == nullptr, true);
    EXPECT_EQ(SurfaceSlots[2].nWidth, 64);
    EXPECT_EQ(SurfaceSlots[64].nHeight, 960);
    // An entry that must load fails the reload with its message.
    const int required[] = {4};
    EXPECT_FALSE(DDReloadSurfaces(SurfaceSlots, required, 1));
    EXPECT_NE(folder.DebugLog().find("LOADIMAGE_ERR"), std::string::npos);
}

TEST(SurfaceList, InsertRemoveAndVectorGrowth) {
    GfxFolder folder;
    DisplayRun run(1, 32);
    CheckedList<DDSURFACEDATA> list;
    CheckedList<DDSURFACEINFO> entries;
    ASSERT_TRUE(DDCreateSurfaceInList(list, entries, 10, 10, 0, 0, 0, 0));
    // An index out of range is clamped: -3 inserts at the front. Index 2 in a list of two appends,
    // so the widths end up as 20, 10, 30.
    ASSERT_TRUE(DDInsertSurfaceInList(list, entries, -3, 20, 20, 0, 0, 0, 0));
    ASSERT_TRUE(DDInsertSurfaceInList(list, entries, 2, 30, 30, 0, 0, 0, 0));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().nWidth, 20);
    EXPECT_EQ(list.back().nWidth, 30);
    EXPECT_EQ(entries.front().nEmptyWidth, 20);
    const DDSURFACEDATA* middle = &*std::next(list.begin());
    // The descriptor is found by its address, and the entry at the same position goes with it, so
    // both lists stay in step and keep 20 and 30.
    EXPECT_EQ(DDRemoveSurfaceFromList(list, entries, middle), 1);
    EXPECT_EQ(DDRemoveSurfaceFromList(list, entries, middle), 0);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.back().nEmptyWidth, 30);
    DDReleaseSurfaceList(list);

    // Growing the vector moves its descriptors; the restore list follows them.
    CheckedVector<DDSURFACEDATA> vec;
    CheckedVector<DDSURFACEINFO> vecEntries;
    // Nine additions to an empty vector make it grow along the way, which changes the addresses
    // that the restore list has to hold.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(DDCreateSurfaceInVector(vec, vecEntries, 8, 8, 0, 0, 0, 0));
    for (auto& sd : vec) EXPECT_TRUE(InRestoreList(&sd));
    DDReleaseSurfaceVector(vec);
    for (auto& sd : vec) EXPECT_FALSE(InRestoreList(&sd));
}

TEST(SurfaceErrors, ResultNames) {
    GfxFolder folder;
    struct Case {
        int code;
        bool ok;
        const char* name;
    };
    // Codes 0, 1 and even -5 count as no error and return true. An error code returns false and
    // writes its name to the debug log.
    const Case kCases[] = {{0, true, nullptr}, {1, true, nullptr}, {-5, true, nullptr},
                           {4, false, "CREATESURFACE_ERR"}, {8, false, "LOADIMAGE_ERR"}, {9, false, "SETCOLORKEY_ERR"}};
    // The log is not emptied between cases, but each error name differs, so an earlier case can't
    // satisfy a later search.
    for (const Case& c : kCases) {
        EXPECT_EQ(DDSurfaceErrorName(c.code), c.ok) << c.code;
        if (c.name) {
            EXPECT_NE(folder.DebugLog().find(c.name), std::string::npos);
        }
    }
}

TEST(SurfaceTableEntries, TheSlotsAsTheGameNamesThem) {
    EXPECT_STREQ(SurfaceTable[0].szFile, "bmp\\plt\\Palette.bmp");
    EXPECT_EQ(SurfaceTable[0].nColorKey, 0);
    EXPECT_EQ(SurfaceTable[0].nDDMemory, DDMEMORY_SYSTEM);
    EXPECT_STREQ(SurfaceTable[13].szFile, "bmp\\Character5.bmp");
    EXPECT_EQ(SurfaceTable[13].nMirrorWidth, 32);
    EXPECT_EQ(SurfaceTable[13].bTolerate, 1);
    EXPECT_STREQ(SurfaceTable[31].szFile, "bmp\\Character5.bmp");
    EXPECT_EQ(SurfaceTable[31].nMirrorWidth, 32);
    EXPECT_EQ(SurfaceTable[39].nMirrorWidth, 16);
    EXPECT_EQ(SurfaceTable[48].nColorKey, 0);
    EXPECT_STREQ(SurfaceTable[63].szFile, "背景その8.bmp");
    EXPECT_EQ(SurfaceTable[65].nEmptyHeight, 960);
    EXPECT_EQ(SurfaceTable[67].nColorKey, 0);
    EXPECT_EQ(SurfaceTable[70].nD3DMemory, DTMEMORYTYPE_VIDEO_NORT);
    EXPECT_EQ(SurfaceTable[71].nD3DMemory, DTMEMORYTYPE_SYSTEM);
    EXPECT_EQ(SurfaceTable[71].nEmptyWidth, 1024);
}

TEST(SurfaceLock, DirectDrawLockReachesThePixels) {
    GfxFolder folder;
    DisplayRun run(0, 32);
    DDSURFACEDATA sd{};
    ASSERT_TRUE(DDCreateSurface(&sd, 5, 5, 0, DDMEMORY_SYSTEM, 0, 0, 0));
    {
        cSurfaceLock lock(&sd, 32);
        ASSERT_TRUE(lock.IsLocked());
        // A row may be longer than the five pixels asked for, so pixels are reached through Row
        // and not by counting widths.
        EXPECT_GE(lock.PitchPixels(), 5);
        lock.Row<uint32_t>(4)[4] = 0x00ABCDEF;
        // The first Unlock returns 1 and a repeated one 0. The destructor then meets a lock that
        // has already been given back.
        EXPECT_EQ(lock.Unlock(), 1);
        EXPECT_EQ(lock.Unlock(), 0);
    }
    // The pitch is in bytes: with 20 bytes a row the index is 4 * 20 / 4 + 4 = 24, the last of the
    // 25 pixels.
    EXPECT_EQ(static_cast<uint32_t*>(sd.lpDDS->lpSurface->pixels)[4 * sd.lpDDS->lpSurface->pitch / 4 + 4], 0x00ABCDEFu);
    DDReleaseSurface(&sd);
}

}  // namespace
