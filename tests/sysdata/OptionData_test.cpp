/*
 * Checks that option files of several versions load with their values converted and brought into
 * range, and that damaged ones are refused whole. The files are put together byte by byte, written
 * to a scratch folder and read through the loader. The remaining tests cover the wait labels, the
 * replay keys, which write to the global options and option menu, and the layout of the replay and
 * free settings files.
 */
#include "sysdata/OptionData.h"

#include <gtest/gtest.h>

#include <map>

#include "sysdata/FreeSettings.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SystemData.h"
#include "support/RecordBytes.h"
#include "support/ScratchFolder.h"
#include "support/SystemDatBytes.h"

namespace {

constexpr const char* kPath = "user_data\\Option.dat";

// The version and the CR switch are globals that other tests in the program can change, so they
// are set before each test.
class OptionDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        bStripCR = 0;
    }
    // Writes the bytes as the option file and loads them into o. The result is the loader's own: 1
    // when the file was taken, 0 when it was refused.
    int Load(cOptionData& o, const std::string& bytes) {
        m_folder.WriteFile("user_data/Option.dat", bytes);
        return o.LoadFromFile(kPath);
    }
    testsupport::ScratchFolder m_folder;
};

TEST_F(OptionDataTest, OlderFilesMoveToTodaysScales) {
    struct Case {
        uint32_t version;
        std::map<std::string, int32_t> stored;
        int32_t joyScan, bgm, se, autoSave, order, wait;
    };
    // Up to version 950 any stored music volume other than 0 becomes 7, while 1010 keeps its 1.
    // Effect volumes 5 at 950 and 4 at 985 go up by one, but 10 stays 10 and the 2 at 931 stays 2.
    // The message wait comes out as 21 at 931 and 933; from 950 on the file's value counts, 0
    // where the case names none.
    const Case kCases[] = {
        {931, {{"m_nBgmVolume", 3}, {"m_nSeVolume", 2}}, 1, 7, 2, 0, 2, 21},
        {933, {{"m_nReplayAutoSave", 1}, {"m_nReplayOrder", 1}}, 1, 0, 0, 1, 1, 21},
        {950, {{"m_nBgmVolume", 1}, {"m_nSeVolume", 5}, {"m_nMessageWait", 4}}, 1, 7, 6, 0, 0, 4},
        {950, {{"m_nSeVolume", 10}}, 1, 0, 10, 0, 0, 0},
        {985, {{"m_bJoyScan", 0}, {"m_nSeVolume", 4}}, 0, 0, 5, 0, 0, 0},
        {1010, {{"m_nBgmVolume", 1}, {"m_nSeVolume", 5}, {"m_bJoyScan", 1}}, 1, 1, 5, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        // A new object for each case, so that no value of the case before can pass for a loaded
        // one.
        cOptionData o;
        ASSERT_EQ(Load(o, OptionDatBytes(c.version, c.stored, "ゆうしゃ")), 1);
        EXPECT_EQ(o.m_bJoyScan, c.joyScan);
        EXPECT_EQ(o.m_nBgmVolume, c.bgm);
        EXPECT_EQ(o.m_nSeVolume, c.se);
        EXPECT_EQ(o.m_nReplayAutoSave, c.autoSave);
        EXPECT_EQ(o.m_nReplayOrder, c.order);
        EXPECT_EQ(o.m_nMessageWait, c.wait);
        EXPECT_EQ(o.m_strFixedName, "ゆうしゃ");
    }
}

TEST_F(OptionDataTest, OutOfRangeValuesAreBroughtIntoRange) {
    cOptionData o;
    ASSERT_EQ(Load(o, OptionDatBytes(DATA_VERSION, {{"m_bJoyScan", 7}, {"m_nHbtNo", 99}, {"m_nBgmVolume", -3},
                                                    {"m_nSeVolume", 11}, {"m_nRankEntryMode", 4},
                                                    {"m_nReplayAutoSave", -1}, {"m_nReplayOrder", 3},
                                                    {"m_nMessageWait", -1}})),
              1);
    // Most values go to the nearer end of their range: 99 becomes 23, 11 becomes 10 and -3 becomes
    // 0. The message wait differs: -1 does not become 0 but switches the wait off, as 22 does
    // below.
    EXPECT_EQ(o.m_bJoyScan, 1);
    EXPECT_EQ(o.m_nHbtNo, 23);
    EXPECT_EQ(o.m_nBgmVolume, 0);
    EXPECT_EQ(o.m_nSeVolume, 10);
    EXPECT_EQ(o.m_nRankEntryMode, 3);
    EXPECT_EQ(o.m_nReplayAutoSave, 0);
    EXPECT_EQ(o.m_nReplayOrder, 2);
    EXPECT_EQ(o.m_nMessageWait, OPTION_WAIT_OFF);

    ASSERT_EQ(Load(o, OptionDatBytes(DATA_VERSION, {{"m_nMessageWait", 22}, {"m_nSeVolume", 7}})), 1);
    EXPECT_EQ(o.m_nMessageWait, OPTION_WAIT_OFF);
}

TEST_F(OptionDataTest, DamagedFileKeepsTheDefaults) {
    const std::string good = OptionDatBytes(DATA_VERSION, {{"m_nBgmVolume", 2}, {"m_nSeVolume", 3}});
    std::string tooManyFields = good;
    // Bytes 4 to 7, after the version, hold the number of numeric fields. The file has 8, so 9 is
    // more than the loader knows.
    tooManyFields.replace(4, 4, RecordBytes().I32(9).Bytes());
    std::string hugeName = good;
    // The name's length follows the version, the field count, 8 numbers and the string count: 4 +
    // 4 + 32 + 4 = byte 44. A length near 2 GB must be refused, not believed.
    hugeName.replace(4 + 4 + 8 * 4 + 4, 4, RecordBytes().I32(0x7FFFFFF0).Bytes());
    // The first case ends after 20 bytes, with three of the eight numbers whole; the last one
    // claims a version newer than the player's.
    const std::string kCases[] = {good.substr(0, 20), good.substr(0, good.size() - 1), tooManyFields, hugeName,
                                  RecordBytes().U32(DATA_VERSION + 1).Bytes() + good.substr(4)};
    for (const std::string& bytes : kCases) {
        cOptionData o;
        EXPECT_EQ(Load(o, bytes), 0);
        // The files hold volumes 2 and 3, so a loader that filled the object while still reading
        // could leave these behind.
        EXPECT_EQ(o.m_nBgmVolume, 7);
        EXPECT_EQ(o.m_nSeVolume, 7);
        EXPECT_EQ(o.m_strFixedName, "aaa");
        EXPECT_EQ(o.m_nMessageWait, 21);
    }
}

TEST_F(OptionDataTest, WaitLabels) {
    // A wait counts half seconds, so 3 reads 1.5 and 20 reads 10.0. A number past the off entry,
    // such as 30, still gives a label.
    EXPECT_STREQ(OptionWaitLabel(21), "OFF");
    EXPECT_STREQ(OptionWaitLabel(3), "1.5");
    EXPECT_STREQ(OptionWaitLabel(20), "10.0");
    EXPECT_STREQ(OptionWaitLabel(30), "OFF");
    EXPECT_STREQ(OptionWaitLabels[22], "");
}

TEST_F(OptionDataTest, ReplayKeysSetTheOptionAndShowItsItem) {
    // The keys change the globals, so both are copied here and put back at the end. The checks in
    // between are EXPECTs, which do not leave the test before that.
    cSystemData saved = g_SystemData;
    cOptionData savedOptions = g_OptionData;
    for (int i : {6, 7, 8}) g_SystemData.m_vOptionMenu[i].m_bEnable = 0;
    ApplyReplayOrderKey(1);
    EXPECT_EQ(g_OptionData.m_nReplayOrder, 1);
    EXPECT_EQ(g_SystemData.m_vOptionMenu[7].m_bEnable, 1);
    EXPECT_EQ(g_SystemData.m_vOptionMenu[6].m_bEnable, 0);
    ApplyReplayAutoSaveKey(2);
    ApplyReplayMessageWaitKey(-5);
    EXPECT_EQ(g_OptionData.m_nReplayAutoSave, 2);
    EXPECT_EQ(g_OptionData.m_nMessageWait, OPTION_WAIT_OFF);
    EXPECT_EQ(cCmd::CountEnabled(g_SystemData.m_vOptionMenu), 10);
    g_SystemData = saved;
    g_OptionData = savedOptions;
}

TEST_F(OptionDataTest, SettingsFilesKeepTheirPlaces) {
    cReplaySettings r;
    r.m_nReplayIndex = 4;
    r.m_strReplayFile = "user_data\\rcd7\\a.rcd7_1010";
    r.m_nReplaySort = 2;
    cFreeSettings f;
    f.m_nFileIndex = 9;
    f.m_strFile = "ステージ";
    m_folder.MakeFolder("user_data");
    ASSERT_EQ(r.SaveToFile("user_data\\Replay.dat"), 1);
    ASSERT_EQ(f.SaveToFile("user_data\\Free.dat"), 1);
    // The numbers first, then the string.
    EXPECT_EQ(m_folder.ReadFile("user_data/Replay.dat"),
              RecordBytes().U32(DATA_VERSION).I32(2).I32(4).I32(2).I32(1).Str(r.m_strReplayFile).Bytes());
    // Fresh objects, so that what is compared below can only have come from the files.
    cReplaySettings r2;
    cFreeSettings f2;
    ASSERT_EQ(r2.LoadFromFile("user_data\\Replay.dat"), 1);
    ASSERT_EQ(f2.LoadFromFile("user_data\\Free.dat"), 1);
    EXPECT_EQ(r2.m_strReplayFile, r.m_strReplayFile);
    EXPECT_EQ(r2.m_nReplaySort, 2);
    EXPECT_EQ(f2.m_nFileIndex, 9);
    EXPECT_EQ(f2.m_strFile, "ステージ");

    // The file holds the version, the count of numbers (2), the index 4, the sort order, the count
    // of strings (1) and the string. A sort order of 9 is out of range and falls back to 0 rather
    // than to the nearest valid value; r2 held 2 before, so the 0 comes from this load.
    m_folder.WriteFile("user_data/Replay.dat",
                       RecordBytes().U32(DATA_VERSION).I32(2).I32(4).I32(9).I32(1).Str("x").Bytes());
    ASSERT_EQ(r2.LoadFromFile("user_data\\Replay.dat"), 1);
    EXPECT_EQ(r2.m_nReplaySort, 0);
}

}  // namespace
