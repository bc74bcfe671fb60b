// The title's rows, and the title run in this process: a slot damaged under the continue list, and
// a lost DirectDraw display.
#include "scenes/SceneTitle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surface.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "res/SampleBitmaps.h"
#include "scenes/MenuScene.h"
#include "scenes/SceneSaveSlot.h"
#include "support/GoldenImage.h"
#include "support/PlayHarness.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"
#include "sysdata/SaveSlots.h"
#include "sysdata/SystemData.h"

namespace {

using testsupport::PlayHarness;

CheckedVector<cCmd> Menu(int count, std::vector<int> disabled = {}) {
    CheckedVector<cCmd> menu(static_cast<size_t>(count));
    for (int i : disabled) menu[i].m_bEnable = 0;
    return menu;
}

TEST(TitleRows, SlotZeroDecidesBetweenNewGameAndContinueOnlyWithTheFixedSlot) {
    struct Case {
        int saveMode;
        bool slot0;
        std::vector<int> disabled;
        std::vector<int> rows;
    };
    const Case kCases[] = {
        {SAVE_MODE_NO_SLOT, false, {}, {0, 1, 2, 3, 4, 5, 6}},
        {SAVE_MODE_CHOOSE, true, {}, {0, 1, 2, 3, 4, 5, 6}},
        {SAVE_MODE_FIXED, false, {}, {0, 2, 3, 4, 5, 6}},
        {SAVE_MODE_FIXED, true, {}, {1, 2, 3, 4, 5, 6}},
        {SAVE_MODE_CHOOSE, false, {2, 4, 5}, {0, 1, 3, 6}},
        {SAVE_MODE_NO_SLOT, false, {0, 1, 2, 3, 4, 5, 6}, {0}},
        {SAVE_MODE_FIXED, true, {2, 3, 4, 5, 6}, {1}},
        {SAVE_MODE_FIXED, false, {0, 2, 3, 4, 5, 6}, {0}},  // nothing left: entry 0 after all
    };
    for (const Case& c : kCases) {
        const CheckedVector<int> rows = cSceneTitle::BuildRows(Menu(7, c.disabled), c.saveMode, c.slot0);
        EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), c.rows) << "mode " << c.saveMode << " slot 0 " << c.slot0;
    }
}

TEST(SaveMenuRows, TheFixedSlotHasNoSaveEntries) {
    struct Case {
        int saveMode;
        std::vector<int> disabled;
        std::vector<int> rows;
    };
    const Case kCases[] = {
        {SAVE_MODE_CHOOSE, {}, {0, 1, 2, 3}},
        {SAVE_MODE_NO_SLOT, {1}, {0, 2, 3}},
        {SAVE_MODE_FIXED, {}, {2, 3}},
        {SAVE_MODE_FIXED, {2, 3}, {0}},
    };
    for (const Case& c : kCases) {
        const CheckedVector<int> rows = cSceneSaveSlot::BuildRows(Menu(4, c.disabled), c.saveMode);
        EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), c.rows) << "mode " << c.saveMode;
    }
    const CheckedVector<int> rows = cSceneSaveSlot::BuildRows(Menu(6), SAVE_MODE_CHOOSE);
    EXPECT_EQ(rows.size(), 4u) << "entries past the four lead nowhere and are not shown";
}

int TitleSoundCount(const PlayHarness& h, int slot) {
    int n = 0;
    for (const testsupport::PlayRequest& r : h.m_Requests) n += r.nMessage == WM_USER_PLAY_SE && static_cast<int>(r.nParam) == slot;
    return n;
}

// After the fade-in: down to "continue" and OK.
constexpr const char* kToContinueList = "20 down 40\n22 up 40\n30 down 90\n32 up 90\n";
constexpr const char* kOk = "1 down 90\n3 up 90\n";

TEST(TitleInPlayer, ASlotDamagedAfterTheListWasReadIsRefusedAndTheListStays) {
    PlayHarness h;
    ASSERT_TRUE(h.StartAtTitle([] {
        ASSERT_TRUE(testsupport::WriteTestStorySlot(0, [](cSaveData& p) { p.m_nScore = 777; }));
    }));
    h.Run(40, kToContinueList);
    cScene* title = g_SceneManager.Scene(SCENE_TITLE);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->m_nPhase, TITLE_PHASE_CONTINUE);
    ASSERT_EQ(g_vSlotHeaders[0].m_bExists, 1);

    struct Case {
        const char* name;
        std::string bytes;  // empty: the file is gone
    };
    const std::string good = [] {
        FILE* fp = std::fopen("user_data/story/Story01.dat", "rb");
        std::string bytes;
        for (int c; fp && (c = std::fgetc(fp)) != EOF;) bytes.push_back(static_cast<char>(c));
        if (fp) std::fclose(fp);
        return bytes;
    }();
    ASSERT_GT(good.size(), 40u);
    const Case kCases[] = {{"damaged", good.substr(0, 40)}, {"gone", ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::remove("user_data/story/Story01.dat");
        if (!c.bytes.empty()) {
            FILE* fp = std::fopen("user_data/story/Story01.dat", "wb");
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), fp);
            std::fclose(fp);
        }
        h.m_Requests.clear();
        h.Run(5, kOk);
        EXPECT_EQ(TitleSoundCount(h, SE_MENU_REFUSED), 1);
        EXPECT_EQ(title->m_nPhase, TITLE_PHASE_CONTINUE);
        EXPECT_EQ(g_vSlotHeaders[0].m_bExists, 1) << "the list stays as it was read";
        EXPECT_EQ(g_SaveData.m_nScore, 0) << "nothing of the damaged file was taken";
    }

    // The slot whole again: it is taken.
    FILE* fp = std::fopen("user_data/story/Story01.dat", "wb");
    std::fwrite(good.data(), 1, good.size(), fp);
    std::fclose(fp);
    h.m_Requests.clear();
    h.Run(5, kOk);
    EXPECT_EQ(TitleSoundCount(h, SE_MENU_DECIDE), 1);
    EXPECT_EQ(title->m_nPhase, TITLE_PHASE_LEAVE);
    EXPECT_EQ(g_SaveData.m_nScore, 777);
}

// Continue on a slot the list shows as damaged: refused with the sound and a box that names the
// file (and, for a slot a newer version saved, says so); nothing of it is taken, the title stays on
// the list and the file stays as it was.
TEST(TitleInPlayer, ContinueOnAnUnreadableSlotIsRefusedWithABoxNamingTheFile) {
    constexpr const char* kSlot0 = "user_data/story/Story01.dat";
    const std::string failed = testsupport::U8(u8"user_data\\story\\Story01.dat の読み込みに失敗しました！");
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string box;
    };
    const Case kCases[] = {
        {"cut short", [&] { ASSERT_EQ(truncate(kSlot0, 100), 0); }, failed},
        {"saved by a newer version",
         [&] {
             FILE* fp = std::fopen(kSlot0, "r+b");
             ASSERT_NE(fp, nullptr);
             const unsigned char newer[4] = {0xF3, 0x03, 0x00, 0x00};  // version 1011
             std::fwrite(newer, 1, sizeof newer, fp);
             std::fclose(fp);
         },
         failed + testsupport::U8(u8"\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> boxes;
        platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(platform::SjisToUtf8(text));
            return IDOK;
        });
        PlayHarness h;
        std::string slotBytes;
        ASSERT_TRUE(h.StartAtTitle([&] {
            ASSERT_TRUE(testsupport::WriteTestStorySlot(0, [](cSaveData& p) { p.m_nScore = 777; }));
            c.spoil();
            slotBytes = h.Folder().ReadFile(kSlot0);
        }));
        h.Run(40, kToContinueList);
        cScene* title = g_SceneManager.Scene(SCENE_TITLE);
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->m_nPhase, TITLE_PHASE_CONTINUE);
        ASSERT_EQ(g_vSlotHeaders[0].m_bDamaged, 1);
        EXPECT_TRUE(boxes.empty());
        h.m_Requests.clear();
        h.Run(5, kOk);
        platform::SetMessageBoxResponder({});
        EXPECT_EQ(TitleSoundCount(h, SE_MENU_REFUSED), 1);
        EXPECT_EQ(title->m_nPhase, TITLE_PHASE_CONTINUE);
        EXPECT_EQ(g_SaveData.m_nScore, 0);
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(h.Folder().ReadFile(kSlot0), slotBytes);
    }
}

// A slot removed after the list was read is told as unreadable, not as newer, even when the last
// slot the list read was saved by a newer version.
TEST(TitleInPlayer, ASlotGoneSinceTheListIsNotToldAsNewerThanThePlayer) {
    std::vector<std::string> boxes;
    platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(platform::SjisToUtf8(text));
        return IDOK;
    });
    PlayHarness h;
    ASSERT_TRUE(h.StartAtTitle([] {
        ASSERT_TRUE(testsupport::WriteTestStorySlot(0, [](cSaveData& p) { p.m_nScore = 777; }));
        ASSERT_TRUE(testsupport::WriteTestStorySlot(1, [](cSaveData& p) { p.m_nScore = 1; }));
        FILE* fp = std::fopen("user_data/story/Story02.dat", "r+b");
        ASSERT_NE(fp, nullptr);
        const unsigned char newer[4] = {0xF3, 0x03, 0x00, 0x00};  // version 1011
        std::fwrite(newer, 1, sizeof newer, fp);
        std::fclose(fp);
    }));
    h.Run(40, kToContinueList);
    cScene* title = g_SceneManager.Scene(SCENE_TITLE);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->m_nPhase, TITLE_PHASE_CONTINUE);
    ASSERT_EQ(g_vSlotHeaders[0].m_bExists, 1);
    ASSERT_EQ(std::remove("user_data/story/Story01.dat"), 0);
    h.Run(5, kOk);
    platform::SetMessageBoxResponder({});
    EXPECT_EQ(TitleSoundCount(h, SE_MENU_REFUSED), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{testsupport::U8(u8"user_data\\story\\Story01.dat の読み込みに失敗しました！")});
}

TEST(TitleInPlayer, ANewGameDoesNotTakeASlotWhoseFileCannotBeRead) {
    constexpr const char* kSlot0 = "user_data/story/Story01.dat";
    std::string damaged;
    PlayHarness h;
    ASSERT_TRUE(h.StartAtTitle([&] {
        ASSERT_TRUE(testsupport::WriteTestStorySlot(0, [](cSaveData& p) { p.m_nScore = 777; }));
        FILE* fp = std::fopen(kSlot0, "rb");
        ASSERT_NE(fp, nullptr);
        for (int c; damaged.size() < 40 && (c = std::fgetc(fp)) != EOF;) damaged.push_back(static_cast<char>(c));
        std::fclose(fp);
        fp = std::fopen(kSlot0, "wb");
        std::fwrite(damaged.data(), 1, damaged.size(), fp);
        std::fclose(fp);
    }));
    // "New game" is the first row: OK, then OK on the first slot.
    h.Run(40, "20 down 90\n22 up 90\n");
    cScene* title = g_SceneManager.Scene(SCENE_TITLE);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->m_nPhase, TITLE_PHASE_NEW_GAME);
    EXPECT_EQ(g_vSlotHeaders[0].m_bExists, 1);
    h.m_Requests.clear();
    h.Run(5, kOk);
    EXPECT_EQ(TitleSoundCount(h, SE_MENU_REFUSED), 1);
    EXPECT_EQ(title->m_nPhase, TITLE_PHASE_NEW_GAME);
    std::string after;
    FILE* fp = std::fopen(kSlot0, "rb");
    for (int c; fp && (c = std::fgetc(fp)) != EOF;) after.push_back(static_cast<char>(c));
    if (fp) std::fclose(fp);
    EXPECT_EQ(after, damaged) << "the damaged file is left as it was";
}

TEST(TitleInPlayer, ALostDirectDrawDisplayIsBroughtBackByTheNextFrame) {
    PlayHarness h;
    ASSERT_TRUE(h.StartAtTitle({}, false));
    ASSERT_NE(lpDDCon, nullptr);
    h.Run(30, "");
    ASSERT_EQ(g_SceneManager.Scene(SCENE_TITLE)->m_nPhase, TITLE_PHASE_MENU);
    ASSERT_EQ(g_vMenuSurfaces.size(), 1u);
    const testsupport::Picture before = testsupport::ReadSurface(&BackBuffer);

    // Lost as a switch away from full screen loses it: the display and the title's surfaces.
    PrimarySD.bLost = 1;
    for (int slot : {46, 48, 49, 50}) SurfaceSlots[slot].bLost = 1;
    g_vMenuSurfaces[0].bLost = 1;
    h.Run(1, "");
    EXPECT_EQ(PrimarySD.bLost, 0);
    for (int slot : {46, 48, 49, 50}) EXPECT_EQ(SurfaceSlots[slot].bLost, 0) << slot;
    EXPECT_EQ(g_vMenuSurfaces[0].bLost, 0);
    const testsupport::Picture after = testsupport::ReadSurface(&BackBuffer);
    EXPECT_EQ(after.argb, before.argb);
    after.WritePng("title_after_loss");
}

// Within a few steps in each channel: an 8-bit screen shows text in the palette colour nearest to
// the text colour under the fade's last step.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 8) return false;
    return true;
}

// The title with its menu written in the title font (not the menu picture), drawn after the
// fade-in on DirectDraw at each depth it runs at and on Direct3D. DirectDraw must show what
// Direct3D shows dot for dot wherever no text is (the picture, the menu frame, the cursor, the
// sprites' edges), every row's text in the text colour, and no dot of the transparent colour.
TEST(TitleInPlayer, DirectDrawShowsTheTextsAndLeavesTheTransparentColourOutAsDirect3DDoes) {
    const auto titleWithTextMenu = [](PlayHarness& h, bool direct3d, int fullScreenBpp) {
        const bool started = h.StartAtTitle([] {
            ASSERT_TRUE(testsupport::ChangeTestSystemData([](cSystemData& sd) { sd.m_bTitleMenuPicture = 0; }));
        }, direct3d, fullScreenBpp);
        EXPECT_TRUE(started);
        h.Run(40, "");
        const cScene* title = g_SceneManager.Scene(SCENE_TITLE);
        EXPECT_TRUE(title && title->m_nPhase == TITLE_PHASE_MENU);
        return testsupport::ReadSurface(&BackBuffer);
    };
    const std::vector<uint32_t> palette = res::SamplePalette();
    const uint32_t transparent = 0xFF000000u | palette[0];
    const uint32_t textColour = 0xFF000000u | palette[FontTable[2].nPalNum];
    // The rows' labels start 32 dots into the menu (which starts at 192 here) and 240 down, a row 32
    // tall; the frame counter covers the bottom right.
    constexpr int kLabelX = 224, kMenuY = 240, kRow = 32, kRows = 7;
    const auto inText = [](int x, int y) {
        return (x >= kLabelX && y >= kMenuY && y < kMenuY + kRows * kRow) || (x >= 494 && y >= 462);
    };

    PlayHarness h;
    const testsupport::Picture direct3d = titleWithTextMenu(h, true, 0);
    ASSERT_EQ(static_cast<cSceneTitle*>(g_SceneManager.Scene(SCENE_TITLE))->m_nMenuX + 32, kLabelX);
    for (int fullScreenBpp : {8, 32, 0}) {  // 0: a window at the desktop's depth
        SCOPED_TRACE(fullScreenBpp);
        const testsupport::Picture frame = titleWithTextMenu(h, false, fullScreenBpp);
        ASSERT_EQ(frame.argb.size(), direct3d.argb.size());
        frame.WritePng("title_text_menu_directdraw_" + std::to_string(fullScreenBpp));
        int differing = 0, transparentDots = 0;
        std::vector<int> textDots(kRows);
        for (int y = 0; y < frame.nHeight; ++y) {
            for (int x = 0; x < frame.nWidth; ++x) {
                const uint32_t c = frame.At(x, y);
                transparentDots += c == transparent;
                if (!inText(x, y)) differing += c != direct3d.At(x, y);
                else if (x >= kLabelX && y >= kMenuY && y < kMenuY + kRows * kRow && Near(c, textColour))
                    ++textDots[(y - kMenuY) / kRow];
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(transparentDots, 0);
        for (int row = 0; row < kRows; ++row) EXPECT_GT(textDots[row], 50) << "row " << row;
    }
}

}  // namespace
