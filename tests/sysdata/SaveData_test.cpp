/*
 * Checks a progress record against its file and its in-memory operations. The SaveDataTest cases
 * fill a SaveFile through FullFile or build a record directly, pass it through cSaveData's load or
 * save, and compare members, lists and bytes. The cases after them call the operations for stage
 * names, results, challenges, ranking lists and retries on a record in memory, with no file. Many
 * results depend on the globals g_SystemData and g_WorldMapData, so a case that changes one puts
 * the old value back when it is done, either in the fixture's TearDown or by hand.
 */
#include "sysdata/SaveData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "records/WorldMapData.h"
#include "support/RecordBytes.h"
#include "support/SaveDataBytes.h"
#include "support/ScratchFolder.h"
#include "sysdata/SystemData.h"

namespace {

// The record is given the path with backslashes and the scratch folder the one with slashes. Both
// must name the same file, or a load would not find what the test wrote.
constexpr const char* kSavePath = "user_data\\story\\Story01.dat";
constexpr const char* kFile = "user_data/story/Story01.dat";
// Must equal the number of challenge entries in FullFile. Save fits that list to the project's
// stage count, so another number here would break the byte-for-byte comparison.
constexpr int kChallengeStages = 3;

// n values, each distinct from its neighbours and from 0.
std::vector<int32_t> Counting(int n, int32_t first) {
    // Counting(3, 7) gives 7, 8, 9. A count of 0 gives an empty list; a negative one would become
    // a huge size_t, so callers pass 0 or more.
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = first + i;
    return v;
}

// The record's lists are CheckedVectors, so the expected values are brought to the same type
// before they are compared.
CheckedVector<int32_t> AsChecked(const std::vector<int32_t>& v) { return CheckedVector<int32_t>(v.begin(), v.end()); }

// A file as the player writes it: every integer a distinct value that fits the default 20 × 15
// world map and three challenge stages, full-length lists, two carried heroes.
SaveFile FullFile(uint32_t version) {
    SaveFile f(version);
    int32_t value = 1;
    // Numbers the integers 1, 2, 3 and so on in table order, so two members swapped in the layout
    // show up as a mismatch.
    for (const SaveFileInt& i : SaveFileInts) f.Set(i.name, value++);
    // These three have ranges: Load keeps a slot of -1 to 98 and a rank kind of 0 to 4, and Save
    // limits the open challenge to the stage count. A position number outside the range would come
    // back changed. They must be set after the loop, which would overwrite them, and FullFileInt
    // must repeat the same values.
    f.Set("m_nChallengeOpen", 2).Set("m_nSlot", 7).Set("m_nRankKind", 3);
    f.SetString("m_strStageBase", "森.").SetString("m_strResultName", "森_c005_12.");
    f.SetString("m_strNextStageFile", "data\\stage\\森-2.lvd7_1010").SetString("m_strRankName", "ゆうしゃ");
    // The order is that of SYSTEMTIME, where the day of the week (3) stands before the day of the
    // month (15).
    f.saved = {2024, 5, 3, 15, 21, 7, 42, 500};
    f.carryHeld = Counting(25, 0);
    // Keeps the lowest bit, which gives flags 0, 1, 0, 1 and so on. The mix matters for the oldest
    // file in the migration test, where a load must turn all of them into 1.
    for (int32_t& h : f.carryHeld) h &= 1;
    // Members by stored number: 17 layer, 39 max HP, 41 stop.
    f.carried = {{30, 4, 120, 5, 9, {{17, 5}, {39, 250}}, "勇者"}, {1, 2, 3, 4, 5, {{41, 77}}, ""}};
    // Each result is stage file, result name, variation flag, variable, value and score. The
    // second one spells variable 5 and value 12 in its name, as BuildVariationName would.
    f.results = {{"森.", "森.", 0, 0, 0, 800}, {"森.", "森_c005_12.", 1, 5, 12, 300}};
    f.challenge = {{1, 900}, {0, 0}, {1, 50}};
    // Flags again, and stage 0 gets 0. The migration test needs that: files of 500 and 758 must
    // come back with stage 0 set to 1, while 900 keeps the 0.
    f.stageCleared = Counting(1000, 0);
    for (int32_t& c : f.stageCleared) c &= 1;
    // Runs from -500 to 500, so variable 1000, the last one, holds 500. The snapshot starts at 7
    // instead, so the two lists cannot be mistaken for each other.
    f.variables = Counting(1001, -500);
    f.varSnapshot = Counting(1001, 7);
    return f;
}

// The value FullFile gives integer i, in file order.
int32_t FullFileInt(const SaveFileInt& i, int32_t position) {
    // A std::string, so that the comparisons below are by text.
    const std::string name = i.name;
    if (name == "m_nChallengeOpen") return 2;
    if (name == "m_nSlot") return 7;
    if (name == "m_nRankKind") return 3;
    return position;
}

// googletest builds a new fixture object for each test, so the scratch folder is not shared
// between tests. The version globals and the challenge stage count are shared by the whole program
// and are therefore set before each test.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        nFileVersion = DATA_VERSION;
        bStripCR = 0;
        m_savedStages = g_SystemData.m_nChallengeStages;
        g_SystemData.m_nChallengeStages = kChallengeStages;
    }
    // Runs after a failed ASSERT too, so a case may change the stage count without restoring it.
    void TearDown() override { g_SystemData.m_nChallengeStages = m_savedStages; }

    int32_t m_savedStages = 0;
    testsupport::ScratchFolder m_folder;
};

TEST_F(SaveDataTest, ResetGivesANewGame) {
    cSaveData s;
    // Every registered member and string dirtied through the record's own descriptors.
    s.RegisterFields(DATA_VERSION);
    // Fills the whole member, count times size bytes. Each int32 becomes 0x5A5A5A5A, which is none
    // of the new-game values 0, 1 and -1, so a member that Reset leaves out is noticed.
    for (const FieldDesc& f : s.Fields()) std::memset(f.member, 0x5A, static_cast<size_t>(f.count) * f.size);
    for (const StringDesc& t : s.Strings()) *t.string = "x";
    // The lists are not reached through the descriptors and are dirtied by hand, with lengths a
    // new game does not have: 7 variables instead of 1001, 5 stages instead of 1000.
    s.m_vCarryHeld.assign(3, 1);
    s.m_vCarried.resize(4);
    s.m_vCarried[0].m_nCarryHp = 9;
    s.m_vResults.resize(2);
    s.m_vStageCleared.assign(5, 1);
    s.m_vVariables.assign(7, 3);
    s.m_vVarSnapshot = {1, 2, 3};

    // The argument is the number of challenge stages; the challenge list must come out with that
    // many entries.
    s.Reset(5);

    s.RegisterFields(DATA_VERSION);
    for (const FieldDesc& f : s.Fields()) {
        const int32_t value = *static_cast<int32_t*>(f.member);
        // The address tells which member a descriptor stands for. Two members start at something
        // other than 0: the first challenge is open, and no slot is chosen.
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
    // Stage 0 starts as cleared and the other 999 as open.
    EXPECT_EQ(s.m_vStageCleared[0], 1);
    EXPECT_EQ(std::count(s.m_vStageCleared.begin(), s.m_vStageCleared.end(), 0), 999);
    EXPECT_EQ(s.m_vVariables, CheckedVector<int32_t>(1001, 0));
    // Reset leaves the variable snapshot alone, so the three values put there before it must still
    // stand.
    EXPECT_EQ(s.m_vVarSnapshot, (CheckedVector<int32_t>{1, 2, 3}));

    // The globals start as a new game without challenge stages.
    for (const cSaveData* g : {&g_SaveData, &g_CurReplayProgress, &g_PrevReplayProgress}) {
        // The globals are read as they are, so a test in the same program that changes one has to
        // put it back.
        EXPECT_EQ(g->m_nSlot, -1);
        EXPECT_EQ(g->m_nChallengeOpen, 1);
        EXPECT_EQ(g->m_vVariables.size(), 1001u);
    }
    // One header for each slot number from 0 to 98.
    EXPECT_EQ(g_vSlotHeaders.size(), 99u);
}

TEST_F(SaveDataTest, TodaysFileReadsIntoEveryMemberAndWritesBackByteForByte) {
    const SaveFile file = FullFile(DATA_VERSION);
    m_folder.WriteFile(kFile, file.Bytes());
    cSaveData s;
    // Success is 1. ASSERT ends the test here, since the comparisons below mean nothing for a
    // record that was not loaded.
    ASSERT_EQ(s.LoadFromFile(kSavePath), 1);

    int32_t position = 1;
    // The member is reached through the table's pointer to member. The position counts from 1 in
    // the same order in which FullFile handed out its values.
    for (const SaveFileInt& i : SaveFileInts) EXPECT_EQ(s.*i.member, FullFileInt(i, position++)) << i.name;
    EXPECT_EQ(s.m_strStageBase, "森.");
    EXPECT_EQ(s.m_strResultName, "森_c005_12.");
    EXPECT_EQ(s.m_strNextStageFile, "data\\stage\\森-2.lvd7_1010");
    EXPECT_EQ(s.m_strRankName, "ゆうしゃ");
    const SYSTEMTIME& t = s.m_stSaved;
    // SYSTEMTIME has no comparison of its own, so its parts are compared as a list. The
    // parentheses around the braces keep the macro from splitting its arguments at the commas.
    EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds}),
              std::vector<int>({2024, 5, 3, 15, 21, 7, 42, 500}));
    EXPECT_EQ(s.m_vCarryHeld, AsChecked(file.carryHeld));
    ASSERT_EQ(s.m_vCarried.size(), 2u);
    const cCarriedChara& hero = s.m_vCarried[0];
    EXPECT_EQ(std::vector<int32_t>({hero.m_nCarryHp, hero.m_nCarrySp, hero.m_nCarryTime, hero.m_nCarryLives,
                                    hero.m_nCarryBgm}),
              std::vector<int32_t>({30, 4, 120, 5, 9}));
    // The stored pairs {17, 5} and {39, 250} must arrive in these two members of the hero's
    // definition.
    EXPECT_EQ(hero.m_Template.m_cZ, 5);
    EXPECT_EQ(hero.m_Template.m_nMaxHp, 250);
    EXPECT_EQ(hero.m_Template.m_strName, "勇者");
    EXPECT_EQ(s.m_vCarried[1].m_Template.m_sStop, 77);
    EXPECT_EQ(s.m_vCarried[1].m_nCarryBgm, 5);
    ASSERT_EQ(s.m_vResults.size(), 2u);
    EXPECT_EQ(s.m_vResults[1].m_strStageFile, "森.");
    EXPECT_EQ(s.m_vResults[1].m_strName, "森_c005_12.");
    EXPECT_EQ(s.m_vResults[1].m_nVariation, 1);
    EXPECT_EQ(s.m_vResults[1].m_nVariationVar, 5);
    EXPECT_EQ(s.m_vResults[1].m_nVariationValue, 12);
    EXPECT_EQ(s.m_vResults[1].m_nValue, 300);
    ASSERT_EQ(s.m_vChallenge.size(), 3u);
    EXPECT_EQ(s.m_vChallenge[0].m_nSecond, 900);
    EXPECT_EQ(s.m_vChallenge[2].m_nFirst, 1);
    EXPECT_EQ(s.m_vStageCleared, AsChecked(file.stageCleared));
    EXPECT_EQ(s.m_vVariables, AsChecked(file.variables));
    EXPECT_EQ(s.m_vVarSnapshot, AsChecked(file.varSnapshot));

    // Saving corrects the map position, the open challenge and the length of the challenge list.
    // The bytes can only match because FullFile's values already lie inside those limits.
    ASSERT_EQ(s.SaveToFile(kSavePath), 1);
    EXPECT_EQ(m_folder.ReadFile(kFile), file.Bytes());
}

TEST_F(SaveDataTest, OlderFilesLoadWithTheirMigrations) {
    // The lists and the flag are what the record must hold after the load. The versions lie
    // between the layout changes tested below: 500 is before all of them, 758 is just under 759,
    // and 915 is just under 916.
    struct Case {
        uint32_t version;
        CheckedVector<int32_t> carryHeld, varSnapshot;
        int32_t stageZeroCleared;
    };
    SaveFile today = FullFile(DATA_VERSION);
    const CheckedVector<int32_t> held = AsChecked(today.carryHeld);
    const Case kCases[] = {
        // Every held carry-over group set, variables 0-1000 with a zeroed snapshot of as many.
        {500, CheckedVector<int32_t>(25, 1), CheckedVector<int32_t>(1001, 0), 1},
        // No snapshot in the file: the record keeps its own; stage 0 still marked cleared.
        {758, held, {9}, 1},
        {900, held, {9}, 0},
        {915, held, AsChecked(today.varSnapshot), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        SaveFile file = FullFile(c.version);
        // The name differs from the stage file here, so the test can tell a name read from the
        // file from one filled in from the stage file.
        file.results[0] = {"森.", "別名", 1, 2, 3, 800};
        // Files before 754 held variables 0-999.
        if (c.version < 754) file.variables.resize(1000);
        m_folder.WriteFile(kFile, file.Bytes());
        cSaveData s;
        // A mark that no file contains. If it is still there after the load, the file brought no
        // snapshot and the record's own was kept.
        s.m_vVarSnapshot = {9};
        // Copied after the mark is set and before the load. It supplies the expected value of each
        // integer that the file's version does not store.
        const cSaveData fresh = s;
        ASSERT_EQ(s.LoadFromFile(kSavePath), 1);

        int32_t position = 1;
        for (const SaveFileInt& i : SaveFileInts) {
            // The position moves on for integers this version lacks as well, because FullFile
            // numbered the whole table.
            const int32_t stored = FullFileInt(i, position++);
            // Before 916 the fourth integer meant something else: read and dropped.
            const bool present = c.version >= i.from && !(i.member == &cSaveData::m_nAfterClear && c.version < 916);
            EXPECT_EQ(s.*i.member, present ? stored : fresh.*i.member) << i.name;
        }
        // This is the fourth integer of the table, so FullFile gave it 4. Older files must leave
        // it at 0 even though they hold a value in that place.
        EXPECT_EQ(s.m_nAfterClear, c.version >= 916 ? 4 : 0);
        EXPECT_EQ(s.m_strResultName, c.version >= 724 ? "森_c005_12." : "");
        EXPECT_EQ(s.m_strNextStageFile, c.version >= 915 ? "data\\stage\\森-2.lvd7_1010" : "");
        EXPECT_EQ(s.m_strRankName, "ゆうしゃ");
        EXPECT_EQ(s.m_vCarryHeld, c.carryHeld);
        ASSERT_EQ(s.m_vVariables.size(), 1001u);
        // Compares as many values as the file held, 1000 or 1001. The size check above it makes
        // sure the record has that many to read.
        EXPECT_TRUE(std::equal(file.variables.begin(), file.variables.end(), s.m_vVariables.begin()));
        EXPECT_EQ(s.m_vVariables[1000], c.version < 754 ? 0 : 500);
        EXPECT_EQ(s.m_vVarSnapshot, c.varSnapshot);
        EXPECT_EQ(s.m_vStageCleared[0], c.stageZeroCleared);
        ASSERT_EQ(s.m_vCarried.size(), 2u);
        EXPECT_EQ(s.m_vCarried[0].m_Template.m_nMaxHp, 250);
        ASSERT_EQ(s.m_vResults.size(), 2u);
        // Results of files before variations are keyed by their stage file.
        EXPECT_EQ(s.m_vResults[0].m_strName, c.version >= 759 ? "別名" : "森.");
        EXPECT_EQ(s.m_vResults[0].m_nVariation, c.version >= 759 ? 1 : 0);
        EXPECT_EQ(s.m_vResults[0].m_nValue, 800);
    }
}

TEST_F(SaveDataTest, LoadBringsIndexValuesIntoRange) {
    // The first five numbers go into the file, the last five are expected after the load.
    struct Case {
        const char* what;
        int32_t slot, rankKind;
        int heldCount, clearedCount, variableCount;
        int32_t wantSlot, wantRankKind;
        size_t wantHeld, wantCleared, wantVariables;
    };
    // A slot outside -1 to 98 becomes -1, and a rank kind outside 0 to 4 becomes 0. The carry-over
    // list must come out with exactly 25 entries, so 30 are cut and 3 are filled up. The cleared
    // stages and the variables have only a lower limit: 1200 stages stay 1200, while 4 grow to
    // 1000.
    const Case kCases[] = {
        {"the ends of every range", 98, 4, 25, 1000, 1001, 98, 4, 25, 1000, 1001},
        {"no slot", -1, 0, 25, 1000, 1001, -1, 0, 25, 1000, 1001},
        {"past the ends", 99, 5, 30, 1200, 1500, -1, 0, 25, 1200, 1500},
        {"below the ends", -2, -1, 3, 4, 3, -1, 0, 25, 1000, 1001},
        {"empty lists", INT_MIN, INT_MAX, 0, 0, 0, -1, 0, 25, 1000, 1001},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SaveFile file = FullFile(DATA_VERSION);
        file.Set("m_nSlot", c.slot).Set("m_nRankKind", c.rankKind);
        // The lists count from 1, so a stored value cannot be taken for the 0 used as padding.
        file.carryHeld = Counting(c.heldCount, 1);
        file.stageCleared = Counting(c.clearedCount, 1);
        file.variables = Counting(c.variableCount, 1);
        m_folder.WriteFile(kFile, file.Bytes());
        cSaveData s;
        ASSERT_EQ(s.LoadFromFile(kSavePath), 1);
        EXPECT_EQ(s.m_nSlot, c.wantSlot);
        EXPECT_EQ(s.m_nRankKind, c.wantRankKind);
        ASSERT_EQ(s.m_vCarryHeld.size(), c.wantHeld);
        ASSERT_EQ(s.m_vStageCleared.size(), c.wantCleared);
        ASSERT_EQ(s.m_vVariables.size(), c.wantVariables);
        // Values in the file stay; padding is 0.
        for (int i = 0; i < c.variableCount && i < static_cast<int>(c.wantVariables); ++i) ASSERT_EQ(s.m_vVariables[i], i + 1);
        // Does nothing when the file held at least as many variables as are expected.
        for (size_t i = static_cast<size_t>(c.variableCount); i < c.wantVariables; ++i) ASSERT_EQ(s.m_vVariables[static_cast<int>(i)], 0);
        // Stops at 25 as well, because of the row with 30 entries: the first 25 are kept and the
        // rest dropped.
        for (int i = 0; i < c.heldCount && i < 25; ++i) ASSERT_EQ(s.m_vCarryHeld[i], i + 1);
        for (int i = 0; i < c.clearedCount; ++i) ASSERT_EQ(s.m_vStageCleared[i], i + 1);
    }
}

TEST_F(SaveDataTest, SavingBringsThePositionAndChallengesToTheProject) {
    // The position, open challenge and stage count before Save, then what Save must leave in the
    // record. In the second row x = 20 and y = 15 are each one past the last cell (19, 14), so the
    // hero goes to the start, and open challenge 4 comes down to the 3 stages there are.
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
    // The cases rely on the default map size. If the global map has another one, the test stops
    // here instead of reporting wrong positions.
    ASSERT_EQ(std::make_pair(g_WorldMapData.m_nWidth, g_WorldMapData.m_nHeight),
              std::make_pair(map.m_nWidth, map.m_nHeight));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mapX);
        g_SystemData.m_nChallengeStages = c.stages;
        cSaveData s;
        // Gives five challenge entries, more than any row's stage count, so Save has to shorten
        // the list each time. The 77 in the first entry shows that shortening keeps what remains.
        s.Reset(5);
        s.m_vChallenge[0].m_nSecond = 77;
        s.m_nMapX = c.mapX;
        s.m_nMapY = c.mapY;
        s.m_nChallengeOpen = c.open;
        FilePtr fp = ScratchFile();
        // Save corrects the record itself and not just the bytes it writes, so the checks below
        // read s and the file is not looked at.
        ASSERT_EQ(s.Save(fp.get()), 1);
        EXPECT_EQ(s.m_nMapX, c.wantX);
        EXPECT_EQ(s.m_nMapY, c.wantY);
        EXPECT_EQ(s.m_nChallengeOpen, c.wantOpen);
        EXPECT_EQ(s.m_vChallenge.size(), static_cast<size_t>(std::max(c.stages, 0)));
        // With 0 or -4 stages the list is empty and has no first entry to read.
        if (c.stages > 0) {
            EXPECT_EQ(s.m_vChallenge[0].m_nSecond, 77);
        }
    }
}

TEST_F(SaveDataTest, CopiesAreIndependentProgresses) {
    cSaveData current;
    current.Reset(kChallengeStages);
    current.m_nScore = 50;
    current.m_vVariables[3] = 4;
    current.m_vCarried[0].m_Template.m_nMaxHp = 30;
    current.RecordStageResult("a.", "a.", 0, 0, 0, 10);
    // The record's field descriptors hold the addresses of its members. A copy that went on using
    // the source's addresses would save the values of current, so the test changes current
    // afterwards and then saves the copy.
    cSaveData stageStart = current;
    current.m_nScore = 60;
    current.m_vVariables[3] = 5;
    current.m_vCarried[0].m_Template.m_nMaxHp = 31;
    current.RecordStageResult("a.", "a.", 0, 0, 0, 20);
    EXPECT_EQ(stageStart.m_nScore, 50);
    EXPECT_EQ(stageStart.m_vVariables[3], 4);
    EXPECT_EQ(stageStart.m_vCarried[0].m_Template.m_nMaxHp, 30);
    EXPECT_EQ(stageStart.FindStageResult("a."), 10);
    // The copy writes its own members, not the source's.
    FilePtr fp = ScratchFile();
    ASSERT_EQ(stageStart.Save(fp.get()), 1);
    // Save leaves the file position behind the last byte written, and Load reads from where the
    // file stands.
    std::rewind(fp.get());
    cSaveData reread;
    ASSERT_EQ(reread.Load(fp.get()), 1);
    // 50 is the copy's score; 60 would mean that the source's member was written.
    EXPECT_EQ(reread.m_nScore, 50);
}

// ---- Stage names, results and the other progress operations ----

TEST(StageName, SeriesAndVariations) {
    struct Case {
        const char* file;
        int variation, variable, value;
        const char* base;
        int numbered;
        const char* result;
    };
    // The base is the name without its extension but with the dot, and a name without a dot gets
    // one. A '-' followed by '1' sets the numbered flag, and the name is cut from the '-' on:
    // \"a-1-2.lvd7\" becomes \"a.\", while \"x-2\" stays whole and is not numbered.
    const Case kCases[] = {
        {"base-1.lvd7_1010", 0, 0, 0, "base.", 1, "base."},
        {"data\\lvd7\\stage.lvd7_1010", 0, 0, 0, "data\\lvd7\\stage.", 0, "data\\lvd7\\stage."},
        {"a-12.lvd7_1010", 0, 0, 0, "a.", 1, "a."},   // only the character after '-' is tested
        {"x-2.lvd7_1010", 0, 0, 0, "x-2.", 0, "x-2."},
        {"a-1-2.lvd7", 0, 0, 0, "a.", 1, "a."},
        {"stage.lvd7_1010", 1, 5, 12, "stage.", 0, "stage_c005_12."},
        {"森-1.lvd7_1010", 1, 7, -3, "森.", 1, "森_c007_-3."},
        {"noextension", 0, 0, 0, "noextension.", 0, "noextension."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        cSaveData s;
        // Starts from the opposite of the expected flag, so SetStageName has to write both 0 and 1
        // and cannot pass by leaving it alone.
        s.m_bNumbered = 1 - c.numbered;
        s.SetStageName(c.file, c.variation, c.variable, c.value);
        EXPECT_EQ(s.m_strStageBase, c.base);
        EXPECT_EQ(s.m_bNumbered, c.numbered);
        EXPECT_EQ(s.m_strResultName, c.result);
        EXPECT_EQ(std::vector<int>({s.m_nVariation, s.m_nVariationVar, s.m_nVariationValue}),
                  std::vector<int>({c.variation, c.variable, c.value}));
    }

    struct Suffix {
        const char* name;
        int variation, variable, value;
        const char* want;
    };
    // The addition goes in front of a closing dot, or at the end when there is none. The variable
    // is filled up to three digits, so 5 gives 005 and 1234 stays as it is; the value is not
    // filled up. With variation 0 the name is unchanged.
    const Suffix kSuffixes[] = {
        {"stage.", 1, 5, 12, "stage_c005_12."},
        {"stage", 1, 5, 12, "stage_c005_12"},
        {"stage.", 0, 5, 12, "stage."},
        {"s.", 1, 1234, 0, "s_c1234_0."},
        {"", 1, 0, 0, "_c000_0"},
    };
    for (const Suffix& c : kSuffixes) {
        std::string name = c.name;
        // Changes the string in place, so each row works on its own copy.
        BuildVariationName(name, c.variation, c.variable, c.value);
        EXPECT_EQ(name, c.want) << c.name;
    }
}

TEST(StageResults, KeepTheBestValuePerName) {
    struct Step {
        const char* name;
        int value;
        int32_t wantTotal;
        int wantEntries;
    };
    // The steps run in order on one record and build on each other: 800, then 100 more for the
    // better 900, then 300 for a new name, which makes 1200.
    const Step kSteps[] = {
        {"a.", 800, 800, 1},
        {"a.", 500, 800, 1},   // below the stored value: nothing changes
        {"a.", 800, 800, 1},
        {"a.", 900, 900, 1},   // raises the total by the difference
        {"a_c001_2.", 300, 1200, 2},
        {"b.", 0, 1200, 3},    // a first result of 0 is still recorded
    };
    cSaveData s;
    for (const Step& step : kSteps) {
        s.RecordStageResult("a.", step.name, 1, 1, 2, step.value);
        EXPECT_EQ(s.m_nResultTotal, step.wantTotal) << step.name << " " << step.value;
        EXPECT_EQ(s.m_vResults.size(), static_cast<size_t>(step.wantEntries));
    }
    EXPECT_EQ(s.FindStageResult("a."), 900);
    EXPECT_EQ(s.FindStageResult("a_c001_2."), 300);
    // A name without a result gives 0, the same as a recorded result of 0. Only the length of the
    // list tells the two apart.
    EXPECT_EQ(s.FindStageResult("c."), 0);
    EXPECT_EQ(s.m_vResults[1].m_strStageFile, "a.");
    EXPECT_EQ(s.m_vResults[1].m_nVariationValue, 2);
}

TEST(StageResults, TotalCountsOnlyStagesTheMapStillHolds) {
    cWorldMapData saved;
    // Only the node list is replaced below, so only that is kept for putting back.
    saved.m_vNode = g_WorldMapData.m_vNode;
    cWorld node;
    node.m_vStage.resize(2);
    // Under the naming rules this stage answers to \"森.\", and the next one, with variable 5 and
    // value 12, to \"川_c005_12.\". Results count only under those two names.
    node.m_vStage[0].m_strStageFile = "森-1.lvd7";
    node.m_vStage[1].m_strStageFile = "川.lvd7";
    node.m_vStage[1].m_bVariation = 1;
    node.m_vStage[1].m_nVariationKey1 = 5;
    node.m_vStage[1].m_nVariationKey2 = 12;
    g_WorldMapData.m_vNode.assign(1, node);

    cSaveData s;
    s.RecordStageResult("森.", "森.", 0, 0, 0, 100);
    s.RecordStageResult("川.", "川_c005_12.", 1, 5, 12, 20);
    s.RecordStageResult("川.", "川.", 0, 0, 0, 3000);        // the map holds only the variation
    s.RecordStageResult("消えた.", "消えた.", 0, 0, 0, 5000);  // no longer on the map
    // The running total is 8120 before this call. Counting again from the map leaves 100 + 20 =
    // 120.
    s.RecomputeTotal();
    EXPECT_EQ(s.m_nResultTotal, 120);
    g_WorldMapData.m_vNode = saved.m_vNode;
}

TEST(ChallengeBookkeeping, MarksTheStageAndOpensTheNext) {
    struct Case {
        int32_t stages, open, stage, score, best;
        int32_t wantOpen, wantBest, wantTotal;
    };
    // The stage after the cleared one opens, held to the stage count, and the open number does not
    // go down. In the last row clearing stage 5 with only 1 open asks for 6 and gets 5.
    const Case kCases[] = {
        {5, 3, 3, 700, 500, 4, 700, 1200},   // stage 3 of 5 opens 4; the total grows by 200
        {5, 5, 5, 700, 500, 5, 700, 1200},   // the last stage stays at 5
        {5, 4, 2, 700, 500, 4, 700, 1200},   // an earlier stage opens nothing
        {5, 3, 3, 400, 500, 4, 500, 1000},   // a lower score keeps the best
        {5, 1, 5, 0, 0, 5, 0, 1000},
    };
    const int32_t savedStages = g_SystemData.m_nChallengeStages;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stage);
        g_SystemData.m_nChallengeStages = c.stages;
        cSaveData s;
        // Must come before the members are set, since it puts them back to a new game.
        s.Reset(c.stages);
        s.m_nChallengeOpen = c.open;
        s.m_nScore = c.score;
        s.m_nResultTotal = 1000;
        // Stages count from 1 and entries from 0, so stage 3 is entry 2.
        s.m_vChallenge[c.stage - 1].m_nSecond = c.best;
        s.RecordChallengeClear(c.stage);
        EXPECT_EQ(s.m_vChallenge[c.stage - 1].m_nFirst, 1);
        EXPECT_EQ(s.m_vChallenge[c.stage - 1].m_nSecond, c.wantBest);
        EXPECT_EQ(s.m_nChallengeOpen, c.wantOpen);
        EXPECT_EQ(s.m_nResultTotal, c.wantTotal);
    }
    // Without challenge entries no score is kept, but the next stage still opens, up to the count.
    g_SystemData.m_nChallengeStages = 5;
    cSaveData none;
    // Leaves the challenge list empty while the project still has five stages, so
    // RecordChallengeClear has no entry to write to.
    none.Reset(0);
    none.m_nScore = 10;
    none.RecordChallengeClear(1);
    EXPECT_EQ(none.m_nChallengeOpen, 2);
    EXPECT_EQ(none.m_nResultTotal, 0);
    none.m_nChallengeOpen = 5;
    none.RecordChallengeClear(5);
    EXPECT_EQ(none.m_nChallengeOpen, 5);
    g_SystemData.m_nChallengeStages = savedStages;
}

TEST(RankKind, StepsOverEnabledListsAndWraps) {
    struct Case {
        // One flag for each rank kind, with the kind as index; 1 means enabled.
        std::vector<uint8_t> lists;
        int32_t start;
        int steps;
        int32_t want;
    };
    // Kinds 0, 2 and 4 are enabled. Three steps from 0 go 2, 4, 0.
    const std::vector<uint8_t> odd = {1, 0, 1, 0, 1};
    const Case kCases[] = {
        {odd, 0, 1, 2},
        {odd, 4, 1, 0},            // past 4 wraps to 0
        {odd, 0, -1, 4},           // below 0 wraps to 4
        {odd, 0, 2, 4},
        {odd, 0, 3, 0},
        {odd, 0, -2, 2},
        {odd, 1, 1, 2},            // from a disabled kind to the next enabled one
        {odd, 1, -1, 0},
        {odd, 1, 0, 2},            // 0 moves forward only until it stands on an enabled kind
        {odd, 2, 0, 2},
        {odd, 3, 0, 4},
        {odd, 2, INT_MAX, 4},      // 2^31 - 1 moves over three kinds: one move on
        {odd, 2, INT_MIN, 4},      // 2^31 moves back: two moves back
        {{0, 0, 0, 1, 0}, 3, 1, 3},
        {{0, 0, 0, 1, 0}, 0, -1, 3},
        {{0, 0, 0, 0, 0}, 2, 1, 2},  // none enabled: nothing happens
        {{0, 0, 0, 0, 0}, 2, 0, 2},
    };
    const CheckedVector<cRankConfig> saved = g_SystemData.m_vRankConfigs;
    // The test uses entry 1, and the list may have had another length, so the whole list is put
    // back at the end.
    g_SystemData.m_vRankConfigs.resize(4);
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.start << " by " << c.steps);
        g_SystemData.m_vRankConfigs[1].m_vLists = CheckedVector<uint8_t>(c.lists.begin(), c.lists.end());
        cSaveData s;
        s.m_nRankKind = c.start;
        // The first argument picks the entry of m_vRankConfigs whose flags apply, here the one
        // just filled.
        s.StepEnabledChoice(1, c.steps);
        EXPECT_EQ(s.m_nRankKind, c.want);
    }
    g_SystemData.m_vRankConfigs = saved;
}

TEST(RetrySnapshot, RestoresWhatEachPlayKindAsksFor) {
    // The last two columns say whether the variables and the lives must return to the snapshot. A
    // full restore brings back both whatever the project says. Otherwise the lives stay, and the
    // project's flag for the play kind decides on the variables. In the last row the direct-start
    // flag (0) wins over the one for free play (1).
    struct Case {
        const char* what;
        int full, playKind, direct;
        bool variables, lives;
    };
    // The project below restores the variables on a retry in story and free play, not in challenge
    // play and not in a play started directly with a stage file.
    const Case kCases[] = {
        {"full", 1, 1, 0, true, true},
        {"full, direct", 1, 2, 1, true, true},
        {"story", 0, 0, 0, true, false},
        {"challenge", 0, 1, 0, false, false},
        {"free", 0, 2, 0, true, false},
        {"replay counts as on", 0, 3, 0, true, false},
        {"direct start", 0, 2, 1, false, false},
    };
    cSystemData& sd = g_SystemData;
    // Kept in the order story, challenge, free, direct; the lines at the end of the test put them
    // back by the same indexes.
    const int32_t saved[4] = {sd.m_bRetryRestoreStory, sd.m_bRetryRestoreChallenge, sd.m_bRetryRestoreFree,
                              sd.m_bRetryRestoreDirect};
    sd.m_bRetryRestoreStory = 1;
    sd.m_bRetryRestoreChallenge = 0;
    sd.m_bRetryRestoreFree = 1;
    sd.m_bRetryRestoreDirect = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        cSaveData s;
        s.m_nLives = 3;
        s.m_nScore = 100;
        // The last variable is used, so a snapshot that stops short of the full list would be
        // noticed.
        s.m_vVariables[1000] = 7;
        s.SnapshotProgress();
        EXPECT_EQ(s.m_vVarSnapshot, s.m_vVariables);
        EXPECT_EQ(s.m_nLivesSnapshot, 3);
        EXPECT_EQ(s.m_nScoreSnapshot, 100);
        s.m_nLives = 2;
        s.m_nScore = 150;
        s.m_vVariables[1000] = 8;
        s.RestoreProgress(c.full, c.playKind, c.direct);
        // The score returns in every row, whatever the flags are.
        EXPECT_EQ(s.m_nScore, 100);
        EXPECT_EQ(s.m_vVariables[1000], c.variables ? 7 : 8);
        EXPECT_EQ(s.m_nLives, c.lives ? 3 : 2);
    }
    // A snapshot from an older file is shorter: every variable stays addressable.
    cSaveData s;
    // One value only. The restore must copy the 5 and still leave 1001 variables, because other
    // code may address any index up to 1000.
    s.m_vVarSnapshot = {5};
    s.RestoreProgress(1, 0, 0);
    ASSERT_EQ(s.m_vVariables.size(), 1001u);
    EXPECT_EQ(s.m_vVariables[0], 5);
    sd.m_bRetryRestoreStory = saved[0];
    sd.m_bRetryRestoreChallenge = saved[1];
    sd.m_bRetryRestoreFree = saved[2];
    sd.m_bRetryRestoreDirect = saved[3];
}

TEST(PlayTotals, ClearingLeavesOnlyTheProgressTotal) {
    cSaveData s;
    s.m_nScore = 1;
    s.m_nResultTotal = 2;
    s.m_nTimeLeftTotal = 3;
    s.m_nClearTimeTotal = 4;
    s.m_nHpTotal = 5;
    s.m_nSpTotal = 6;
    s.m_nStageScore = 7;
    s.m_nLives = 8;
    s.ClearPlayTotals();
    // Each member got a different number, so the list shows which ones were cleared. The stage
    // score (7) and the lives (8) stay along with the result total (2).
    EXPECT_EQ(std::vector<int32_t>({s.m_nScore, s.m_nResultTotal, s.m_nTimeLeftTotal, s.m_nClearTimeTotal,
                                    s.m_nHpTotal, s.m_nSpTotal, s.m_nStageScore, s.m_nLives}),
              std::vector<int32_t>({0, 2, 0, 0, 0, 0, 7, 8}));
}

TEST(NewRun, OpensEveryStageAgainFromTheMapStart) {
    cSaveData s;
    s.m_nRunCount = 2;
    std::fill(s.m_vStageCleared.begin(), s.m_vStageCleared.end(), 1);
    // Stage 0 is set the wrong way round on purpose: NextRun has to mark it cleared and all others
    // open, whatever they were before.
    s.m_vStageCleared[0] = 0;
    s.m_nMapX = 1;
    s.m_nMapY = 2;
    s.NextRun();
    EXPECT_EQ(s.m_nRunCount, 3);
    EXPECT_EQ(s.m_vStageCleared.size(), 1000u);
    EXPECT_EQ(s.m_vStageCleared[0], 1);
    EXPECT_EQ(std::count(s.m_vStageCleared.begin(), s.m_vStageCleared.end(), 0), 999);
    // Compared with the global map's own start, so the test holds for any map whose start is not
    // (1, 2).
    EXPECT_EQ(s.m_nMapX, g_WorldMapData.m_nStartX);
    EXPECT_EQ(s.m_nMapY, g_WorldMapData.m_nStartY);
}

}  // namespace
