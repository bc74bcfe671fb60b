// The list scenes' own rules: the replay list's name order, the options' visible items, and the
// stage-file list run in this process, where its frame can be read dot by dot and a file can vanish
// between two frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "base/StrUtil.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "res/SampleBitmaps.h"
#include "scenes/SceneOption.h"
#include "scenes/SceneReplayList.h"
#include "scenes/SceneStageFiles.h"
#include "scenes/SceneStageSelect.h"
#include "support/GoldenImage.h"
#include "support/PlayHarness.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"
#include "sysdata/SystemDataDefaults.h"

namespace {

using testsupport::PlayHarness;

TEST(ReplayListOrder, NamesCompareWithFoldedLettersThenByTheirBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case kCases[] = {
        {"a.rcd7", "B.rcd7", -1},        // a before B, though 'B' is the smaller byte
        {"X.rcd7", "x.rcd7", -1},        // the same once folded: the bytes decide
        {"x.rcd7", "x.rcd7", 0},
        {"b.rcd7", "bad.rcd7", -1},      // '.' before 'a'
        {"ab", "ABC", -1},               // a shorter name that agrees comes first
        {"_x", "ax", -1},                // '_' (0x5F) stays below the folded letters
        {"\x83\x41", "\x83\x61", -1},    // the second bytes of ア and ャ are never folded
        {"\x83\x61", "\x83\x41", 1},
    };
    for (const Case& c : kCases) {
        const int result = CompareReplayPaths(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
        const int back = CompareReplayPaths(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(OptionItems, EnabledEntriesOrTheFirstAlone) {
    cSystemData& sd = g_SystemData;
    SetSystemDataDefaults(sd);
    struct Case {
        std::vector<int> disabled;
        std::vector<int> items;
    };
    const Case kCases[] = {
        {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{7}, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}},
        {{0, 2, 3, 4, 5, 6, 7, 8, 9}, {1}},
    };
    for (const Case& c : kCases) {
        for (int i = 0; i < OPTION_ITEM_COUNT; ++i) sd.m_vOptionMenu[i].m_bEnable = 1;
        for (int i : c.disabled) sd.m_vOptionMenu[i].m_bEnable = 0;
        const CheckedVector<int> items = cSceneOption::BuildItems();
        EXPECT_EQ(std::vector<int>(items.begin(), items.end()), c.items);
    }
    SetSystemDataDefaults(sd);
}

// Runs of equal colour down one column of the back buffer: {first row, end row}.
std::vector<std::pair<int, int>> ColumnRuns(int x, int top, int bottom) {
    const testsupport::Picture frame = testsupport::ReadSurface(&BackBuffer);
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y < bottom; ++y) {
        if (runs.empty() || frame.At(x, y) != frame.At(x, runs.back().first)) runs.push_back({y, y + 1});
        else runs.back().second = y + 1;
    }
    return runs;
}

int SoundCount(const PlayHarness& h, int slot) {
    int n = 0;
    for (const testsupport::PlayRequest& r : h.m_Requests)
        n += r.nMessage == WM_USER_PLAY_SE && static_cast<int>(r.nParam) == slot;
    return n;
}

// Down three times to "free play" and OK.
constexpr const char* kToStageFiles =
    "20 down 40\n22 up 40\n30 down 40\n32 up 40\n40 down 40\n42 up 40\n50 down 90\n52 up 90\n";

// 45 stage files: 20 rows, a track of 320 dots, a thumb of 20 × 320 / 45 = 142 dots that starts at
// 160 + 25 × 320 / 45 = 337 on the last page. A file removed after the list was made is refused.
TEST(StageFilesInPlayer, TheScrollThumbFollowsThePageAndAVanishedFileIsRefused) {
    PlayHarness h;
    ASSERT_TRUE(h.StartAtTitle([] {
        // With the sample game's own stages.
        int samples = 0;
        for (const auto& entry : std::filesystem::directory_iterator("data/lvd7"))
            samples += entry.path().filename().string().find(".lvd7_") != std::string::npos;
        for (int i = 0; i < 45 - samples; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "data\\lvd7\\s%02d.lvd7_1010", i);
            ASSERT_TRUE(testsupport::WriteTestStage(name));
        }
    }));
    h.Run(90, kToStageFiles);
    cScene* list = g_SceneManager.Scene(SCENE_STAGEFILES);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_nPhase, STAGEFILES_PHASE_SELECT);
    ASSERT_EQ(g_vStageFileList.size(), 45u);

    // The bar's column 6 (the thumb and the track differ there); the frame counter may cover the
    // bottom rows.
    constexpr int kColumn = 626, kTop = 160, kBottom = 460;
    const auto first = ColumnRuns(kColumn, kTop, kBottom);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], std::make_pair(160, 302)) << "the thumb, 142 dots";

    h.Run(30, "1 down 39\n3 up 39\n15 down 39\n17 up 39\n");
    EXPECT_EQ(static_cast<cSceneStageFiles*>(list)->m_nListTop, 25);
    const auto last = ColumnRuns(kColumn, kTop, kBottom);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[1].first, 337) << "the thumb's top";
    const testsupport::Picture frame = testsupport::ReadSurface(&BackBuffer);
    EXPECT_NE(frame.At(kColumn, 170), frame.At(kColumn, 340)) << "the thumb differs from the track";
    frame.WritePng("stage_files_last_page");

    // The highlighted file (row 38) removed behind the list's back.
    const cStageFileEntry chosen = g_vStageFileList[38];
    ASSERT_EQ(std::remove(("data/lvd7/" + chosen.m_strName).c_str()), 0);
    h.m_Requests.clear();
    h.Run(5, "1 down 90\n3 up 90\n");
    EXPECT_EQ(SoundCount(h, 3), 1);
    EXPECT_EQ(SoundCount(h, 1), 0);
    EXPECT_EQ(list->m_nPhase, STAGEFILES_PHASE_SELECT);
}

// Down twice to "challenge" and OK.
constexpr const char* kToChallenge = "20 down 40\n22 up 40\n30 down 40\n32 up 40\n40 down 90\n42 up 90\n";

// Dots of the 32 × 32 box at (x, y) that differ from the box at (x, y0).
int BoxDifference(const testsupport::Picture& frame, int x, int y, int y0) {
    int n = 0;
    for (int dy = 0; dy < 32; ++dy)
        for (int dx = 0; dx < 32; ++dx) n += frame.At(x + dx, y + dy) != frame.At(x + dx, y0 + dy);
    return n;
}

// Three challenge stages, the second cleared, no rankings for challenges, the panel left on.
TEST(StageSelectInPlayer, TheClearedStageIsMarkedAndThePanelKeyWithoutRankingsSwitchesThePanelOff) {
    PlayHarness h;
    ASSERT_TRUE(h.StartAtTitle([] {
        ASSERT_TRUE(testsupport::ChangeTestSystemData([](cSystemData& sd) {
            sd.m_nChallengeStages = 3;
            sd.m_bChallengeAllOpen = 1;
            sd.m_vRankConfigs[1].m_bEnable = 0;
        }));
        // The progress is saved for the project's three stages.
        const int32_t kept = g_SystemData.m_nChallengeStages;
        g_SystemData.m_nChallengeStages = 3;
        auto progress = std::make_unique<cSaveData>();
        progress->Reset(3);
        progress->m_vChallenge[1] = cIntPairRecord(1, 500);
        progress->m_bRankPanel = 1;
        std::filesystem::create_directories("user_data/challenge");
        EXPECT_TRUE(progress->SaveToFile("user_data\\challenge\\Challenge.dat"));
        g_SystemData.m_nChallengeStages = kept;
    }));
    h.Run(80, kToChallenge);
    cScene* list = g_SceneManager.Scene(SCENE_STAGESELECT);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_nPhase, STAGESELECT_PHASE_SELECT);
    ASSERT_EQ(g_SaveData.m_bRankPanel, 1);

    // The badge right of "ワールド2": four characters and four cells on (x 256).
    const testsupport::Picture frame = testsupport::ReadSurface(&BackBuffer);
    EXPECT_GT(BoxDifference(frame, 256, 192, 160), 100) << "stage 2 is marked";
    EXPECT_EQ(BoxDifference(frame, 256, 224, 160), 0) << "stage 3 is not";
    frame.WritePng("stage_select_cleared");

    h.m_Requests.clear();
    h.Run(5, "1 down 67\n3 up 67\n");
    EXPECT_EQ(g_SaveData.m_bRankPanel, 0);
    EXPECT_EQ(SoundCount(h, 6), 0);
    EXPECT_EQ(list->m_nPhase, STAGESELECT_PHASE_SELECT);
}

// Down five times to "options" and OK.
constexpr const char* kToOptions = "20 down 40\n22 up 40\n30 down 40\n32 up 40\n40 down 40\n42 up 40\n"
                                   "50 down 40\n52 up 40\n60 down 40\n62 up 40\n70 down 90\n72 up 90\n";

// The options' labels are written while the screen fades in, their kanji for the first time: on an
// 8-bit screen too each character must come out in the text colour, not in the colour the fade had
// darkened it to, which the glyph cache would keep. A 16-dot cell a character, the labels at
// (64, 80 + 16 × row).
TEST(OptionsInPlayer, EveryCharacterOfTheLabelsShowsOnDirectDraw) {
    constexpr int kLabelX = 64, kListY = 80, kCell = 16;
    for (int fullScreenBpp : {8, 32}) {
        SCOPED_TRACE(fullScreenBpp);
        PlayHarness h;
        ASSERT_TRUE(h.StartAtTitle({}, false, fullScreenBpp));
        h.Run(100, kToOptions);
        auto* options = static_cast<cSceneOption*>(g_SceneManager.Scene(SCENE_OPTION));
        ASSERT_NE(options, nullptr);
        ASSERT_EQ(options->m_nPhase, OPTION_PHASE_EDIT);
        const testsupport::Picture frame = testsupport::ReadSurface(&BackBuffer);
        frame.WritePng("options_directdraw_" + std::to_string(fullScreenBpp));
        const uint32_t text = res::SamplePalette()[FontTable[1].nPalNum];
        std::vector<std::string> blank;
        for (int row = 0; row < options->m_nItemCount; ++row) {
            const std::string& label = g_SystemData.m_vOptionMenu[options->m_Items[row]].m_strLabel;
            int cell = 0;
            for (size_t i = 0; i < label.size(); i += SjisCharBytes(label, i), ++cell) {
                if (label.compare(i, 2, "\x81\x40") == 0 || label[i] == ' ') continue;
                int dots = 0;
                for (int dy = 0; dy < kCell; ++dy)
                    for (int dx = 0; dx < kCell; ++dx)
                        dots += (frame.At(kLabelX + kCell * cell + dx, kListY + kCell * row + dy) & 0xFFFFFFu) == text;
                if (dots < 4) blank.push_back("row " + std::to_string(row) + " cell " + std::to_string(cell));
            }
        }
        EXPECT_TRUE(blank.empty()) << blank.size() << " characters not drawn, the first at " << blank.front();
    }
}

}  // namespace
