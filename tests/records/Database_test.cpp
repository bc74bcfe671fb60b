/*
 * Tests loading the global database from its ten list files and falling back on built-in entries.
 * Each test starts from SetDefaults, writes files into a scratch folder, calls LoadDatabase and
 * inspects g_Database and the captured log. The files are read in a fixed order and the load ends
 * at the first failure: lists read before it stay loaded, the failing list and those after it keep
 * their entries. The last test calls LoadDbList directly to try many damaged forms of one nested
 * list.
 */
#include "records/Database.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "support/DatabaseFiles.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace dbfiles {

namespace {

const char* const kFiles[] = {"AnimeSet", "Anime", "Bmp_CharaExc", "SwordType", "Effect",
                              "CharaEffect", "ScrEffect", "Picture", "Sound", "Bgm"};

class DatabaseTest : public ::testing::Test {
protected:
    // g_Database outlives a test, so it is reset here and again in TearDown. Carriage returns are
    // stripped during these tests.
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        bStripCR = 1;
        g_Database.SetDefaults();
    }
    void TearDown() override {
        bStripCR = 0;
        g_Database.SetDefaults();
    }

    void Write(const std::string& name, const std::string& bytes) {
        folder.WriteFile("data/database/" + name + ".dat", bytes);
    }
    // Every file with three entries of the current version.
    void WriteAll() {
        // Three entries differ from the one or two built in, so a list's size tells whether its
        // file was read.
        auto three = [](RecordBytes b) { return std::vector<RecordBytes>{b, b, b}; };
        Write("AnimeSet", ListFile(1010, three(AnimeSetBody(1010, 4, 8, 0, "s", {}))));
        Write("Anime", ListFile(1010, three(AnimeBody(1010, "a", {{1, 1, 0}}))));
        Write("Bmp_CharaExc", ListFile(1010, three(BmpCharaExcBody(1010, 0, 0, 2, "b", "b.bmp"))));
        Write("SwordType", ListFile(1010, three(SwordTypeBody(1010, 0, "s", "a", "b", {}))));
        Write("Effect", ListFile(1010, three(EffectBody(1010, 0, 32, 32, 0, "e", "e.bmp", {{0, 1}}))));
        Write("CharaEffect", ListFile(1010, three(EffectParamsBody(4, {1, 2, 3, 4, 5}, "c"))));
        Write("ScrEffect", ListFile(1010, three(EffectParamsBody(6, {1, 2, 3, 4, 5}, "s"))));
        Write("Picture", ListFile(1010, three(NamedFileBody(1010, 0, "p", "p.png"))));
        Write("Sound", ListFile(1010, three(NamedFileBody(1010, 0, "se", "se.wav"))));
        Write("Bgm", ListFile(1010, three(BgmBody(1010, 0, 80, "m", "m.ogg"))));
    }

    testsupport::ScratchFolder folder;
    LogCapture log;
};

TEST_F(DatabaseTest, BuiltInEntries) {
    const cDatabase& db = g_Database;
    EXPECT_EQ(db.m_vAnimeSet.size(), 1u);
    EXPECT_EQ(db.m_vAnimeSet[0].m_nCellOffsetB, 8);
    EXPECT_EQ(db.m_vAnimeSet[0].m_vStateAnime[1].m_strName, "立ち移動");
    ASSERT_EQ(db.m_vAnime.size(), 2u);
    EXPECT_EQ(db.m_vAnime[0].m_strName, "なし");
    EXPECT_EQ(db.m_vAnime[1].m_strName, "アクションA");
    // The same name as raw bytes, which proves the encoding in memory; the comparison above would
    // hold in any encoding shared by both sides.
    EXPECT_EQ(db.m_vAnime[1].m_strName, "\x83\x41\x83\x4e\x83\x56\x83\x87\x83\x93\x41");  // Shift-JIS bytes
    EXPECT_EQ(db.m_vSwordType.size(), 1u);
    EXPECT_EQ(db.m_vSwordType[0].m_vFrame[0].m_nTime, 1);
    EXPECT_EQ(db.m_vCharaEffect[1].m_nKind, 1);
    EXPECT_EQ(db.m_vBgm[1].m_nVolume, 100);
    EXPECT_EQ(db.m_vCharaEffectRev.size(), 0u);
}

TEST_F(DatabaseTest, LoadsAllTenFilesAndClearsTheNoneEffects) {
    WriteAll();
    ASSERT_EQ(LoadDatabase(), 1);
    const cDatabase& db = g_Database;
    EXPECT_EQ(db.m_vAnimeSet.size(), 3u);
    // The file gives this set no animes, and a nested count of zero does empty the list, unlike a
    // zero count at the top of a file.
    EXPECT_EQ(db.m_vAnimeSet[0].m_vStateAnime.size(), 0u);
    EXPECT_EQ(db.m_vAnime[2].m_strName, "a");
    EXPECT_EQ(db.m_vBgm[2].m_nVolume, 80);
    // The file gives kind 4 to all three entries, but entry 0 stands for no effect and is cleared
    // after loading. Entry 1 shows that the others keep theirs.
    EXPECT_EQ(db.m_vCharaEffect[0].m_nKind, 0);
    EXPECT_EQ(db.m_vCharaEffect[1].m_nKind, 4);
    EXPECT_EQ(db.m_vScrEffect[0].m_nKind, 0);
    EXPECT_EQ(db.m_vScrEffect[1].m_nKind, 6);
    EXPECT_EQ(log.Contents(), "");
}

TEST_F(DatabaseTest, FirstMissingFileEndsTheLoadWithItsPath) {
    // The scratch folder is empty, so the log names the first file in load order, and it has no
    // line for the other nine.
    EXPECT_EQ(LoadDatabase(), 0);
    EXPECT_EQ(log.Contents(), "data\\database\\AnimeSet.dat の読み込みに失敗しました！\r\n");
}

TEST_F(DatabaseTest, NewerFileStopsTheLoadAfterTheFilesBeforeIt) {
    WriteAll();
    // The version alone is enough to refuse the file, before its empty list matters.
    Write("Effect", ListFile(1011, {}));
    EXPECT_EQ(LoadDatabase(), 0);
    EXPECT_EQ(log.Contents(), "data\\database\\Effect.dat の読み込みに失敗しました！\r\n"
                              "実行ファイル(.exe)より上位のバージョンのファイルは使用できません。\r\n");
    // Nothing is rolled back: the sword types came before the failure and stay at three, while the
    // character effects come after it and keep their two built-in entries.
    EXPECT_EQ(g_Database.m_vSwordType.size(), 3u);
    EXPECT_EQ(g_Database.m_vCharaEffect.size(), 2u);
}

TEST_F(DatabaseTest, CountsOfZeroOrLessKeepTheBuiltInEntries) {
    WriteAll();
    Write("Sound", ListFileWithCount(1010, 0, {}));
    Write("Picture", ListFileWithCount(1010, -4, {}));
    // A positive count sets the size of the list, so a single entry also removes the second
    // built-in one.
    Write("Anime", ListFile(1010, {AnimeBody(1010, "only", {})}));
    ASSERT_EQ(LoadDatabase(), 1);
    EXPECT_EQ(g_Database.m_vSound.size(), 2u);
    EXPECT_EQ(g_Database.m_vPicture.size(), 2u);
    ASSERT_EQ(g_Database.m_vAnime.size(), 1u);  // the built-in "アクションA" is gone
    EXPECT_EQ(g_Database.m_vAnime[0].m_strName, "only");
    // Bgm is read after the files without entries, so such a count does not end the load.
    EXPECT_EQ(g_Database.m_vBgm.size(), 3u);
}

TEST_F(DatabaseTest, OldSwordTypeListsAreCutTo128) {
    struct Case { uint32_t version; int entries; size_t expected; };
    // 200 entries are cut to 128 at version 827 but stay whole at 828, and a list of 100 is not
    // filled up.
    const Case cases[] = {{827, 200, 128}, {828, 200, 200}, {827, 100, 100}};
    for (const Case& c : cases) {
        WriteAll();
        // The bodies are built for the same version as the file header, since the layout depends
        // on it.
        Write("SwordType", ListFile(c.version, std::vector<RecordBytes>(c.entries, SwordTypeBody(c.version, 0, "s", "", "", {}))));
        ASSERT_EQ(LoadDatabase(), 1);
        EXPECT_EQ(g_Database.m_vSwordType.size(), c.expected) << c.version << " " << c.entries;
        g_Database.SetDefaults();
    }
}

TEST_F(DatabaseTest, DamagedFileIsReportedAndLeavesItsList) {
    WriteAll();
    // One entry against two built-in ones, so a partly stored list would show in the size.
    const std::string sound = ListFile(1010, {NamedFileBody(1010, 0, "se", "se.wav")});
    Write("Sound", sound.substr(0, sound.size() - 1));
    EXPECT_EQ(LoadDatabase(), 0);
    EXPECT_EQ(log.Contents(), "data\\database\\Sound.dat の読み込みに失敗しました！\r\n");
    EXPECT_EQ(g_Database.m_vSound.size(), 2u);
    EXPECT_EQ(g_Database.m_vSound[0].m_strFile, "");
}

// Every cut of a nested list file, and counts and lengths far beyond the file: refused, the list
// unchanged, nothing allocated for what the file does not hold.
TEST_F(DatabaseTest, DamagedListsAreRefusedUnchanged) {
    std::vector<RecordBytes> animes = {AnimeBody(1010, "a", {{1, 2, 0}, {3, 4, 1}}), AnimeBody(1010, "b", {})};
    const std::string full = ListFile(1010, {AnimeSetBody(1010, 1, 2, 3, "set", animes)});
    std::vector<std::string> damaged;
    // Cuts fall in the header, in the set's own body and inside the nested animes, so each level
    // has to report its failure upwards.
    for (size_t cut = 0; cut < full.size(); ++cut) damaged.push_back(full.substr(0, cut));
    // Counts with too few bodies behind them: a huge one with none, then three with only one.
    damaged.push_back(ListFileWithCount(1010, 0x7FFFFFFF, {}));
    damaged.push_back(ListFileWithCount(1010, 3, {AnimeSetBody(1010, 1, 2, 3, "s", {})}));
    // The next four are spelled out by hand to damage one number each: a negative string length, a
    // length far beyond the two bytes given, a huge count for the nested list, and 4000 blocks in
    // one entry.
    damaged.push_back(RecordBytes().U32(1010).I32(1).I32(2).I32(1).I32(2).I32(1).I32(-7).Bytes());
    damaged.push_back(RecordBytes().U32(1010).I32(1).I32(2).I32(1).I32(2).I32(1).I32(0x7FFFFFF0).Raw("ab").Bytes());
    damaged.push_back(RecordBytes().U32(1010).I32(1).I32(2).I32(1).I32(2).I32(1).Str("s").I32(0x40000000).Bytes());
    damaged.push_back(RecordBytes().U32(1010).I32(1).I32(4000).Bytes());
    for (const std::string& bytes : damaged) {
        folder.WriteFile("data/database/AnimeSet.dat", bytes);
        CheckedVector<cDbAnimeSet> list(1);
        list[0].m_strName = "built-in";
        // Calling the list loader itself keeps the other nine files out of the test.
        EXPECT_EQ(LoadDbList(list, "data\\database\\AnimeSet.dat"), 0) << bytes.size();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].m_strName, "built-in");
        // The default set has four animes, so this shows that the nested list is untouched as
        // well.
        EXPECT_EQ(list[0].m_vStateAnime.size(), 4u);
    }
}

}  // namespace

}  // namespace dbfiles
