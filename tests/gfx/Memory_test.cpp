// Resident memory after every slot of the sample game is loaded: surfaces are stored once in
// their own format, with mirrored copies only where the slot table asks for them.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "platform/SystemInfo.h"
#include "res/SampleBitmaps.h"
#include "support/GfxFixtures.h"

namespace {

// Writes the sample bitmaps to a folder, then starts each back-end in turn at 32 bits, sets its
// palette and transparent colour, loads every slot and holds the process's resident bytes under
// 150 × 2^20 = 157,286,400.
constexpr uint64_t kResidentLimit = 150ull << 20;

TEST(DisplayMemory, AllSlotsOfTheSampleGameStayWellUnderTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is resident too";
#endif
    testsupport::GfxFolder folder;
    for (const res::SampleFile& f : res::MakeSampleBitmaps()) {
        std::string real = f.path;
        for (char& c : real)
            if (c == '\\') c = '/';
        folder.Folder().WriteFile(real, std::string(f.bytes.begin(), f.bytes.end()));
    }
    std::vector<int> slots(DD_SLOT_COUNT);
    std::iota(slots.begin(), slots.end(), 0);
    for (int d3d : {1, 0}) {
        // Scoped to one pass, so the Direct3D run is destroyed before the DirectDraw one is built;
        // the folder outlives both.
        testsupport::DisplayRun run(d3d, 32);
        ASSERT_TRUE(run.Started());
        if (d3d) LinkSurfacePairs();
        ASSERT_TRUE(DDLoadPaletteFromFile(PaletteEntries, SurfaceTable[0].szFile, 1));
        ASSERT_EQ(DDSetTransmit(SurfaceTable[0].szFile), 1);
        ASSERT_TRUE(DDReloadSurfaces(SurfaceSlots, slots.data(), DD_SLOT_COUNT)) << folder.DebugLog();
        EXPECT_EQ(SurfaceSlots[45].nWidth, 640);
        EXPECT_EQ(SurfaceSlots[5].nMirrorWidth, 32);
        const uint64_t resident = platform::GetResidentBytes();
        // A reading of 0 would otherwise pass the upper limit.
        EXPECT_GT(resident, 0u);
        EXPECT_LT(resident, kResidentLimit) << (d3d ? "Direct3D" : "DirectDraw");
        // Each back-end needs its own key, since a repeated key keeps only the last value; the
        // shift drops fractions, so 157,286,399 bytes is recorded as 149.
        RecordProperty(d3d ? "ResidentMBDirect3D" : "ResidentMBDirectDraw", static_cast<int>(resident >> 20));
    }
}

}  // namespace
