/*
 * Checks the tables of paths and folders, and what happens to the data folder when the player
 * starts. The start tests work in a scratch folder, with a responder answering in place of the
 * message box and counting the questions. They follow one path: data present is used, data missing
 * leads to a question, and a yes copies default through data_copying to data. A refused, failed or
 * interrupted copy must not leave a data folder behind.
 */
#include "sysdata/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(Paths, TableHoldsTheNamesTheEditorShares) {
    EXPECT_STREQ(PathTable[PATH_DATA], "data\\");
    EXPECT_STREQ(PathTable[PATH_DEFAULT], "default\\");
    EXPECT_STREQ(PathTable[PATH_COMMON_PALETTE], "data\\CommonPalette.cpal7");
    EXPECT_STREQ(PathTable[PATH_WORLD_MAP], "data\\WorldMap.dat");
    // The database paths lie in pairs, the data one first and the default one after it, so
    // database 9 is at offsets 18 and 19.
    EXPECT_STREQ(PathTable[PATH_DATABASE_FIRST + 2 * 9], "data\\database\\Bgm.dat");
    EXPECT_STREQ(PathTable[PATH_DATABASE_FIRST + 2 * 9 + 1], "default\\database\\Bgm.dat");
    EXPECT_STREQ(PathTable[PATH_SYSTEM_DAT], "data\\System.dat");
    EXPECT_STREQ(PathTable[PATH_STORY_FOLDER + 2], "user_data\\free\\");
    EXPECT_STREQ(PathTable[PATH_FREE_DAT], "user_data\\Free.dat");
    EXPECT_STREQ(PathTable[PATH_REPLAY_DAT], "user_data\\Replay.dat");
    EXPECT_STREQ(PathTable[PATH_OPTION_DAT], "user_data\\Option.dat");
    EXPECT_STREQ(PathTable[PATH_WINDOW_DAT], "user_data\\Window.dat");
    EXPECT_STREQ(ExtensionTable[EXT_STAGE], "lvd7");
    EXPECT_STREQ(ExtensionTable[EXT_RANKING], "rkg");
    // Every folder's parent is made before it.
    for (int i = 0; i < DATA_FOLDER_COUNT; ++i) {
        // The parent is what stands before the last backslash, and it must be an entry with a
        // smaller index, since the folders are made in table order. A name without a backslash has
        // no parent in the table and is passed over.
        std::string name = DataFolders[i];
        size_t cut = name.rfind('\\');
        if (cut == std::string::npos) continue;
        bool parentEarlier = false;
        for (int j = 0; j < i; ++j) parentEarlier |= name.substr(0, cut) == DataFolders[j];
        EXPECT_TRUE(parentEarlier) << name;
    }
    // The null after the last name lets a loop run over the table without the count, as a test
    // below does.
    EXPECT_EQ(DataFolders[DATA_FOLDER_COUNT], nullptr);
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ForgetFolderListings();
        // The answer is read when the question comes, not here, so a test can still change
        // m_nAnswer after SetUp.
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string& caption, unsigned) {
            ++m_nQuestions;
            m_strCaption = caption;
            m_strText = text;
            return m_nAnswer;
        });
    }
    // The responder points at this fixture and must be gone before the fixture is. The copy
    // failure outlives the test too, and would break the copies of those that follow.
    void TearDown() override {
        platform::SetMessageBoxResponder({});
        SetDataCopyFailureForTest(-1);
    }
    // Looks for the name exactly as spelled, so "data" is not found where only "DATA" was made.
    bool Exists(const std::string& rel) const { return fs::exists(fs::path(m_folder.Path()) / rel); }
    // The work folder is left empty on purpose: a copy that only follows files would lose it.
    void MakeDefault() const {
        m_folder.WriteFile("default/System.dat", "system");
        m_folder.WriteFile("default/database/Bgm.dat", "bgm");
        m_folder.WriteFile("default/lvd7/a.lvd7_1010", "stage");
        m_folder.MakeFolder("default/work");
    }

    testsupport::ScratchFolder m_folder;
    int m_nAnswer = IDYES;
    int m_nQuestions = 0;
    std::string m_strCaption, m_strText;
};

TEST_F(DataFolderTest, PresentDataIsUsedWithoutAQuestion) {
    MakeDefault();
    m_folder.MakeFolder("DATA");  // made on Windows, where letter case does not count
    EXPECT_EQ(CheckDataFolder(nullptr), 1);
    EXPECT_EQ(m_nQuestions, 0);
    // A second folder in small letters would split the player's data between the two.
    EXPECT_FALSE(Exists("data"));
}

TEST_F(DataFolderTest, NeitherFolderFailsWithoutAQuestion) {
    // With no default folder there is nothing to copy, so asking would be pointless.
    EXPECT_EQ(CheckDataFolder(nullptr), 0);
    EXPECT_EQ(m_nQuestions, 0);
    EXPECT_FALSE(Exists("data"));
}

TEST_F(DataFolderTest, DecliningCreatesNothing) {
    MakeDefault();
    m_nAnswer = IDNO;
    EXPECT_EQ(CheckDataFolder(nullptr), 0);
    EXPECT_EQ(m_nQuestions, 1);
    EXPECT_EQ(m_strCaption, "デフォルトデータ作成の確認");
    EXPECT_EQ(m_strText, "データが存在しません！デフォルトデータを作成しますか？\n");
    EXPECT_FALSE(Exists("data"));
    // The working folder of the copy must not appear either before the user has agreed.
    EXPECT_FALSE(Exists("data_copying"));
}

TEST_F(DataFolderTest, YesCopiesTheWholeFactoryData) {
    MakeDefault();
    EXPECT_EQ(CheckDataFolder(nullptr), 1);
    EXPECT_EQ(m_folder.ReadFile("data/System.dat"), "system");
    EXPECT_EQ(m_folder.ReadFile("data/database/Bgm.dat"), "bgm");
    EXPECT_EQ(m_folder.ReadFile("data/lvd7/a.lvd7_1010"), "stage");
    EXPECT_TRUE(fs::is_directory(fs::path(m_folder.Path()) / "data/work"));
    EXPECT_FALSE(Exists("data_copying"));
    // The factory data is copied, not moved, so it is still there for another time.
    EXPECT_EQ(m_folder.ReadFile("default/System.dat"), "system");

    // Making the folders after the copy adds those still missing and leaves the copied files as
    // they are.
    CreateDataFolders();
    for (int i = 0; DataFolders[i]; ++i) {
        std::string rel = DataFolders[i];
        // std::filesystem takes a backslash for a separator only on Windows.
        std::replace(rel.begin(), rel.end(), '\\', '/');
        EXPECT_TRUE(fs::is_directory(fs::path(m_folder.Path()) / rel)) << rel;
    }
    EXPECT_EQ(m_folder.ReadFile("data/System.dat"), "system");
}

TEST_F(DataFolderTest, CopyCutShortLeavesNoDataFolder) {
    MakeDefault();
    SetDataCopyFailureForTest(2);
    EXPECT_EQ(CheckDataFolder(nullptr), 0);
    // A half-filled data folder would count as present at the next start and be used without a
    // question.
    EXPECT_FALSE(Exists("data"));
    EXPECT_FALSE(Exists("data_copying"));
    EXPECT_EQ(m_folder.ReadFile("default/System.dat"), "system");
}

TEST_F(DataFolderTest, CopyLeftOverByACrashIsRemovedAtTheNextStart) {
    MakeDefault();
    // The leftover says "sys" where the factory file says "system", so the check below shows that
    // the copy began anew instead of finishing the old one.
    m_folder.WriteFile("data_copying/System.dat", "sys");  // the player died during the copy
    EXPECT_EQ(CheckDataFolder(nullptr), 1);
    EXPECT_FALSE(Exists("data_copying"));
    EXPECT_EQ(m_folder.ReadFile("data/System.dat"), "system");

    // Also when data\ is already there.
    m_folder.WriteFile("data_copying/x", "x");
    EXPECT_EQ(CheckDataFolder(nullptr), 1);
    EXPECT_FALSE(Exists("data_copying"));
}

TEST_F(DataFolderTest, FolderWithATwinInOtherLettersIsNotMadeAgain) {
    // Both a top folder and a nested one exist in other letters. The missing folders must be made
    // inside these, as Data/database and BMP/chara_sp, and not beside them.
    m_folder.MakeFolder("Data");
    m_folder.MakeFolder("BMP/Back");
    CreateDataFolders();
    EXPECT_FALSE(fs::exists(fs::path(m_folder.Path()) / "data"));
    EXPECT_FALSE(fs::exists(fs::path(m_folder.Path()) / "bmp"));
    EXPECT_TRUE(fs::is_directory(fs::path(m_folder.Path()) / "Data/database"));
    EXPECT_TRUE(fs::is_directory(fs::path(m_folder.Path()) / "BMP/chara_sp"));
    EXPECT_FALSE(fs::exists(fs::path(m_folder.Path()) / "BMP/back"));
    EXPECT_TRUE(fs::is_directory(fs::path(m_folder.Path()) / "user_data/rcd7"));
}

}  // namespace
