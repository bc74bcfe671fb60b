/*
 * Checks how cSystemData takes on a stored System.dat: its defaults, loading of current and older
 * layouts, the refusal of damaged bytes, and two small rules applied to loaded values. Most tests
 * build a SystemDatFile for a chosen version, change what matters, turn it into bytes and pass
 * them to the fixture's Load, which writes them to a scratch folder and runs the real loader on
 * them. The loader also depends on global state, so the fixture sets the version globals and gives
 * the shared database a BGM list of known length before each test. Expected values are chosen to
 * differ from the stored ones wherever a migration has to show.
 */
#include "sysdata/SystemData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/Database.h"
#include "support/RecordBytes.h"
#include "support/ScratchFolder.h"
#include "support/SystemDatBytes.h"
#include "sysdata/SystemDataDefaults.h"

namespace {

// Relative and with a backslash, as the loader is given it; Load writes the same file as
// data/System.dat, so the two spellings have to keep naming one file.
constexpr const char* kSystemPath = "data\\System.dat";

// The lists as an editor of version v wrote them: each list as long as it was then, entries named
// by their old position so that the moves of the migrations show.
SystemDatFile FileOfVersion(uint32_t v) {
    SystemDatFile f(v);
    f.gameTitle = "勇者の冒険";
    // Each term takes away the texts that came in at that version, so the bounds have to agree
    // with the loader's migrations. For version 941 only the last term applies and 38 texts are
    // written; for 168 all six apply and 28 are written.
    int texts = 39 - (v < 169 ? 3 : 0) - (v < 181 ? 2 : 0) - (v < 193 ? 2 : 0) - (v < 756 ? 1 : 0) -
                (v < 932 ? 2 : 0) - (v < 943 ? 1 : 0);
    for (int i = 0; i < texts; ++i) f.texts.push_back("t" + std::to_string(i));
    int sounds = v < 990 ? 17 : 18;
    for (int i = 0; i < sounds; ++i) f.systemSounds.push_back("se" + std::to_string(i) + ".wav");
    // Version 168 gives 25 - 2 = 23 groups, with the values 10 to 32. Version 167 loses one more
    // and ends at 31. Starting at 10 keeps the stored values apart from the 0 and 1 that
    // migrations insert.
    int carry = 25 - (v < 168 ? 1 : 0) - (v < 201 ? 1 : 0) - (v < 210 ? 1 : 0);
    for (int i = 0; i < carry; ++i) f.carryGroups.push_back(static_cast<uint8_t>(10 + i));
    f.carryResetOnMiss.assign(25, 1);
    f.statusItems.assign(5, SysDatStatusItem{1, 0, 6, 0, 50, 0, "S"});
    f.startLives = {3, 4, 5, 6};
    f.infiniteLives = {0, 0, 0, 0};
    f.rankConfigs.assign(4, SysDatRankConfig{1, {1, 0, 1, 0, 1}});
    // Files before version 942 have four screens with music, later ones six. The loop list below
    // takes its length from this one, so the two stay parallel.
    f.screenBgm = v < 942 ? std::vector<int32_t>{1, 2, 3, 4} : std::vector<int32_t>{1, 2, 3, 4, 5, 6};
    f.screenBgmLoop.assign(f.screenBgm.size(), 0);
    for (const char* label : {"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ", "オプション", "おわり"})
        f.titleMenu.push_back({1, label});
    // The later form uses a label for the automatic save that differs from the one the migration
    // inserts, so a test can tell a stored entry from an added one.
    f.saveMenu = v < 169 ? std::vector<SysDatMenuEntry>{{1, "セーブ"}, {1, "もどる"}, {1, "タイトルへ"}}
                         : std::vector<SysDatMenuEntry>{{1, "セーブ"}, {1, "自動"}, {1, "もどる"}, {1, "タイトルへ"}};
    // Version 168 falls under all three bounds and gets 10 - 4 = 6 options, o0 to o5; from version
    // 952 on there are ten.
    int options = 10 - (v < 932 ? 2 : 0) - (v < 934 ? 1 : 0) - (v < 952 ? 1 : 0);
    for (int i = 0; i < options; ++i) f.optionMenu.push_back({1, "o" + std::to_string(i)});
    f.rankRegLabels = {"r0", "r1", "r2", "r3"};
    f.replaySaveLabels = {"a0", "a1", "a2"};
    f.replayOrderLabels = {"b0", "b1", "b2"};
    // FreeStage is the one key with type 1: its value is the string in the last place, while the
    // other keys carry a number in the second.
    f.iniKeys = {{0, 1, "Direct3D", ""}, {0, 1, "WindowMode", ""}, {0, 16, "Bpp", ""},  {0, 1, "VSync", ""},
                 {0, 1, "D3D_FontCache", ""}, {0, 0, "DD_FontCache", ""}, {0, 1, "DD_VideoStretch", ""},
                 {0, 0, "ShowFps", ""}, {1, 0, "FreeStage", "data\\lvd7\\a.lvd7"}, {0, 1, "English", ""},
                 {0, 0, "Midi_DirectMusic", ""}};
    return f;
}

// Gives each test a known global state and a private folder. Only the BGM list is put back
// afterwards; the version globals and bStripCR are simply set again before the next test.
class SystemDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        nFileVersion = DATA_VERSION;
        bStripCR = 0;
        m_savedBgm = g_Database.m_vBgm;
        // With 20 entries the BGM numbers 0 to 19 exist. Screen music is checked against this list
        // on loading, so a shorter list would turn music numbers used by the tests into 0.
        g_Database.m_vBgm.resize(20);
    }
    void TearDown() override { g_Database.m_vBgm = m_savedBgm; }

    // Returns the loader's own result, 1 for a file taken and 0 for one refused. Each call
    // overwrites the file of the call before, so a test can load several versions in turn.
    int Load(cSystemData& sd, const std::string& bytes) {
        m_folder.WriteFile("data/System.dat", bytes);
        return sd.LoadFromFile(kSystemPath);
    }

    testsupport::ScratchFolder m_folder;
    CheckedVector<cDbBgm> m_savedBgm;
};

TEST_F(SystemDataTest, NewObjectHoldsTheDefaults) {
    cSystemData sd;
    // Stops the test here if the size is wrong, because the lines below index into the list.
    ASSERT_EQ(sd.m_vTexts.size(), 39u);
    const char* const pause[] = {"しゅうりょう", "つづける", "リトライ", "マップへ戻る", "次のリプレイへ",
                                 "前のリプレイへ", "リプレイの選択へ"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sd.m_vTexts[19 + i], pause[i]);
    // Three entries of the same default stay separate texts.
    EXPECT_EQ(sd.m_vTexts[11], "やっぱりやめる");
    EXPECT_EQ(sd.m_vTexts[13], "やっぱりやめる");
    EXPECT_EQ(sd.m_vTexts[18], "やっぱりやめる");
    EXPECT_EQ(sd.m_vSystemSounds, CheckedVector<std::string>(18));
    EXPECT_EQ(sd.m_vScreenBgm, CheckedVector<int32_t>(6, 0));
    EXPECT_EQ(sd.m_vScreenBgmLoop, CheckedVector<uint8_t>(6, 1));
    EXPECT_EQ(sd.m_vTitleMenu.size(), 7u);
    EXPECT_EQ(sd.m_vOptionMenu[8].m_strLabel, "リプレイのメッセージ自動進行秒数");
    // Equal to the length of the option list of today, so a new object has no option disabled.
    EXPECT_EQ(cCmd::CountEnabled(sd.m_vOptionMenu), 10);
    ASSERT_EQ(sd.m_vIniKeys.size(), 11u);
    EXPECT_EQ(sd.m_vIniKeys[0].m_strKey, "Direct3D");
    EXPECT_EQ(sd.m_vIniKeys[0].m_nValue, 2);
    EXPECT_EQ(sd.m_vIniKeys[8].m_nType, SYSINI_TYPE_TEXT);
    EXPECT_EQ(sd.m_vIniKeys[10].m_strKey, "Midi_DirectMusic");
    EXPECT_EQ(sd.m_vStartLives, (CheckedVector<int32_t>{5, 5, 5, 99}));
    EXPECT_EQ(sd.m_vCarryResetOnMiss[11], 1);
    EXPECT_EQ(sd.m_vStatusItems[4].m_strLabel, "人");
    EXPECT_EQ(sd.CountEnabledChoices(0), 5);
    EXPECT_EQ(sd.CountEnabledChoices(3), 0);
    EXPECT_EQ(sd.m_nFontIndex, 60);
    EXPECT_EQ(sd.m_nDDDepth, 2);
    EXPECT_STREQ(FontNames[60], "ＭＳ Ｐゴシック");
    // The comparison above would hold in whatever character set the compiler gives literals, since
    // both sides are encoded alike. This one fixes the actual bytes, so a build with another
    // execution character set fails here.
    EXPECT_STREQ(FontNames[60], "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e");  // CP932 bytes
    EXPECT_STREQ(FontNames[122], "");
    EXPECT_STREQ(FontNameFor(0), "System");
    EXPECT_STREQ(FontNameFor(121), "Sydnie");
    // Index 122 is the empty entry after the last name, and -1 lies before the table. Both fall
    // back to the name at the default index 60 instead of giving an empty name.
    EXPECT_STREQ(FontNameFor(122), "ＭＳ Ｐゴシック");
    EXPECT_STREQ(FontNameFor(-1), "ＭＳ Ｐゴシック");
}

TEST_F(SystemDataTest, CurrentFileLoadsAndSavesByteForByte) {
    SystemDatFile f = FileOfVersion(DATA_VERSION);
    // Gives the fields rising values from 100 on, so two fields read in the wrong order show up:
    // the first holds 100, the second 101, and the one checked as 200 lies a hundred places after
    // the first.
    f.SetDistinctFields(100);
    f.optionHelp = "ヘルプ";
    cSystemData sd;
    ASSERT_EQ(Load(sd, f.Bytes()), 1);
    EXPECT_EQ(sd.m_bExtraLife, 100);
    EXPECT_EQ(sd.m_nExtraLifeScore, 101);
    EXPECT_EQ(sd.m_byTransR, 138);
    EXPECT_EQ(sd.m_bFreeStageThenTitle, 200);
    EXPECT_EQ(sd.m_nDropped221, 0);  // not in files of today
    EXPECT_EQ(sd.m_strGameTitle, "勇者の冒険");
    EXPECT_EQ(sd.m_strOptionHelp, "ヘルプ");
    EXPECT_EQ(sd.m_vTexts[38], "t38");
    EXPECT_EQ(sd.m_vTitleMenu[6].m_strLabel, "おわり");
    EXPECT_EQ(sd.m_vIniKeys[8].m_strValue, "data\\lvd7\\a.lvd7");
    EXPECT_EQ(sd.CountEnabledChoices(1), 3);
    // Saving writes the very layout the editor wrote: field order and list encoding agree.
    FilePtr out = ScratchFile();
    ASSERT_EQ(sd.Save(out.get()), 1);
    // Save's output begins at the field count. The four bytes skipped in the expected data are the
    // version word, which Save does not write.
    EXPECT_EQ(FileBytes(out.get()), f.Bytes().substr(4));
}

TEST_F(SystemDataTest, ScreenMusicNamingNoBgmEntryBecomesSilence) {
    SystemDatFile f = FileOfVersion(DATA_VERSION);
    // The list has 20 entries, so 19 is the last valid number, while 20 and -1 are just outside on
    // either side and turn into 0. The other positions keep their values, which shows that entries
    // are replaced and not removed.
    f.screenBgm = {3, 19, 20, -1, 7, 0};
    cSystemData sd;
    ASSERT_EQ(Load(sd, f.Bytes()), 1);
    EXPECT_EQ(sd.m_vScreenBgm, (CheckedVector<int32_t>{3, 19, 0, 0, 7, 0}));
}

struct SwitchCase {
    uint32_t version;
    // The member pointers are of type int32_t, so fields of another type cannot be listed here and
    // need a test of their own.
    std::vector<std::pair<int32_t cSystemData::*, int32_t>> expected;
};

// Every stored field of the file holds 5: a 5 shows the field was read, anything else the value
// given to files older than the field.
TEST_F(SystemDataTest, OlderFilesGetTheBehaviourOfTheirVersion) {
    using S = cSystemData;
    // Several versions sit close together to pin both sides of a change. m_bResultClearsB, for
    // example, is 0 at 979, 1 at 980 and read from the file at 989; m_bPictureNoFit goes from 0 at
    // 816 to 1 at 820 and is read at 890. A field can also leave the format: m_nDropped221 is read
    // at 250 but is 0 at 600.
    const SwitchCase kCases[] = {
        {150, {{&S::m_bExtraLife, 1}, {&S::m_nExtraLifeScore, 5}, {&S::m_bPauseEnabled, 1}, {&S::m_nFontIndex, 60},
               {&S::m_nTextDecoration, 0}, {&S::m_nFontOption, 0}, {&S::m_bKeepMarkedFlows, 5},
               {&S::m_bTitleMenuPicture, 0}, {&S::m_bMapShowBest, 1}, {&S::m_bReplayOn, 1}, {&S::m_bMissPrompt, 0},
               {&S::m_nColorMode, 0}, {&S::m_bPaletteAnim, 1}, {&S::m_bNoScrollCarry, 1},
               {&S::m_bProtectAlways, 1}, {&S::m_bRideFollowYLimited, 0}, {&S::m_bPictureNoFit, 0},
               {&S::m_bWarpFeetOffset, 0}, {&S::m_nDDDepth, 2}, {&S::m_nSaveMode, 0},
               {&S::m_bReplayManualSave, 1}, {&S::m_bFileDialogLists, 1}, {&S::m_bResultClearsB, 0},
               {&S::m_bDbGraphicRow16, 1}, {&S::m_bFreeStageThenTitle, 0}, {&S::m_nMinDamageAdd, 0},
               {&S::m_nPaletteAnimStep, 16}, {&S::m_bRetryRestoreDirect, 1}, {&S::m_bPauseRetryStory, 0}}},
        {250, {{&S::m_bExtraLife, 5}, {&S::m_nFontIndex, 5}, {&S::m_bNoScrollCarry, 5}, {&S::m_nDropped221, 5},
               {&S::m_bScaleKeepsFeet, 1}, {&S::m_bPaletteAnim, 0}, {&S::m_bReplayManualSave, 5},
               {&S::m_bProtectAlways, 1}, {&S::m_bKeepDefeated, 0}}},
        {600, {{&S::m_bProtectAlways, 1}, {&S::m_bPaletteAnim, 5}, {&S::m_nPaletteAnimStep, 5},
               {&S::m_bRideFollowYLimited, 0}, {&S::m_nD3DDepth, 0}, {&S::m_nDDDepth, 2},
               {&S::m_bKeySeqAllowOverlap, 1}, {&S::m_nDropped221, 0}}},
        {620, {{&S::m_bProtectAlways, 0}}},
        {700, {{&S::m_bProtectAlways, 5}, {&S::m_bRideFollowYLimited, 1}, {&S::m_nDDDepth, 5},
               {&S::m_bWarpFlyOnly, 1}, {&S::m_bSwitch696, 5}, {&S::m_bPauseMapStory, 0},
               {&S::m_bLandWhileRising, 5}, {&S::m_bSwitch752, 1}}},
        {816, {{&S::m_bPictureNoFit, 0}}},
        {820, {{&S::m_bPictureNoFit, 1}, {&S::m_bWarpFeetOffset, 0}, {&S::m_bNudgeAllContacts, 5},
               {&S::m_bSwitch819, 5}, {&S::m_nSaveMode, 0}, {&S::m_bWarpStageBlocks, 1}, {&S::m_bSwitch896, 0}}},
        {890, {{&S::m_bSwitch896, 1}, {&S::m_bWarpFeetOffset, 1}, {&S::m_bPictureNoFit, 5},
               {&S::m_bFreeStageThenTitle, 5}, {&S::m_bImpactYLimit, 1}, {&S::m_bSoftCharaDraw, 5}}},
        {941, {{&S::m_bOptionHelp, 5}, {&S::m_bReplayManualSave, 5}, {&S::m_bFileDialogLists, 1},
               {&S::m_nTextDecoration, 0}, {&S::m_bResultClearsB, 0}, {&S::m_bDbGraphicRow16, 1},
               {&S::m_bSwitch896, 5}}},
        {979, {{&S::m_bResultClearsB, 0}}},
        {980, {{&S::m_bResultClearsB, 1}, {&S::m_bReplayManualSave, 5}, {&S::m_nTextDecoration, 5},
               {&S::m_bDbGraphicRow16, 1}, {&S::m_nMinDamageAdd, 0}}},
        {989, {{&S::m_bResultClearsB, 5}, {&S::m_bDbGraphicRow16, 5}, {&S::m_nMinDamageAdd, 5},
               {&S::m_nMinImpactAdd, 0}}},
    };
    for (const SwitchCase& c : kCases) {
        SCOPED_TRACE(c.version);
        SystemDatFile f = FileOfVersion(c.version);
        f.SetAllFields(5);
        cSystemData sd;
        ASSERT_EQ(Load(sd, f.Bytes()), 1);
        for (const auto& [member, value] : c.expected) EXPECT_EQ(sd.*member, value);
    }
}

TEST_F(SystemDataTest, TransparentColourOfOldFilesIsGreen) {
    cSystemData sd;
    // All stored fields hold 5, so 0, 177, 0 can only be the fixed colour given to files of this
    // age.
    ASSERT_EQ(Load(sd, FileOfVersion(186).SetAllFields(5).Bytes()), 1);
    EXPECT_EQ(sd.m_byTransR, 0);
    EXPECT_EQ(sd.m_byTransG, 177);
    EXPECT_EQ(sd.m_byTransB, 0);
}

// A project of version 168 keeps its own texts and labels; the texts added since move in at the
// numbers they have today.
TEST_F(SystemDataTest, OldListsGainLaterEntriesAtTheirNumbers) {
    cSystemData sd;
    ASSERT_EQ(Load(sd, FileOfVersion(168).Bytes()), 1);
    // Texts named t0 to t20 come from the file and the 18 others are put between them, 39 in all.
    // Code refers to texts by number, so what counts is the position: t8 has moved to 10 because
    // two texts now stand before it.
    const std::vector<std::string> texts = {
        "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "残りHP", "残りSP", "t8", "t9", "t10", "t11",
        "オートセーブＯＮ", "オートセーブＯＦＦ", "保存先が不明です！一度は「セーブ」して下さい！",
        "t12", "t13", "t14", "t15", "t16", "マップへ戻る", "次のリプレイへ", "前のリプレイへ", "リプレイの選択へ",
        "リトライ", "マップへ戻る", "t17", "t18", "t19", "t20", "Cキー：ソートの切り替え",
        "Vキー：エクスプローラーで開く", "Aキー：ファイル情報の更新", "更新日時順↓（推奨）", "更新日時順↑",
        "ファイル名順↓", "ファイル名順↑"};
    EXPECT_EQ(std::vector<std::string>(sd.m_vTexts.begin(), sd.m_vTexts.end()), texts);

    std::vector<std::string> save;
    for (const cCmd& c : sd.m_vSaveMenu) save.push_back(c.m_strLabel);
    // The file had three entries; the automatic save goes in at position 1 and pushes the last two
    // down.
    EXPECT_EQ(save, (std::vector<std::string>{"セーブ", "オートセーブ", "もどる", "タイトルへ"}));

    // Options o0-o5 of that time, with the replay items added disabled and the game pad enabled.
    std::vector<std::pair<int, std::string>> options;
    for (const cCmd& c : sd.m_vOptionMenu) options.push_back({c.m_bEnable, c.m_strLabel});
    EXPECT_EQ(options, (std::vector<std::pair<int, std::string>>{
                           {1, "o0"}, {1, "ゲームパッド"}, {1, "o1"}, {1, "o2"}, {1, "o3"}, {1, "o4"},
                           {0, "リプレイ自動保存"}, {0, "リプレイ再生順"}, {0, "リプレイのメッセージ自動進行秒数"},
                           {1, "o5"}}));

    // Carry groups 10-32 of that time with the groups added at 14 and 9.
    EXPECT_EQ(std::vector<int>(sd.m_vCarryGroups.begin(), sd.m_vCarryGroups.end()),
              (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 19, 20, 21, 22, 23, 0, 24, 25, 26, 27, 28,
                                29, 30, 31, 32}));
    // The test file object holds ones here and a new object has 1 at entry 11, so 25 zeros show a
    // value meant for old files, neither read nor left over from the defaults.
    EXPECT_EQ(sd.m_vCarryResetOnMiss, CheckedVector<uint8_t>(25, 0));
    EXPECT_EQ(sd.m_vInfiniteLives, (CheckedVector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(sd.m_vScreenBgmLoop, CheckedVector<uint8_t>(6, 1));
    EXPECT_EQ(sd.m_vStatusItems[0].m_bShowValue, 1);
    // Item 2 is given a low mark of 33 percent, while item 0 gets the threshold 0. The mark thus
    // depends on the item and is not one value for the whole list.
    EXPECT_EQ(sd.m_vStatusItems[2].m_nLowThreshold, 33);
    EXPECT_EQ(sd.m_vStatusItems[2].m_bLowPercent, 1);
    EXPECT_EQ(sd.m_vStatusItems[0].m_nLowThreshold, 0);
    EXPECT_EQ(sd.m_strOptionHelp, OPTION_HELP_TEXT);
    EXPECT_EQ(sd.m_vRankConfigs[0].m_vLists, (CheckedVector<uint8_t>{1, 1, 1, 0, 0}));
    // The 17 stored sounds become 18 by repeating entry 7 at position 8. All later ones move up by
    // one, so se16 ends at 17.
    EXPECT_EQ(sd.m_vSystemSounds[7], "se7.wav");
    EXPECT_EQ(sd.m_vSystemSounds[8], "se7.wav");
    EXPECT_EQ(sd.m_vSystemSounds[17], "se16.wav");

    // One version earlier the carry groups 10-31 also gain group 16.
    cSystemData older;
    ASSERT_EQ(Load(older, FileOfVersion(167).Bytes()), 1);
    // The expected order fits insertion from the oldest addition to the newest: 1 goes in at 16,
    // then 0 at 14, then 0 at 9. Each later insertion lies further forward and pushes the earlier
    // ones on, so the 1 ends at index 18 and the first 0 at 15. Another order of the steps would
    // give other places.
    EXPECT_EQ(std::vector<int>(older.m_vCarryGroups.begin(), older.m_vCarryGroups.end()),
              (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 19, 20, 21, 22, 23, 0, 24, 25, 1, 26, 27,
                                28, 29, 30, 31}));
}

TEST_F(SystemDataTest, OldKeyListsGainTheirKeysInTodaysOrder) {
    SystemDatFile f = FileOfVersion(150);
    // Five keys, with numbers that mostly differ from what a new object would suggest, so that
    // stored values and added ones can be told apart in the result.
    f.iniKeys = {{0, 0, "WindowMode", ""}, {0, 0, "Bpp", ""}, {0, 3, "VSync", ""}, {0, 1, "ShowFps", ""},
                 {1, 0, "FreeStage", ""}};
    cSystemData sd;
    ASSERT_EQ(Load(sd, f.Bytes()), 1);
    std::vector<std::pair<std::string, int>> keys;
    for (const SystemIniEntry& e : sd.m_vIniKeys) keys.push_back({e.m_strKey, e.m_nValue});
    // Stored keys keep their numbers except VSync, where 3 becomes 2. The six missing keys are put
    // in at their present places with values for old projects: Direct3D gets 1 here, while a new
    // object has 2.
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{
                        {"Direct3D", 1}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 2}, {"D3D_FontCache", 0},
                        {"DD_FontCache", 1}, {"DD_VideoStretch", 0}, {"ShowFps", 1}, {"FreeStage", 0},
                        {"English", 0}, {"Midi_DirectMusic", 1}}));
    EXPECT_EQ(sd.m_vIniKeys[8].m_nType, SYSINI_TYPE_TEXT);
}

TEST_F(SystemDataTest, ScreenMusicOfVersion941TakesTheStageFileListMusic) {
    SystemDatFile f = FileOfVersion(941);
    // Six entries replace the four that this version normally has, to show that the last two do
    // not survive. All numbers are below 20, so the rule for unknown BGM entries does not
    // interfere.
    f.screenBgm = {10, 11, 12, 13, 14, 15};
    f.screenBgmLoop = {1, 0, 1, 0, 1, 1};
    cSystemData sd;
    ASSERT_EQ(Load(sd, f.Bytes()), 1);
    // Positions 4 and 5 take over the music of position 3, so 14 and 15 give way to 13. The loop
    // flags follow the same way: the two stored ones become the 0 of position 3.
    EXPECT_EQ(sd.m_vScreenBgm, (CheckedVector<int32_t>{10, 11, 12, 13, 13, 13}));
    EXPECT_EQ(sd.m_vScreenBgmLoop, (CheckedVector<uint8_t>{1, 0, 1, 0, 0, 0}));
}

TEST_F(SystemDataTest, CountZeroEmptiesTextListsButKeepsNumberLists) {
    SystemDatFile f = FileOfVersion(DATA_VERSION);
    f.texts.clear();
    f.carryGroups.clear();
    // The explicit length is needed to get the NUL and the bytes after it into the file; a plain
    // literal would already end at "ab" here.
    f.rankRegLabels = {"手動", std::string("ab\0cd", 5)};
    cSystemData sd;
    ASSERT_EQ(Load(sd, f.Bytes()), 1);
    EXPECT_TRUE(sd.m_vTexts.empty());
    // A count of 0 leaves a number list as the constructor filled it, hence the comparison with a
    // new object, whereas the text list above loses its 39 default texts.
    EXPECT_EQ(sd.m_vCarryGroups, cSystemData().m_vCarryGroups);
    // A stored string ends at its first NUL.
    EXPECT_EQ(sd.m_vRankRegLabels[1], "ab");
}

TEST_F(SystemDataTest, DamagedFileIsRefusedAndTheObjectStaysAsItWas) {
    const std::string good = FileOfVersion(DATA_VERSION).Bytes();
    SystemDatFile f = FileOfVersion(DATA_VERSION);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut in the middle of the lists", good.substr(0, good.size() / 2)});
    // Nearly the whole file can be read before the fault shows, so this case catches a loader that
    // fills the object while still reading.
    cases.push_back({"cut one byte short", good.substr(0, good.size() - 1)});
    {
        std::string b = good;
        // The version word and the field count, the fields (three of them bytes), then the strings.
        size_t stringsStart = 8 + f.FieldCount() * 4 - 3 * 3;
        // Rebuilt only for its size: the number of strings, then the title and the option help, as
        // they stand in the file. Adding it to stringsStart gives the offset of the first list's
        // count.
        RecordBytes strings;
        strings.I32(2).Str(f.gameTitle).Str(f.optionHelp);
        size_t firstList = stringsStart + strings.Size();
        b.replace(firstList, 4, RecordBytes().I32(0x7FFFFFFF).Bytes());
        cases.push_back({"byte list count beyond the file", b});
        std::string c = good;
        c.replace(4, 4, RecordBytes().I32(f.FieldCount() + 1).Bytes());
        cases.push_back({"more fields than the version has", c});
        std::string d = good;
        // Skips the four bytes of the string count, so that the length word of the title is
        // overwritten and not the count itself.
        d.replace(stringsStart + 4, 4, RecordBytes().I32(0x10000000).Bytes());
        cases.push_back({"string longer than the file", d});
    }
    {
        SystemDatFile g = f;
        g.texts.assign(3, "x");
        std::string b = g.Bytes();
        // The count 3 followed by the first "x" is the byte pattern that marks the start of the
        // text list. Searching for it saves working out the length of all that comes before.
        std::string count = RecordBytes().I32(3).Bytes() + RecordBytes().Str("x").Bytes();
        size_t at = b.find(count);
        // Without a match the position would be npos, and the replace calls below would throw
        // instead of failing the test clearly.
        ASSERT_NE(at, std::string::npos);
        std::string huge = b;
        huge.replace(at, 4, RecordBytes().I32(0x40000000).Bytes());
        cases.push_back({"text count beyond the file", huge});
        std::string negative = b;
        negative.replace(at, 4, RecordBytes().I32(-1).Bytes());
        cases.push_back({"negative text count", negative});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cSystemData sd;
        EXPECT_EQ(Load(sd, c.bytes), 0);
        EXPECT_EQ(sd.m_strGameTitle, "");
        // The file has "t19" at this place, so the default text proves that nothing of the list
        // was taken over. The sizes 39 and 11 alone could not show it, as the undamaged file has
        // the same ones.
        EXPECT_EQ(sd.m_vTexts[19], "しゅうりょう");
        EXPECT_EQ(sd.m_vTexts.size(), 39u);
        EXPECT_EQ(sd.m_vIniKeys.size(), 11u);
        EXPECT_EQ(sd.m_nExtraLifeScore, 100);
    }
}

TEST_F(SystemDataTest, StatusLowByValueOrPercent) {
    struct Case {
        int32_t threshold, percent, value, maximum, low;
    };
    // The threshold itself counts as low: 33 of 100 is low at 33 percent, 34 is not. 1 of 3 is
    // about 33 percent and so low at 50. With a maximum of 0 a percentage is never low, while
    // comparison by value ignores the maximum: 10 of 999 is low at 10. A percent setting of 2 is
    // not low even for the value 0.
    const Case kCases[] = {
        {33, 1, 33, 100, 1}, {33, 1, 34, 100, 0}, {33, 1, 0, 0, 0},  {33, 1, 5, 0, 0},
        {10, 0, 10, 999, 1}, {10, 0, 11, 0, 0},   {33, 2, 0, 100, 0}, {50, 1, 1, 3, 1},
    };
    cSystemData sd;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.percent << " " << c.value << "/" << c.maximum);
        sd.m_vStatusItems[2].m_nLowThreshold = c.threshold;
        sd.m_vStatusItems[2].m_bLowPercent = c.percent;
        EXPECT_EQ(sd.IsStatusLow(2, c.value, c.maximum), c.low);
    }
}

TEST_F(SystemDataTest, ReplayOnKeySwitchesRecordingAndTheTitleEntry) {
    struct Case {
        int value;
        int32_t replayOn, manualSave, fileDialog, titleEntry;
    };
    // Start: recording off, file dialog lists on, title entry 4 disabled.
    const Case kCases[] = {{0, 0, 0, 1, 0}, {1, 1, 1, 0, 1}, {2, 1, 1, 0, 1}, {3, 0, 0, 1, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        cSystemData sd;
        // All four are set to the opposite of what 1 and 2 produce, so each change is visible and
        // does not depend on the defaults of a new object.
        sd.m_bReplayOn = 0;
        sd.m_bReplayManualSave = 0;
        sd.m_bFileDialogLists = 1;
        sd.m_vTitleMenu[4].m_bEnable = 0;
        ApplyReplayOnKey(sd, c.value);
        EXPECT_EQ(sd.m_bReplayOn, c.replayOn);
        EXPECT_EQ(sd.m_bReplayManualSave, c.manualSave);
        EXPECT_EQ(sd.m_bFileDialogLists, c.fileDialog);
        EXPECT_EQ(sd.m_vTitleMenu[4].m_bEnable, c.titleEntry);
    }
}

}  // namespace
