/*
 * Checks that database list elements survive a load from the current file layout and are brought
 * up to date from older ones. A test builds record bytes, wraps them with a version number in
 * ListFile and passes them to Load, which goes through a file on disk and LoadDbList. Current
 * files are then written back with Saved and compared byte for byte; old files are judged by their
 * fields, since saving gives the current layout. The globals nDataVersion and bStripCR are set
 * before each test, and the byte comparisons hold only while DATA_VERSION is 1010.
 */
#include <gtest/gtest.h>

#include "records/Database.h"
#include "support/DatabaseFiles.h"
#include "support/ScratchFolder.h"

namespace dbfiles {

namespace {

// gtest builds a fresh fixture for each test, so a test gets its own folder, but the two globals
// outlive it and have to be set again.
class DbElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        bStripCR = 1;
    }
    // Left at 1, the global would carry over into tests that run later in the same program.
    void TearDown() override { bStripCR = 0; }

    // Loads a list file written by the test into a list that holds its class's default elements.
    template <typename T>
    CheckedVector<T> Load(const std::string& bytes, size_t builtIn = 1) {
        // Written with slashes and loaded with backslashes: both spellings have to reach the same
        // file in the scratch folder. A test that calls Load several times replaces List.dat each
        // time.
        folder.WriteFile("data/database/List.dat", bytes);
        // Records go into the elements already present first and the rest are appended, so with
        // builtIn at 1 the first record lands in a default element and the second in a new one.
        CheckedVector<T> list(builtIn);
        EXPECT_EQ(LoadDbList(list, "data\\database\\List.dat"), 1);
        return list;
    }
    // The list written back: the current layout, byte for byte.
    template <typename T>
    std::string Saved(CheckedVector<T>& list) {
        FilePtr fp = ScratchFile();
        EXPECT_TRUE(WriteList(fp.get(), list));
        // WriteList puts out no version number, so it is added in front to match what ListFile
        // builds.
        return RecordBytes().U32(DATA_VERSION).Raw(FileBytes(fp.get())).Bytes();
    }

    testsupport::ScratchFolder folder;
};

TEST_F(DbElementTest, AnimeSetCurrentAndOld) {
    std::vector<RecordBytes> animes;
    for (const char* n : {"a", "b", "c", "d"}) animes.push_back(AnimeBody(1010, n, {{1, 2, 0}}));
    const std::string file = ListFile(1010, {AnimeSetBody(1010, 1, 2, 3, "セット\r\n", animes)});
    auto list = Load<cDbAnimeSet>(file);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_nCellOffsetC, 3);
    EXPECT_EQ(list[0].m_strName, "セット\n");
    ASSERT_EQ(list[0].m_vStateAnime.size(), 4u);
    EXPECT_EQ(list[0].m_vStateAnime[3].m_strName, "d");
    // Loading dropped the carriage return because bStripCR is 1, so it is put back before saving
    // and the output can be compared with the original bytes.
    list[0].m_strName = "セット\r\n";
    EXPECT_EQ(Saved(list), file);

    // Version 118: two animations become four, the new ones named for flying.
    auto old = Load<cDbAnimeSet>(ListFile(118, {AnimeSetBody(118, 5, 6, 0, "s",
                                                             {AnimeBody(118, "x", {{7, 1, 0}}), AnimeBody(118, "y", {})})}));
    // A reference into old, so old must live and keep its size until the last check on s.
    const cDbAnimeSet& s = old[0];
    EXPECT_EQ(s.m_nCellOffsetA, 5);
    EXPECT_EQ(s.m_nCellOffsetC, 0);
    ASSERT_EQ(s.m_vStateAnime.size(), 4u);
    EXPECT_EQ(s.m_vStateAnime[0].m_vFrame[0].m_nCell, 7);
    // A stored animation with an empty frame list stays empty, while the added one at place 3
    // comes with a single frame of time 1.
    EXPECT_EQ(s.m_vStateAnime[1].m_vFrame.size(), 0u);
    EXPECT_EQ(s.m_vStateAnime[2].m_strName, "飛行");
    EXPECT_EQ(s.m_vStateAnime[3].m_strName, "飛行移動");
    ASSERT_EQ(s.m_vStateAnime[3].m_vFrame.size(), 1u);
    EXPECT_EQ(s.m_vStateAnime[3].m_vFrame[0].m_nTime, 1);

    // Version 127 with six: the first four stay, places 2 and 3 renamed.
    std::vector<RecordBytes> six;
    // Names equal places, so a wrong cut or shift shows: "1" has to stay at place 1, "2" gives way
    // to the new name, and "4" and "5" disappear.
    for (const char* n : {"0", "1", "2", "3", "4", "5"}) six.push_back(AnimeBody(127, n, {}));
    auto cut = Load<cDbAnimeSet>(ListFile(127, {AnimeSetBody(127, 4, 8, 9, "s", six)}));
    ASSERT_EQ(cut[0].m_vStateAnime.size(), 4u);
    EXPECT_EQ(cut[0].m_nCellOffsetC, 9);
    EXPECT_EQ(cut[0].m_vStateAnime[1].m_strName, "1");
    EXPECT_EQ(cut[0].m_vStateAnime[2].m_strName, "飛行");
}

TEST_F(DbElementTest, AnimeCurrentAndOld) {
    // Frame numbers are cell, time and hold; after the frames come parameter A, the flag and
    // parameter B. The flag 0 differs from the 1 that version 54 ends with below, so a reader that
    // fell back to that value would be caught.
    const std::string file = ListFile(1010, {AnimeBody(1010, "歩き", {{5, 2, 0}, {6, 1, 1}}, -7, 0, 300),
                                             AnimeBody(1010, "", {})});
    auto list = Load<cDbAnime>(file);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_sAnimeParamA, -7);
    EXPECT_EQ(list[0].m_cAnimeFlag, 0);
    EXPECT_EQ(list[0].m_sAnimeParamB, 300);
    ASSERT_EQ(list[0].m_vFrame.size(), 2u);
    EXPECT_EQ(list[0].m_vFrame[1].m_nHold, 1);
    EXPECT_EQ(list[1].m_vFrame.size(), 0u);
    EXPECT_EQ(Saved(list), file);

    auto old = Load<cDbAnime>(ListFile(54, {AnimeBody(54, "x", {{3, 4, 0}})}));
    EXPECT_EQ(old[0].m_cAnimeFlag, 1);
    EXPECT_EQ(old[0].m_strName, "x");
    EXPECT_EQ(old[0].m_vFrame[0].m_nTime, 4);
}

TEST_F(DbElementTest, BmpCharaExcCurrentAndOld) {
    const std::string file = ListFile(1010, {BmpCharaExcBody(1010, 5, 1, 3, "n", "bmp\\a.bmp")});
    auto list = Load<cDbBmpCharaExc>(file);
    EXPECT_EQ(list[0].m_nOption, 5);
    EXPECT_EQ(list[0].m_nWide, 1);
    EXPECT_EQ(list[0].m_nWidthBlocks, 3);
    EXPECT_EQ(list[0].m_strFile, "bmp\\a.bmp");
    EXPECT_EQ(Saved(list), file);

    // Version 151 ends with a width of 2 blocks although 0 is passed here, while the current file
    // above keeps its 3.
    auto v151 = Load<cDbBmpCharaExc>(ListFile(151, {BmpCharaExcBody(151, 0, 0, 0, "n", "f")}));
    EXPECT_EQ(v151[0].m_nWidthBlocks, 2);
    auto v152 = Load<cDbBmpCharaExc>(ListFile(152, {BmpCharaExcBody(152, 5, 0, 0, "n", "f")}));
    EXPECT_EQ(v152[0].m_nOption, 0);  // read, then cleared
    EXPECT_EQ(v152[0].m_strFile, "f");
}

TEST_F(DbElementTest, SwordTypeCurrentAndOld) {
    // The third and fourth numbers are the mirror offsets 0 and 1, the reverse of what version 137
    // gives below. That tells a value read from the file from one filled in by the loader.
    const SwordFrame f{1, 2, 0, 1, 3, 4, 5, 6, 7, 8};
    const std::string file = ListFile(1010, {SwordTypeBody(1010, 9, "剣", "a", "b", {f, f})});
    auto list = Load<cDbSwordType>(file);
    EXPECT_EQ(list[0].m_nOption, 9);
    EXPECT_EQ(list[0].m_strFileB, "b");
    ASSERT_EQ(list[0].m_vFrame.size(), 2u);
    EXPECT_EQ(list[0].m_vFrame[1].m_nMirrorOffsetX, 0);
    EXPECT_EQ(list[0].m_vFrame[1].m_nMirrorOffsetY, 1);
    EXPECT_EQ(list[0].m_vFrame[1].m_nPosition, 3);
    EXPECT_EQ(list[0].m_vFrame[1].m_nTime, 8);
    EXPECT_EQ(Saved(list), file);

    // At version 137 the mirror offsets end as 1 and 0 in spite of the 0 and 1 in f; position 3
    // and time 8 still come through.
    auto old = Load<cDbSwordType>(ListFile(137, {SwordTypeBody(137, 0, "n", "a", "b", {f})}));
    const cDbSwordFrame& o = old[0].m_vFrame[0];
    EXPECT_EQ(o.m_nMirrorOffsetX, 1);
    EXPECT_EQ(o.m_nMirrorOffsetY, 0);
    EXPECT_EQ(o.m_nPosition, 3);
    EXPECT_EQ(o.m_nTime, 8);
    // A sword without frames loads as an empty list; no frame is made up for it.
    auto v150 = Load<cDbSwordType>(ListFile(150, {SwordTypeBody(150, 0, "n", "a", "b", {})}));
    EXPECT_EQ(v150[0].m_strFile, "a");
    EXPECT_EQ(v150[0].m_vFrame.size(), 0u);
}

TEST_F(DbElementTest, EffectCurrentAndOld) {
    // Frames are pairs whose second number ends in m_nSecond, so the frame at place 1 gives 2 from
    // {4, 2}.
    const std::string file = ListFile(1010, {EffectBody(1010, 3, 48, 16, 1, "爆発", "e.bmp", {{3, 1}, {4, 2}})});
    auto list = Load<cDbEffect>(file);
    EXPECT_EQ(list[0].m_nOption, 3);
    EXPECT_EQ(list[0].m_nCellWidth, 48);
    EXPECT_EQ(list[0].m_nScaleWithOwner, 1);
    ASSERT_EQ(list[0].m_vFrame.size(), 2u);
    EXPECT_EQ(list[0].m_vFrame[1].m_nSecond, 2);
    EXPECT_EQ(Saved(list), file);

    auto old = Load<cDbEffect>(ListFile(150, {EffectBody(150, 0, 16, 16, 0, "n", "f", {{1, 1}})}));
    EXPECT_EQ(old[0].m_nCellWidth, 16);
    EXPECT_EQ(old[0].m_nOption, 0);
}

// Files up to version 510 get the defaults of the parameters added later; newer ones keep theirs.
TEST_F(DbElementTest, EffectParameterDefaultsOfOldFiles) {
    // Parameters 1 to 4 are stored as 77, so 77 means the file's value was kept and another number
    // means a default replaced it: kind 4, parameter 4 gives 2 at version 510 and 77 at 511. Kind
    // 6 shows that the classes have their own defaults: 77 is left alone for cDbCharaEffect and
    // becomes 8 for cDbScrEffect.
    struct Case { bool screen; int kind; uint32_t version; int param; int32_t expected; };
    const Case cases[] = {
        {false, 4, 510, 4, 2},  {false, 5, 510, 4, 2}, {false, 10, 510, 3, 2}, {false, 4, 511, 4, 77},
        {false, 6, 510, 4, 77}, {true, 6, 510, 4, 8},  {true, 7, 510, 4, 10},  {true, 10, 510, 3, 8},
        {true, 6, 1010, 4, 77}, {true, 4, 510, 4, 77},
    };
    for (const Case& c : cases) {
        const std::string file = ListFile(c.version, {EffectParamsBody(c.kind, {10, 77, 77, 77, 77}, "e")});
        // Both classes read the same layout, so one file serves either. The value is copied out
        // here because the loaded list is a temporary that is gone after this statement.
        int32_t got = c.screen ? Load<cDbScrEffect>(file)[0].m_nParam[c.param]
                               : Load<cDbCharaEffect>(file)[0].m_nParam[c.param];
        EXPECT_EQ(got, c.expected) << c.screen << " kind " << c.kind << " v" << c.version;
    }
    const std::string current = ListFile(1010, {EffectParamsBody(12, {1, 2, 3, -4, 5}, "レンズ")});
    auto list = Load<cDbCharaEffect>(current);
    EXPECT_EQ(list[0].m_nKind, 12);
    EXPECT_EQ(list[0].m_nParam[3], -4);
    EXPECT_EQ(Saved(list), current);
}

TEST_F(DbElementTest, PictureSoundAndMusic) {
    for (uint32_t version : {1010u, 153u, 152u, 150u}) {
        const std::string file = ListFile(version, {NamedFileBody(version, 6, "n", "a.wav")});
        // The option counts from version 153 on; in 152 and 150 it ends as 0 although 6 is passed
        // to the body.
        int32_t kept = version >= 153 ? 6 : 0;
        auto pictures = Load<cDbPicture>(file);
        auto sounds = Load<cDbSound>(file);
        EXPECT_EQ(pictures[0].m_nOption, kept) << version;
        EXPECT_EQ(sounds[0].m_nOption, kept) << version;
        EXPECT_EQ(sounds[0].m_strFile, "a.wav");
        // Saved writes the current layout only, so the older versions cannot be compared with
        // their input.
        if (version == 1010) {
            EXPECT_EQ(Saved(sounds), file);
        }
    }
    const std::string file = ListFile(1010, {BgmBody(1010, 1, 70, "曲", "bgm.ogg")});
    auto bgm = Load<cDbBgm>(file);
    EXPECT_EQ(bgm[0].m_nVolume, 70);
    EXPECT_EQ(Saved(bgm), file);
    // Before 814 the volume is not stored: built-in and appended entries keep 100.
    auto old = Load<cDbBgm>(ListFile(813, {BgmBody(813, 1, 0, "a", "a"), BgmBody(813, 1, 0, "b", "b")}));
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].m_nVolume, 100);
    EXPECT_EQ(old[1].m_nVolume, 100);
    EXPECT_EQ(old[1].m_nOption, 1);
}

}  // namespace

}  // namespace dbfiles
