// The system report's lines in the report log.
#include <gtest/gtest.h>

#include "app/SystemReport.h"
#include "gfx/Display.h"
#include "support/GfxFixtures.h"

namespace {

TEST(SystemReport, MachineSectionLines) {
    testsupport::GfxFolder folder;
    ASSERT_EQ(WriteSystemReport(), 1);
    const std::string log = folder.ReportLog();
    for (const char* start : {"OS : ", "CPU : ", "Mem Total : ", "Mem Free : ", "Vir Total : ", "Vir Free : ",
                              "HD Free : ", "Display : ("})
        EXPECT_NE(log.find(start), std::string::npos) << start;
    // The last line names the dialogs' font: the Japanese Gothic that the set-up installs, 12 pixels
    // high, fixed pitch of the modern family.
    const size_t font = log.find("System Font : ");
    // Without this check a missing line would hand npos to substr, which throws.
    ASSERT_NE(font, std::string::npos);
    EXPECT_GT(font, log.find("Display : ("));
    // The text is cut at the CR LF so that the whole line has to match. 49 is FIXED_PITCH (1) plus
    // FF_MODERN (48).
    EXPECT_EQ(log.substr(font, log.find("\r\n", font) - font), "System Font : IPAGothic (0,12) 49");
    EXPECT_EQ(GetDdiVersion(), 9);
}

TEST(SystemReport, DisplaySectionByBackEnd) {
    {
        // The inner block ends the first run and its folder before the second starts, so the two
        // displays do not overlap and each log is read from its own folder.
        testsupport::GfxFolder folder;
        testsupport::DisplayRun run(0, 32, 1);
        ASSERT_EQ(ReportDisplayMode(1), 1);
        const std::string log = folder.ReportLog();
        EXPECT_NE(log.find("Mode : Window\r\nBpp : 32\r\n"), std::string::npos);
        EXPECT_NE(log.find("RR : "), std::string::npos);
        EXPECT_EQ(log.find("TextureMem"), std::string::npos);
    }
    testsupport::GfxFolder folder;
    // The caps are set before DisplayRun so that they are in place when its display starts; the
    // report then has to name D3DPTEXTURECAPS_POW2.
    DTTestKnobs().nTextureCaps = D3DPTEXTURECAPS_POW2;
    testsupport::DisplayRun run(1, 16, 0);
    ASSERT_EQ(ReportDisplayMode(1), 1);
    const std::string log = folder.ReportLog();
    EXPECT_NE(log.find("Mode : Fullscreen\r\nBpp : 16\r\n"), std::string::npos);
    // The first run's report has an RR line and this one must not, so one fixed layout for both
    // would fail.
    EXPECT_EQ(log.find("RR : "), std::string::npos);
    EXPECT_NE(log.find("---デバイス0"), std::string::npos);
    EXPECT_NE(log.find("TextureMaxSize : (4096,4096)"), std::string::npos);
    EXPECT_NE(log.find("D3DPTEXTURECAPS_POW2\r\n"), std::string::npos);
    EXPECT_NE(log.find("D3DCAPS2_DYNAMICTEXTURES\r\n"), std::string::npos);
    EXPECT_NE(log.find("RE-SU○ RE-TE○ \r\n"), std::string::npos);
    EXPECT_NE(log.find("DY-SU× DY-TE○ \r\n"), std::string::npos);
}

}  // namespace
