// Machine facts from the kernel's text files.
#include <gtest/gtest.h>

#include "platform/SystemInfo.h"

namespace {

// The second block differs in vendor and model, so reading past the first would show in the
// results.
TEST(SystemInfo, ProcessorFromTheFirstBlockOfCpuinfo) {
    const char* kText =
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Example CPU @ 2.00GHz\n"
        "cpu MHz\t\t: 1999.999\nflags\t\t: fpu mmx sse sse2 ssse3\n\n"
        "processor\t: 1\nvendor_id\t: Other\nmodel name\t: Second\n";
    const platform::CpuFacts cpu = platform::ParseCpuInfo(kText);
    EXPECT_EQ(cpu.strVendor, "GenuineIntel");
    EXPECT_EQ(cpu.strBrand, "Example CPU @ 2.00GHz");
    // 1999.999 MHz is cut, not rounded, to 1999.
    EXPECT_EQ(static_cast<int>(cpu.dClockHz * 1e-6), 1999);
    // With flags of 0 or 1, the sum is 3 only if all three are set.
    EXPECT_EQ(cpu.bMmx + cpu.bSse + cpu.bSse2, 3);
    EXPECT_EQ(cpu.b3DNow, 0);  // "ssse3" is not "sse3", and no 3DNow!
    // A processor that names no model: an empty brand.
    EXPECT_EQ(platform::ParseCpuInfo("vendor_id : ARM\n").strBrand, "");
}

// Virtual free memory builds on MemAvailable, not MemFree: 1024 + 4000 kB. Without that line,
// MemFree's 40 kB stands in as the available amount.
TEST(SystemInfo, MemoryWithAndWithoutAvailableLine) {
    const platform::MemoryFacts m = platform::ParseMemInfo(
        "MemTotal:        2048 kB\nMemFree:          512 kB\nMemAvailable:    1024 kB\nSwapTotal:       4096 kB\n"
        "SwapFree:        4000 kB\n");
    ASSERT_TRUE(m.bKnown);
    EXPECT_EQ(m.nTotal, 2048u * 1024);
    EXPECT_EQ(m.nAvailable, 1024u * 1024);
    EXPECT_EQ(m.nVirtualTotal, (2048u + 4096) * 1024);
    EXPECT_EQ(m.nVirtualFree, (1024u + 4000) * 1024);
    EXPECT_EQ(platform::ParseMemInfo("MemTotal: 100 kB\nMemFree: 40 kB\n").nAvailable, 40u * 1024);
    EXPECT_FALSE(platform::ParseMemInfo("garbage\n").bKnown);
}

// Free space differs between machines, so only the upper bound can be checked; a folder that does
// not exist gives 0.
TEST(SystemInfo, DiskFreeIsCapped) {
    const uint64_t free = platform::GetDiskFreeBytes(nullptr);
    EXPECT_LE(free, platform::DISK_FREE_CAP);
    EXPECT_EQ(platform::GetDiskFreeBytes("/no/such/folder"), 0u);
}

}  // namespace
