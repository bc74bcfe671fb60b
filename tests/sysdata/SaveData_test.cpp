#include "sysdata/SaveData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "records/WorldMapData.h"
#include "support/RecordBytes.h"
#include "support/SaveDataBytes.h"
#include "support/ScratchFolder.h"
#include "sysdata/SystemData.h"

namespace {

constexpr const char* kPath = "user_data\\story\\Story01.dat";
constexpr const char* kFile = "user_data/story/Story01.dat";
constexpr int kChallengeStages = 3;

// Every integer a distinct value that fits the default 20 × 15 world map and three challenge stages.
SaveFile FullFile(uint32_t version) {
    SaveFile f(version);
    int32_t value = 1;
    for (const SaveFileInt& i : SaveFileInts) f.Set(i.name, value++);
    f.Set("m_nChallengeOpen", 2);
    f.SetString("m_strStageBase", "森-1.").SetString("m_strResultName", "森_c005_12.");
    f.SetString("m_strNextStageFile", "data\\stage\\森-2.lvd7_1010").SetString("m_strRankName", "ゆうしゃ");
    f.saved = {2024, 5, 3, 15, 21, 7, 42, 500};
    f.carryHeld = {1, 0, 1};
    f.results = {{"森.", "森.", 0, 0, 0, 800}, {"森.", "森_c005_12.", 1, 5, 12, 300}};
    f.challenge = {{1, 900}, {0, 0}, {1, 50}};
    f.stageCleared = {0, 1, 0, 1};
    f.variables = {4, -5, 6};
    f.varSnapshot = {7, 8};
    return f;
}

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        nFileVersion = DATA_VERSION;
        bStripCR = 0;
        m_savedStages = g_SystemData.m_nChallengeStages;
        g_SystemData.m_nChallengeStages = kChallengeStages;
    }
    void TearDown() override { g_SystemData.m_nChallengeStages = m_savedStages; }

    int32_t m_savedStages = 0;
    testsupport::ScratchFolder m_folder;
};

TEST_F(SaveDataTest, ResetGivesANewGame) {
    cSaveData s;
    // Every registered member and string dirtied through the record's own descriptors.
    s.RegisterFields(DATA_VERSION);
    for (const FieldDesc& f : s.Fields()) std::memset(f.member, 0x5A, static_cast<size_t>(f.count) * f.size);
    for (const StringDesc& t : s.Strings()) *t.string = "x";
    s.m_vCarryHeld.assign(3, 1);
    s.m_vCarried.resize(4);
    s.m_vCarried[0].m_nCarryHp = 9;
    s.m_vResults.resize(2);
    s.m_vStageCleared.assign(5, 1);
    s.m_vVariables.assign(7, 3);
    s.m_vVarSnapshot = {1, 2, 3};

    s.Reset(5);

    s.RegisterFields(DATA_VERSION);
    for (const FieldDesc& f : s.Fields()) {
        const int32_t value = *static_cast<int32_t*>(f.member);
        if (f.member == &s.m_nChallengeOpen) EXPECT_EQ(value, 1);
        else if (f.member == &s.m_nSlot) EXPECT_EQ(value, -1);
        else EXPECT_EQ(value, 0) << "field at offset "
                                 << static_cast<char*>(f.member) - reinterpret_cast<char*>(&s);
    }
    EXPECT_EQ(s.m_strRankName, "aaa");
    EXPECT_EQ(s.m_strStageBase, "");
    EXPECT_EQ(s.m_strResultName, "");
    EXPECT_EQ(s.m_strNextStageFile, "");
    EXPECT_EQ(s.m_vCarryHeld, CheckedVector<int32_t>(25, 0));
    ASSERT_EQ(s.m_vCarried.size(), 1u);
    EXPECT_EQ(s.m_vCarried[0].m_nCarryHp, 0);
    EXPECT_EQ(s.m_vCarried[0].m_Template.m_nMaxHp, 10);  // a default definition
    EXPECT_TRUE(s.m_vResults.empty());
    ASSERT_EQ(s.m_vChallenge.size(), 5u);
    for (const cIntPairRecord& c : s.m_vChallenge) EXPECT_EQ(std::make_pair(c.m_nFirst, c.m_nSecond), std::make_pair(0, 0));
    ASSERT_EQ(s.m_vStageCleared.size(), 1000u);
    EXPECT_EQ(s.m_vStageCleared[0], 1);
    EXPECT_EQ(std::count(s.m_vStageCleared.begin(), s.m_vStageCleared.end(), 0), 999);
    EXPECT_EQ(s.m_vVariables, CheckedVector<int32_t>(1001, 0));
    EXPECT_EQ(s.m_vVarSnapshot, (CheckedVector<int32_t>{1, 2, 3}));

    // The globals start as a new game without challenge stages.
    for (const cSaveData* g : {&g_SaveData, &g_CurReplayProgress, &g_PrevReplayProgress}) {
        EXPECT_EQ(g->m_nSlot, -1);
        EXPECT_EQ(g->m_nChallengeOpen, 1);
        EXPECT_EQ(g->m_vVariables.size(), 1001u);
    }
    EXPECT_EQ(g_vSlotHeaders.size(), 99u);
}

TEST_F(SaveDataTest, TodaysFileReadsIntoEveryMemberAndWritesBackByteForByte) {
    const SaveFile file = FullFile(DATA_VERSION);
    m_folder.WriteFile(kFile, file.Bytes());
    cSaveData s;
    ASSERT_EQ(s.LoadFromFile(kPath), 1);

    int32_t value = 1;
    for (const SaveFileInt& i : SaveFileInts) {
        const int32_t expected = std::string(i.name) == "m_nChallengeOpen" ? (++value, 2) : value++;
        EXPECT_EQ(s.*i.member, expected) << i.name;
    }
    EXPECT_EQ(s.m_strStageBase, "森-1.");
    EXPECT_EQ(s.m_strResultName, "森_c005_12.");
    EXPECT_EQ(s.m_strNextStageFile, "data\\stage\\森-2.lvd7_1010");
    EXPECT_EQ(s.m_strRankName, "ゆうしゃ");
    EXPECT_EQ(s.m_stSaved.wYear, 2024);
    EXPECT_EQ(s.m_stSaved.wMinute, 7);
    EXPECT_EQ(s.m_stSaved.wMilliseconds, 500);
    EXPECT_EQ(s.m_vCarryHeld, (CheckedVector<int32_t>{1, 0, 1}));
    EXPECT_TRUE(s.m_vCarried.empty());
    ASSERT_EQ(s.m_vResults.size(), 2u);
    EXPECT_EQ(s.m_vResults[1].m_strStageFile, "森.");
    EXPECT_EQ(s.m_vResults[1].m_strName, "森_c005_12.");
    EXPECT_EQ(s.m_vResults[1].m_nVariationVar, 5);
    EXPECT_EQ(s.m_vResults[1].m_nVariationValue, 12);
    EXPECT_EQ(s.m_vResults[1].m_nValue, 300);
    ASSERT_EQ(s.m_vChallenge.size(), 3u);
    EXPECT_EQ(s.m_vChallenge[0].m_nSecond, 900);
    EXPECT_EQ(s.m_vChallenge[2].m_nFirst, 1);
    EXPECT_EQ(s.m_vStageCleared, (CheckedVector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(s.m_vVariables, (CheckedVector<int32_t>{4, -5, 6}));
    EXPECT_EQ(s.m_vVarSnapshot, (CheckedVector<int32_t>{7, 8}));

    ASSERT_EQ(s.SaveToFile(kPath), 1);
    EXPECT_EQ(m_folder.ReadFile(kFile), file.Bytes());
}

TEST_F(SaveDataTest, CarriedHeroesSurviveARoundTrip) {
    cSaveData s;
    s.Reset(kChallengeStages);
    s.m_vCarried.resize(2);
    s.m_vCarried[1].m_nCarryHp = 17;
    s.m_vCarried[1].m_nCarryBgm = 4;
    s.m_vCarried[1].m_Template.m_nMaxHp = 250;
    s.m_vCarried[1].m_Template.m_cZ = 5;
    s.m_vCarried[1].m_Template.m_strName = "勇者";
    m_folder.MakeFolder("user_data/story");
    ASSERT_EQ(s.SaveToFile(kPath), 1);

    cSaveData loaded;
    ASSERT_EQ(loaded.LoadFromFile(kPath), 1);
    ASSERT_EQ(loaded.m_vCarried.size(), 2u);
    const cCarriedChara& c = loaded.m_vCarried[1];
    EXPECT_EQ(c.m_nCarryHp, 17);
    EXPECT_EQ(c.m_nCarryBgm, 4);
    EXPECT_EQ(c.m_Template.m_nMaxHp, 250);
    EXPECT_EQ(c.m_Template.m_cZ, 5);
    EXPECT_EQ(c.m_Template.m_strName, "勇者");
    EXPECT_EQ(loaded.m_vCarried[0].m_Template.m_nMaxHp, 10);
    // Saved again, the loaded progress gives the same file.
    const std::string first = m_folder.ReadFile(kFile);
    ASSERT_EQ(loaded.SaveToFile(kPath), 1);
    EXPECT_EQ(m_folder.ReadFile(kFile), first);
}

TEST_F(SaveDataTest, OlderFilesReadTheMembersOfTheirVersion) {
    struct Case {
        uint32_t version;
        CheckedVector<int32_t> carryHeld, variables, varSnapshot;
        int32_t stageZeroCleared;
    };
    CheckedVector<int32_t> padded(1000, 0);
    padded[0] = 4, padded[1] = -5, padded[2] = 6;
    const Case kCases[] = {
        // Held carry-over all set, the variables cut or padded to 1000 and a zeroed snapshot.
        {500, CheckedVector<int32_t>(25, 1), padded, CheckedVector<int32_t>(1000, 0), 1},
        // No snapshot in the file: the record keeps its own; stage 0 still marked cleared.
        {758, {1, 0, 1}, {4, -5, 6}, {9}, 1},
        {900, {1, 0, 1}, {4, -5, 6}, {9}, 0},
        {915, {1, 0, 1}, {4, -5, 6}, {7, 8}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        SaveFile file = FullFile(c.version);
        file.results[0] = {"森.", "別名", 1, 2, 3, 800};
        m_folder.WriteFile(kFile, file.Bytes());
        cSaveData s;
        s.m_vVarSnapshot = {9};
        const cSaveData fresh = s;
        ASSERT_EQ(s.LoadFromFile(kPath), 1);

        int32_t value = 1;
        for (const SaveFileInt& i : SaveFileInts) {
            const int32_t stored = std::string(i.name) == "m_nChallengeOpen" ? (++value, 2) : value++;
            const bool present = c.version >= i.from && !(i.member == &cSaveData::m_nAfterClear && c.version < 916);
            EXPECT_EQ(s.*i.member, present ? stored : fresh.*i.member) << i.name;
        }
        EXPECT_EQ(s.m_strResultName, c.version >= 724 ? "森_c005_12." : "");
        EXPECT_EQ(s.m_strNextStageFile, c.version >= 915 ? "data\\stage\\森-2.lvd7_1010" : "");
        EXPECT_EQ(s.m_strRankName, "ゆうしゃ");
        EXPECT_EQ(s.m_vCarryHeld, c.carryHeld);
        EXPECT_EQ(s.m_vVariables, c.variables);
        EXPECT_EQ(s.m_vVarSnapshot, c.varSnapshot);
        EXPECT_EQ(s.m_vStageCleared[0], c.stageZeroCleared);
        ASSERT_EQ(s.m_vResults.size(), 2u);
        // Results of files before variations are keyed by their stage file.
        EXPECT_EQ(s.m_vResults[0].m_strName, c.version >= 759 ? "別名" : "森.");
        EXPECT_EQ(s.m_vResults[0].m_nVariation, c.version >= 759 ? 1 : 0);
        EXPECT_EQ(s.m_vResults[0].m_nValue, 800);
    }
}

TEST_F(SaveDataTest, SavingBringsThePositionAndChallengesToTheProject) {
    struct Case {
        int32_t mapX, mapY, open, stages;
        int32_t wantX, wantY, wantOpen;
    };
    // The default world map is 20 × 15 with its start at (9, 7).
    const Case kCases[] = {
        {19, 14, 3, 3, 19, 14, 3},
        {20, 15, 4, 3, 9, 7, 3},
        {-1, -1, 1, 0, 9, 7, 0},  // a damaged position is outside the map too
        {0, 0, 2, -4, 0, 0, 0},   // a damaged stage count empties the list
    };
    const cWorldMapData map;
    ASSERT_EQ(std::make_pair(g_WorldMapData.m_nWidth, g_WorldMapData.m_nHeight),
              std::make_pair(map.m_nWidth, map.m_nHeight));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mapX);
        g_SystemData.m_nChallengeStages = c.stages;
        cSaveData s;
        s.Reset(5);
        s.m_vChallenge[0].m_nSecond = 77;
        s.m_nMapX = c.mapX;
        s.m_nMapY = c.mapY;
        s.m_nChallengeOpen = c.open;
        FilePtr fp = ScratchFile();
        ASSERT_EQ(s.Save(fp.get()), 1);
        EXPECT_EQ(s.m_nMapX, c.wantX);
        EXPECT_EQ(s.m_nMapY, c.wantY);
        EXPECT_EQ(s.m_nChallengeOpen, c.wantOpen);
        EXPECT_EQ(s.m_vChallenge.size(), static_cast<size_t>(std::max(c.stages, 0)));
        if (c.stages > 0) {
            EXPECT_EQ(s.m_vChallenge[0].m_nSecond, 77);
        }
    }
}

TEST_F(SaveDataTest, DamagedFileLeavesTheProgressAsItWas) {
    const std::string good = FullFile(DATA_VERSION).Bytes();
    RecordBytes negativeList;
    negativeList.Raw(good.substr(0, good.size() - 4 * 2 - 4)).I32(-1);  // the variable snapshot's count
    const std::string kBad[] = {
        good.substr(0, 40),               // inside the integers
        good.substr(0, good.size() - 3),  // inside the last list
        negativeList.Bytes(),
    };
    for (const std::string& bytes : kBad) {
        SCOPED_TRACE(bytes.size());
        m_folder.WriteFile(kFile, bytes);
        cSaveData s;
        s.Reset(kChallengeStages);
        s.m_nLives = 3;
        s.m_strRankName = "ゆうしゃ";
        s.m_vVariables[1000] = 6;
        EXPECT_EQ(s.LoadFromFile(kPath), 0);
        EXPECT_EQ(s.m_nLives, 3);
        EXPECT_EQ(s.m_nStageNo, 0);
        EXPECT_EQ(s.m_strRankName, "ゆうしゃ");
        EXPECT_EQ(s.m_vVariables.size(), 1001u);
        EXPECT_EQ(s.m_vVariables[1000], 6);
        EXPECT_EQ(s.m_vCarried.size(), 1u);
        EXPECT_EQ(s.m_vStageCleared.size(), 1000u);
    }
}

}  // namespace
