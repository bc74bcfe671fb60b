// Ranking files, paths, positions and insertion, and the registration of a cleared play.
#include "scenes/Ranking.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "PlayTestEnv.h"
#include "RecordBytes.h"
#include "support/ChildProcess.h"
#include "support/NamedPipe.h"
#include "base/Timing.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "support/GfxFixtures.h"
#include "support/GoldenImage.h"

namespace {

struct Row {
    int32_t valid = 0, score = 0;
    std::string name;
};
struct List {
    int32_t order = 0;
    std::vector<Row> rows;
};

// A ranking file as the version holds it: the set's empty body, the lists, each with its order and
// its rows.
std::string RankFile(uint32_t version, const std::vector<List>& lists) {
    RecordBytes b;
    b.U32(version).I32(0).I32(0).I32(static_cast<int32_t>(lists.size()));
    for (const List& list : lists) {
        b.I32(1).I32(list.order).I32(0).I32(static_cast<int32_t>(list.rows.size()));
        for (const Row& row : list.rows) b.I32(2).I32(row.valid).I32(row.score).I32(1).Str(row.name);
    }
    return b.Bytes();
}

// Five full lists in their usual orders, every row named and valid but the last of list 4.
std::vector<List> FullLists() {
    std::vector<List> lists;
    for (int l = 0; l < RANK_LISTS; ++l) {
        List list{l == 2 ? RANK_LOWER_WINS : RANK_HIGHER_WINS, {}};
        for (int r = 0; r < RANK_ROWS; ++r) list.rows.push_back({1, (l + 1) * 1000 - r * 10, "n" + std::to_string(r)});
        lists.push_back(list);
    }
    lists[4].rows[19] = Row{0, 0, ""};
    return lists;
}

void ExpectFiveListsOfTwenty(const cRankSet& set) {
    ASSERT_EQ(set.m_vRankLists.size(), static_cast<size_t>(RANK_LISTS));
    for (const cRankList& list : set.m_vRankLists) EXPECT_EQ(list.m_vEntries.size(), static_cast<size_t>(RANK_ROWS));
}

class RankingTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        g_SaveData.m_strStageBase = "data\\lvd7\\stage1.";
        // The ranking display after a registration waits for OK: pressed on every other frame.
        g_bAppActive = 1;
        SetUnpaced(true);
        std::string script;
        for (int frame = 0; frame < 400; frame += 2)
            script += std::to_string(frame) + " down 90\n" + std::to_string(frame + 1) + " up 90\n";
        platform::SetInputScriptForTest(script);
    }
    void TearDown() override {
        SetUnpaced(false);
        PlayTest::TearDown();
    }
    // A free play that ranks under a fixed name, and a cleared play that qualifies for list 1.
    void QualifyForFreeRanking() {
        g_SceneManager.m_nPlayKind = 2;
        g_SceneManager.m_bRanking = 1;
        g_OptionData.m_nRankEntryMode = 1;
        g_OptionData.m_strFixedName = "fix";
        play->m_bRanked = 0;
        play->m_bRankQualified = 1;
        play->m_RankPos.assign(PLAY_RANK_LISTS, -1);
        play->m_RankPos[1] = 0;
        play->m_RankScore.assign(PLAY_RANK_LISTS, 77);
    }
    // Writes the free-play ranking file of the stage and loads it into the global set.
    int LoadFree(const std::string& bytes) {
        m_folder.WriteFile("user_data/free/stage1.rkg", bytes);
        return LoadRankFile(g_RankSet, 2, g_SaveData.m_strStageBase, 0, 0, 0);
    }
};

TEST_F(RankingTest, AFullFileLoadsAndIsWrittenBackByteForByte) {
    const std::string bytes = RankFile(DATA_VERSION, FullLists());
    ASSERT_EQ(LoadFree(bytes), 1);
    ExpectFiveListsOfTwenty(g_RankSet);
    EXPECT_EQ(g_RankSet.m_vRankLists[2].m_nOrder, RANK_LOWER_WINS);
    EXPECT_EQ(g_RankSet.m_vRankLists[3].m_vEntries[5].m_nScore, 3950);
    EXPECT_EQ(g_RankSet.m_vRankLists[3].m_vEntries[5].m_strName, "n5");
    EXPECT_EQ(g_RankSet.m_vRankLists[4].m_vEntries[19].m_bValid, 0);

    m_folder.WriteFile("user_data/free/stage1.rkg", "");
    ASSERT_EQ(SaveRankFile(g_RankSet, 2, g_SaveData.m_strStageBase, 0, 0, 0), 1);
    EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg"), bytes);
}

TEST_F(RankingTest, AnOldFileOfThreeListsGetsTheOtherTwoWithHigherWinning) {
    std::vector<List> three = {{0, {{1, 5, "a"}}}, {0, {}}, {0, {}}};
    ASSERT_EQ(LoadFree(RankFile(RANK_OLD_LAYOUT_VERSION, three)), 1);
    ExpectFiveListsOfTwenty(g_RankSet);
    EXPECT_EQ(g_RankSet.m_vRankLists[0].m_vEntries[0].m_nScore, 5);
    const int32_t orders[] = {0, 0, 0, 1, 1};
    for (int i = 0; i < RANK_LISTS; ++i) EXPECT_EQ(g_RankSet.m_vRankLists[i].m_nOrder, orders[i]) << i;

    // A later file keeps the orders it stores.
    std::vector<List> five(5, List{0, {}});
    ASSERT_EQ(LoadFree(RankFile(RANK_OLD_LAYOUT_VERSION + 1, five)), 1);
    EXPECT_EQ(g_RankSet.m_vRankLists[4].m_nOrder, 0);
}

TEST_F(RankingTest, DamagedFilesGiveFiveListsOfTwentyAndTheStagePlays) {
    std::vector<List> seven = FullLists();
    seven[1].rows.resize(7);
    std::vector<List> seven_lists = FullLists();
    seven_lists.resize(7, List{1, {}});
    const std::string full = RankFile(DATA_VERSION, FullLists());
    struct Case {
        const char* what;
        std::string bytes;
        int loaded;
    };
    std::vector<Case> cases = {
        {"two lists", RankFile(DATA_VERSION, {FullLists()[0], FullLists()[1]}), 1},
        {"seven rows", RankFile(DATA_VERSION, seven), 1},
        {"seven lists", RankFile(DATA_VERSION, seven_lists), 1},
        {"a huge list count", RecordBytes().U32(DATA_VERSION).I32(0).I32(0).I32(0x7FFFFFFF).Bytes(), 0},
        {"a huge row count", RecordBytes().U32(DATA_VERSION).I32(0).I32(0).I32(1).I32(1).I32(0).I32(0).I32(0x7FFFFFFF).Bytes(), 0},
        {"a huge name", RecordBytes().U32(DATA_VERSION).I32(0).I32(0).I32(1).I32(1).I32(0).I32(0).I32(1).I32(2).I32(1).I32(9).I32(1).I32(0x7FFFFFFF).Bytes(), 0},
        {"negative counts", RecordBytes().U32(DATA_VERSION).I32(0).I32(0).I32(1).I32(1).I32(0).I32(0).I32(-5).Bytes(), 1},
        {"more fields than a row has", RecordBytes().U32(DATA_VERSION).I32(0).I32(0).I32(1).I32(1).I32(0).I32(0).I32(1).I32(3).I32(1).I32(2).I32(3).I32(0).Bytes(), 0},
    };
    // Cut anywhere, the file is refused and the stage gets the empty five lists of twenty.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        g_RankSet.m_vRankLists.resize(2);
        g_RankSet.m_vRankLists[0].m_vEntries[0].m_bValid = 1;
        // A new file each time: rewriting one in place waits for the disk.
        const std::string base = "cut" + std::to_string(cut) + ".";
        m_folder.WriteFile("user_data/free/" + base + "rkg", full.substr(0, cut));
        ASSERT_EQ(LoadRankFile(g_RankSet, 2, base, 0, 0, 0), 0) << cut;
        std::remove((m_folder.Path() + "/user_data/free/" + base + "rkg").c_str());
        ExpectFiveListsOfTwenty(g_RankSet);
        ASSERT_EQ(g_RankSet.m_vRankLists[0].m_vEntries[0].m_bValid, 0) << cut;
        if (::testing::Test::HasFailure()) break;
    }
    cases.push_back({"cut in a row", full.substr(0, full.size() / 2), 0});
    g_SceneManager.m_nPlayKind = 2;
    g_SceneManager.m_bRanking = 1;
    g_OptionData.m_nRankEntryMode = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.WriteFile("user_data/free/stage1.rkg", c.bytes);
        play->ResetStageState();
        ExpectFiveListsOfTwenty(g_RankSet);
        if (!c.loaded) {
            for (const cRankList& list : g_RankSet.m_vRankLists) EXPECT_EQ(list.m_vEntries[0].m_bValid, 0);
        }
        // The stage ends, ranks and registers with what was loaded.
        g_SaveData.m_nScore = 123456;
        play->BeginStageEnd();
        EnterRanking(*play);
        EXPECT_EQ(g_bClosing, 0);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(g_RankSet.m_vRankLists[2].m_nOrder, RANK_LOWER_WINS) << "a missing list is as a new set has it";
}

TEST_F(RankingTest, ADamagedFileIsKeptBesideTheOneTheNextEntryWrites) {
    const std::string full = RankFile(DATA_VERSION, FullLists());
    const std::string cut = full.substr(0, 1000);
    const std::string newer = RankFile(DATA_VERSION + 1, FullLists());
    auto enter = [&] {
        cRankSet set;
        LoadRankFile(set, 2, g_SaveData.m_strStageBase, 0, 0, 0);
        InsertRankEntry(set.m_vRankLists[0], "new", 5);
        return SaveRankFile(set, 2, g_SaveData.m_strStageBase, 0, 0, 0);
    };
    // Whole, or absent: nothing is kept aside.
    m_folder.WriteFile("user_data/free/stage1.rkg", full);
    ASSERT_EQ(enter(), 1);
    ASSERT_EQ(enter(), 1);
    EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg.damaged"), "<missing>");

    // Each damaged file, cut or of a newer player, under a name of its own; the new file reads whole.
    m_folder.WriteFile("user_data/free/stage1.rkg", cut);
    ASSERT_EQ(enter(), 1);
    m_folder.WriteFile("user_data/free/stage1.rkg", newer);
    ASSERT_EQ(enter(), 1);
    EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg.damaged"), cut);
    EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg.damaged2"), newer);
    cRankSet again;
    ASSERT_EQ(LoadRankFile(again, 2, g_SaveData.m_strStageBase, 0, 0, 0), 1);
    EXPECT_EQ(again.m_vRankLists[0].m_vEntries[0].m_strName, "new");

    // However many copies are kept already, the next one gets a name of its own.
    for (int n = 3; n <= 9; ++n) m_folder.WriteFile("user_data/free/stage1.rkg.damaged" + std::to_string(n), "old");
    const std::string third = full.substr(0, 77);
    m_folder.WriteFile("user_data/free/stage1.rkg", third);
    LogCapture log;
    ASSERT_EQ(enter(), 1);
    EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg.damaged10"), third);
    EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg.damaged9"), "old");
    EXPECT_NE(log.Contents().find("stage1.rkg.damaged10"), std::string::npos) << log.Contents();
}

// A ranking file that cannot be written is told as the other saves are; the play goes on.
TEST_F(RankingTest, AnEntryThatCannotBeWrittenIsToldInABox) {
    // Folder permissions do not bind the super-user: a file in the folder's place does.
    const std::string free = m_folder.Path() + "/user_data/free";
    if (geteuid() == 0) {
        std::filesystem::remove(free);
        m_folder.WriteFile("user_data/free", "not a folder");
    } else {
        ASSERT_EQ(chmod(free.c_str(), 0555), 0);
    }
    LogCapture log;
    QualifyForFreeRanking();
    EnterRanking(*play);
    if (geteuid() != 0) chmod(free.c_str(), 0755);
    EXPECT_EQ(play->m_bRanked, 1);
    EXPECT_EQ(g_bClosing, 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{testsupport::U8(u8"user_data\\free\\stage1.rkg の保存に失敗しました！")}));
    EXPECT_NE(log.Contents().find("user_data\\free\\stage1.rkg の保存に失敗しました！"), std::string::npos);
    EXPECT_EQ(Sounds(), (std::vector<int>{SE_RANK_ENTRY, SE_DECIDE})) << "the ranking is still shown";
}

// Only a file that is not there starts a new ranking. A file that is there but cannot be read is
// kept aside, rows and all, as a damaged one is, and the new entry is written.
TEST_F(RankingTest, AFileThatCannotBeReadIsKeptAsideBeforeTheEntryIsWritten) {
    const std::string old = RankFile(DATA_VERSION, FullLists());
    m_folder.WriteFile("user_data/free/stage1.rkg", old);
    // A file only its owner may write and nobody may read. Permissions do not bind the super-user:
    // the entry is made by a copy of the test that runs as an ordinary user owning the game folder.
    ASSERT_EQ(chmod((m_folder.Path() + "/user_data/free/stage1.rkg").c_str(), 0200), 0);
    LogCapture log;
    testsupport::HandToOrdinaryUser(m_folder.Path());
    testsupport::HandToOrdinaryUser(std::filesystem::path(log.Path()).parent_path().string());
    const std::string result = testsupport::RunAsOrdinaryUser([] {
        cRankSet set;
        const int loaded = LoadRankFile(set, 2, g_SaveData.m_strStageBase, 0, 0, 0);
        InsertRankEntry(set.m_vRankLists[0], "new", 5);
        const int saved = SaveRankFile(set, 2, g_SaveData.m_strStageBase, 0, 0, 0);
        return "loaded " + std::to_string(loaded) + ", saved " + std::to_string(saved);
    });
    EXPECT_EQ(result, "loaded 0, saved 1");
    EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg.damaged"), old) << "the old rows are lost";
    cRankSet again;
    ASSERT_EQ(LoadRankFile(again, 2, g_SaveData.m_strStageBase, 0, 0, 0), 1);
    EXPECT_EQ(again.m_vRankLists[0].m_vEntries[0].m_strName, "new");
    EXPECT_NE(log.Contents().find("user_data\\free\\stage1.rkg を読み込めなかったため "
                                  "user_data\\free\\stage1.rkg.damaged として残しました\r\n"),
              std::string::npos)
        << log.Contents();
}

// Something in the file's place that is no file at all (a named pipe, a folder) is neither opened
// nor replaced: the entry is told in a box as one that cannot be written.
TEST_F(RankingTest, NoFileInTheRankingFilesPlaceIsLeftAloneAndTheEntryToldInABox) {
    const std::string file = m_folder.Path() + "/user_data/free/stage1.rkg";
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
        std::filesystem::remove_all(file);
        std::unique_ptr<testsupport::WatchedPipe> watched;
        if (pipe) {
            watched = std::make_unique<testsupport::WatchedPipe>(file);
            ASSERT_TRUE(watched->Made());
        } else {
            m_folder.MakeFolder("user_data/free/stage1.rkg");
        }
        boxes.clear();
        QualifyForFreeRanking();
        EnterRanking(*play);
        if (watched) {
            EXPECT_EQ(watched->Opens(), 0) << "the pipe was opened or replaced";
        }
        EXPECT_EQ(play->m_bRanked, 1);
        EXPECT_EQ(g_bClosing, 0);
        EXPECT_EQ(boxes, (std::vector<std::string>{testsupport::U8(u8"user_data\\free\\stage1.rkg の保存に失敗しました！")}));
        struct stat st;
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_EQ(pipe ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true) << "it was replaced";
        EXPECT_EQ(m_folder.ReadFile("user_data/free/stage1.rkg.damaged"), "<missing>");
    }
}

TEST(RankPositions, ValuesBeatingRowsTiesBelowAndAFullListUnchanged) {
    auto listOf = [](int32_t order, std::vector<int32_t> scores) {
        cRankList list;
        list.m_nOrder = order;
        for (size_t i = 0; i < scores.size(); ++i) {
            list.m_vEntries[static_cast<int>(i)].m_bValid = 1;
            list.m_vEntries[static_cast<int>(i)].m_nScore = scores[i];
        }
        return list;
    };
    const cRankList higher = listOf(RANK_HIGHER_WINS, {100, 80, 80, 50});
    const cRankList lower = listOf(RANK_LOWER_WINS, {1000, 2000});
    const cRankList fullHigh = listOf(RANK_HIGHER_WINS, std::vector<int32_t>(RANK_ROWS, 100));
    const cRankList fullLow = listOf(RANK_LOWER_WINS, std::vector<int32_t>(RANK_ROWS, 1000));
    struct Case {
        const char* what;
        const cRankList& list;
        int value, want;
    };
    const Case kCases[] = {
        {"between rows", higher, 90, 1},
        {"equal to two rows: below both", higher, 80, 3},
        {"below every row: the first empty one", higher, 10, 4},
        {"on top", higher, 101, 0},
        {"a clear time equal to the best", lower, 1000, 1},
        {"a better clear time", lower, 999, 0},
        {"a worse clear time", lower, 3000, 2},
        {"a full list, equal", fullHigh, 100, -1},
        {"a full list, worse", fullLow, 1001, -1},
        {"a full list, better", fullLow, 999, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindRankPos(c.list, c.value), c.want);
        cRankList list = c.list;
        InsertRankEntry(list, "me", c.value);
        ASSERT_EQ(list.m_vEntries.size(), static_cast<size_t>(RANK_ROWS));
        for (int i = 0; i < RANK_ROWS; ++i) {
            const int from = c.want == -1 || i < c.want ? i : i - 1;
            if (i == c.want) {
                EXPECT_EQ(list.m_vEntries[i].m_strName, "me");
                EXPECT_EQ(list.m_vEntries[i].m_nScore, c.value);
                EXPECT_EQ(list.m_vEntries[i].m_bValid, 1);
            } else {
                EXPECT_EQ(list.m_vEntries[i].m_nScore, c.list.m_vEntries[from].m_nScore) << i;
                EXPECT_EQ(list.m_vEntries[i].m_bValid, c.list.m_vEntries[from].m_bValid) << i;
            }
        }
    }
}

TEST(RankPath, FolderByPlayKindStageNameWithoutItsFolderAndTheStoryVariation) {
    struct Case {
        int kind;
        const char* stage;
        int variation, value;
        const char* want;  // null: no ranking file
    };
    const Case kCases[] = {
        {0, "data\\lvd7\\stage.", 1, 1, "user_data\\story\\stage_c001_1.rkg"},
        {0, "data\\lvd7\\sub\\stage.", 1, 2, "user_data\\story\\stage_c001_2.rkg"},
        {0, "stage.", 0, 2, "user_data\\story\\stage.rkg"},
        {1, "data\\lvd7\\stage.", 1, 1, "user_data\\challenge\\stage.rkg"},
        {2, "data\\lvd7\\stage.", 1, 1, "user_data\\free\\stage.rkg"},
        {3, "data\\lvd7\\stage.", 0, 0, nullptr},
        {-1, "stage.", 0, 0, nullptr},
    };
    for (const Case& c : kCases) {
        std::string path = "old";
        EXPECT_EQ(BuildRankFilePath(path, c.kind, c.stage, c.variation, 1, c.value), c.want ? 1 : 0) << c.stage;
        EXPECT_EQ(path, c.want ? c.want : "") << c.kind;
    }
    cRankSet set;
    set.m_vRankLists[0].m_vEntries[0].m_bValid = 1;
    EXPECT_EQ(LoadRankFile(set, 3, "stage.", 0, 0, 0), 0);
    EXPECT_EQ(set.m_vRankLists[0].m_vEntries[0].m_bValid, 0) << "a play kind without rankings gives the empty set";
    EXPECT_EQ(SaveRankFile(set, 3, "stage.", 0, 0, 0), 0);
}

TEST_F(RankingTest, RegistrationOncePerClearUnderTheFixedOrTheTypedName) {
    g_SceneManager.m_nPlayKind = 2;
    g_SceneManager.m_bRanking = 1;
    g_OptionData.m_strFixedName = "fix";
    g_SaveData.m_strRankName = "old";
    struct Case {
        int mode;
        const char* wantName;
        bool dialog;
    };
    const Case kCases[] = {{1, "fix", false}, {3, "fix", false}, {0, "NEW", true}, {2, "NEW", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        g_RankSet.Reset();
        g_OptionData.m_nRankEntryMode = c.mode;
        play->m_bRanked = 0;
        play->m_bRankQualified = 1;
        play->m_RankPos.assign(PLAY_RANK_LISTS, -1);
        play->m_RankPos[1] = 0;
        play->m_RankScore.assign(PLAY_RANK_LISTS, 77);
        requests.clear();
        EnterRanking(*play);
        EnterRanking(*play);
        EXPECT_EQ(play->m_bRanked, 1);
        EXPECT_EQ(Sounds(), (std::vector<int>{SE_RANK_ENTRY, SE_DECIDE})) << "registered, the display closed on OK";
        const cRankEntry& row = g_RankSet.m_vRankLists[1].m_vEntries[0];
        EXPECT_EQ(row.m_strName, c.wantName);
        EXPECT_EQ(row.m_nScore, 77);
        EXPECT_EQ(g_RankSet.m_vRankLists[0].m_vEntries[0].m_bValid, 0);
        EXPECT_EQ(g_SaveData.m_strRankName, c.dialog ? "NEW" : "old");
        cRankSet saved;
        ASSERT_EQ(LoadRankFile(saved, 2, g_SaveData.m_strStageBase, 0, 0, 0), 1);
        EXPECT_EQ(saved.m_vRankLists[1].m_vEntries[0].m_strName, c.wantName);
        g_SaveData.m_strRankName = "old";
    }

    play->m_bRanked = 0;
    play->m_bRankQualified = 0;
    requests.clear();
    EnterRanking(*play);
    EXPECT_TRUE(requests.empty()) << "a play that reached no list registers nothing";
}

TEST_F(RankingTest, AStageStartedDirectlyRanksEveryListItHasWhateverThePlayKindEnables) {
    g_SceneManager.m_nPlayKind = 2;
    g_SceneManager.m_bRanking = 1;
    for (uint8_t& on : g_SystemData.m_vRankConfigs[2].m_vLists) on = 0;
    g_StageData.m_vRanking.assign(RANK_LISTS, 1);
    g_StageData.m_vRanking[4] = 0;
    g_SaveData.m_nScore = 10;
    for (int direct : {0, 1}) {
        g_bStartStage = direct;
        play->BeginStageEnd();
        const std::vector<int> want = direct ? std::vector<int>{0, 0, 0, 0, -1} : std::vector<int>(5, -1);
        EXPECT_EQ(std::vector<int>(play->m_RankPos.begin(), play->m_RankPos.end()), want) << direct;
        EXPECT_EQ(play->m_bRankQualified, direct);
    }
}

}  // namespace

namespace {

// The ranking pictures on a 32-bit DirectDraw display with the main font: where each text and marker
// lands. Texts are found as the pixels that change when they are drawn; the marker is the one
// magenta cell of the accessory sheet.
class RankDrawTest : public ::testing::Test {
protected:
    static constexpr int X = 100, Y = 40;
    void SetUp() override {
        BuildFontTable();
        display = std::make_unique<testsupport::DisplayRun>(testsupport::modes::kDD32);
        ASSERT_TRUE(display->Started());
        testsupport::CreateMainFontOverWindowColours();
        accessory = std::make_unique<testsupport::TestSurface>(128, 128, g_dwDDColorKey,
                                                                testsupport::SurfaceKind::System, 1);
        for (int y = 48; y < 64; ++y)
            for (int x = 16; x < 32; ++x) accessory->Set(x, y, kMagenta());
        savedAccessory = SurfaceSlots[50];
        SurfaceSlots[50] = *accessory->Sd();
        SetSystemDataDefaults(g_SystemData);
        g_SystemData.m_vTexts[28] = "1111";
        savedPlayKind = g_SceneManager.m_nPlayKind;
        g_SceneManager.m_nPlayKind = 2;
        g_SaveData.Reset(0);
        g_StageData.m_vRanking.assign(RANK_LISTS, 0);
    }
    void TearDown() override {
        SurfaceSlots[50] = savedAccessory;
        accessory.reset();
        Fonts[1].Release();
        display.reset();
        SetSystemDataDefaults(g_SystemData);
        g_StageData.Init();
        g_SaveData.Reset(0);
        g_SceneManager.m_nPlayKind = savedPlayKind;
    }
    static uint32_t kMagenta() { return testsupport::RawColour(255, 0, 255); }

    template <typename Draw>
    testsupport::Picture Render(Draw draw) {
        testsupport::TestSurface screen(640, 480, testsupport::RawColour(0, 0, 40));
        draw(screen.Sd());
        return testsupport::ReadSurface(screen.Sd());
    }
    // The first column, from the left, in which the two pictures differ inside the rectangle; -1 when none.
    static int FirstChangedColumn(const testsupport::Picture& a, const testsupport::Picture& b, int left, int top,
                                  int right, int bottom) {
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (a.At(x, y) != b.At(x, y)) return x;
        return -1;
    }
    // The top-left corners of the 16-dot marker cells drawn, from the top (cells may touch).
    static std::vector<std::pair<int, int>> Markers(const testsupport::Picture& p) {
        auto magenta = [&](int x, int y) { return (p.At(x, y) & 0xFFFFFF) == 0xFF00FF; };
        std::vector<std::pair<int, int>> corners;
        std::vector<int> run(static_cast<size_t>(p.nWidth), 0);   // magenta rows so far in each column
        for (int y = 0; y < p.nHeight; ++y)
            for (int x = 0; x < p.nWidth; ++x) {
                int& r = run[static_cast<size_t>(x)];
                if (!magenta(x, y)) {
                    r = 0;
                    continue;
                }
                if (r % 16 == 0 && (x == 0 || !magenta(x - 1, y))) corners.emplace_back(x, y);
                ++r;
            }
        return corners;
    }
    // How far right of its text position the first ink of "1" lies.
    int InkOffsetOfOne() {
        const auto blank = Render([](DDSURFACEDATA*) {});
        const auto one = Render([](DDSURFACEDATA* s) { DrawTextF(&Fonts[1], s, 200, 200, "%s", "1"); });
        return FirstChangedColumn(blank, one, 200, 200, 240, 232) - 200;
    }

    std::unique_ptr<testsupport::DisplayRun> display;
    std::unique_ptr<testsupport::TestSurface> accessory;
    DDSURFACEDATA savedAccessory{};
    int savedPlayKind = 0;
};

// Values right-aligned on the column that row 0's digit count sets, the genre hint centred under the
// list when the play kind has more than one list, and the marker beside the marked row.
TEST_F(RankDrawTest, AListAlignsItsValuesOnTheFirstRowsDigitsAndCentresTheHint) {
    const int ink = InkOffsetOfOne();
    ASSERT_GE(ink, 0);
    cRankList list;
    list.Reset();
    const int32_t values[] = {10000, 1, 100};   // 5, 1 and 3 digits: the column is 5 wide
    for (int i = 0; i < 3; ++i) {
        list.m_vEntries[i].m_bValid = 1;
        list.m_vEntries[i].m_nScore = values[i];
    }
    cRankConfig& config = g_SystemData.m_vRankConfigs[2];
    config.m_bEnable = 1;
    config.m_vLists.assign(RANK_LISTS, 0);
    config.m_vLists[0] = 1;
    const auto oneList = Render([&](DDSURFACEDATA* s) { DrawRankList(list, s, X, Y, 0, -1); });
    for (int i = 0; i < 3; ++i) {
        cRankList without = list;
        without.m_vEntries[i].m_bValid = 0;
        const auto before = Render([&](DDSURFACEDATA* s) { DrawRankList(without, s, X, Y, 0, -1); });
        const int rowY = Y + 16 * (i + 1);
        const int digits = i == 0 ? 5 : i == 1 ? 1 : 3;
        const int valueX = X + (5 - (digits - 1) + 8) * 16;
        EXPECT_EQ(FirstChangedColumn(before, oneList, X + 100, rowY, X + 300, rowY + 16), valueX + ink) << values[i];
    }
    EXPECT_TRUE(Markers(oneList).empty());

    config.m_vLists[3] = 1;
    const auto twoLists = Render([&](DDSURFACEDATA* s) { DrawRankList(list, s, X, Y, 0, 1); });
    EXPECT_EQ(FirstChangedColumn(oneList, twoLists, X + 40, Y + 336, X + 270, Y + 352), X + 136 - 8 * 4 + ink)
        << "the hint of four characters";
    EXPECT_EQ(Markers(twoLists), (std::vector<std::pair<int, int>>{{X, Y + 32}})) << "row 1 marked";
}

// The result panel: one marker for each list the play entered, stacked from the panel's top
// whichever rows those lists have.
TEST_F(RankDrawTest, TheResultPanelStacksItsMarkersFromItsTop) {
    cRankConfig& config = g_SystemData.m_vRankConfigs[2];
    config.m_bEnable = 1;
    config.m_vLists.assign(RANK_LISTS, 1);
    g_StageData.m_vRanking.assign(RANK_LISTS, 1);
    g_SaveData.m_nScore = 500;
    struct Case {
        const char* name;
        std::vector<int> positions;
        std::vector<std::pair<int, int>> markers;
    };
    const Case kCases[] = {
        {"the second list", {-1, 3, -1, -1, -1}, {{X, Y}}},
        {"the third and fifth", {-1, -1, 0, -1, 19}, {{X, Y}, {X, Y + 16}}},
        {"none", {-1, -1, -1, -1, -1}, {}},
    };
    for (const Case& c : kCases) {
        CheckedVector<int> positions(c.positions.begin(), c.positions.end());
        const auto panel = Render([&](DDSURFACEDATA* s) { DrawRankingScreen(s, X, Y, positions); });
        EXPECT_EQ(Markers(panel), c.markers) << c.name;
    }
}

}  // namespace
