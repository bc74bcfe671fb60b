#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/Files.h"
#include "records/Database.h"
#include "res/SampleProject.h"
#include "res/SampleSounds.h"
#include "support/ScratchFolder.h"
#include "sysdata/SystemData.h"

namespace {

class SampleGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        m_savedBgm = g_Database.m_vBgm;
    }
    void TearDown() override { g_Database.m_vBgm = m_savedBgm; }

    CheckedVector<cDbBgm> m_savedBgm;
};

TEST_F(SampleGameTest, SystemDataAndDatabaseNameTheSoundsAndMusicWritten) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    for (const std::string base : {"data\\", "default\\"}) {
        SCOPED_TRACE(base);
        CheckedVector<cDbSound> sounds(1);
        ASSERT_EQ(LoadDbList(sounds, base + "database\\Sound.dat"), 1);
        ASSERT_EQ(sounds.size(), static_cast<size_t>(res::SAMPLE_SOUND_KINDS));
        EXPECT_EQ(sounds[0].m_strFile, "");
        for (size_t k = 1; k < sounds.size(); ++k) {
            EXPECT_FALSE(sounds[k].m_strName.empty()) << k;
            EXPECT_TRUE(platform::ProjectPathExists(sounds[k].m_strFile)) << sounds[k].m_strFile;
        }
        ASSERT_EQ(LoadDbList(g_Database.m_vBgm, base + "database\\Bgm.dat"), 1);
        ASSERT_EQ(g_Database.m_vBgm.size(), static_cast<size_t>(res::SAMPLE_BGM_KINDS));
        for (size_t k = 1; k < g_Database.m_vBgm.size(); ++k) {
            EXPECT_EQ(g_Database.m_vBgm[k].m_nVolume, 100);
            EXPECT_TRUE(platform::ProjectPathExists(g_Database.m_vBgm[k].m_strFile)) << g_Database.m_vBgm[k].m_strFile;
        }

        // Read with the Bgm list in place: music numbers beyond it would be cleared at load.
        auto system = std::make_unique<cSystemData>();
        ASSERT_EQ(system->LoadFromFile(base + "System.dat"), 1);
        ASSERT_EQ(system->m_vSystemSounds.size(), static_cast<size_t>(SYSTEM_SOUND_COUNT));
        const std::vector<std::string> expected = res::SampleSystemSoundFiles();
        for (int slot = 0; slot < SYSTEM_SOUND_COUNT; ++slot) {
            EXPECT_EQ(system->m_vSystemSounds[slot], expected[slot]);
            EXPECT_TRUE(platform::ProjectPathExists(system->m_vSystemSounds[slot])) << slot;
        }
        ASSERT_EQ(system->m_vScreenBgm.size(), static_cast<size_t>(SCREEN_BGM_COUNT));
        for (int screen = 0; screen < SCREEN_BGM_COUNT; ++screen) {
            EXPECT_EQ(system->m_vScreenBgm[screen], res::SampleScreenMusic()[screen]);
            EXPECT_EQ(system->m_vScreenBgmLoop[screen], 1);
        }
        EXPECT_EQ(g_Database.m_vBgm[system->m_vScreenBgm[0]].m_strFile, "bgm\\Title.ogg");
    }
}

TEST_F(SampleGameTest, AnotherWritersFolderIsReplacedAndItsSavesKept) {
    const std::string current = std::to_string(res::SAMPLE_GAME_VERSION) + "\r\n";
    struct Case {
        const char* name;
        const char* stamp;  // null: none
        bool replaced;
    };
    const Case kCases[] = {
        {"made before the stamp existed", nullptr, true},
        {"an older writer", "1\r\n", true},
        {"this writer", current.c_str(), false},
    };
    // One folder through the cases, this writer's own last: each case starts from a current sample.
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    EXPECT_EQ(folder.ReadFile(res::SAMPLE_VERSION_FILE), current);
    const std::string title = folder.ReadFile("bmp/Title.bmp");
    const std::string stage = folder.ReadFile("data/lvd7/stage1.lvd7_1010");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // What the other writer left, and what the player saved since.
        folder.WriteFile("bmp/Title.bmp", "old title");
        folder.WriteFile("data/lvd7/stage9.lvd7_1010", "a stage this writer no longer makes");
        folder.WriteFile("wave/Old.wav", "old");
        folder.WriteFile("System.ini", "WindowMode=0\r\n");
        folder.WriteFile("user_data/story/Story01.dat", "slot 1");
        folder.WriteFile("user_data/rcd7/replay.rcd7", "a replay");
        folder.WriteFile("user_data/Option.dat", "options");
        std::filesystem::remove(std::filesystem::path(folder.Path()) / res::SAMPLE_VERSION_FILE);
        if (c.stamp) folder.WriteFile(res::SAMPLE_VERSION_FILE, c.stamp);
        platform::ForgetFolderListings();

        ASSERT_EQ(res::WriteSampleGame(), "");
        EXPECT_EQ(folder.ReadFile(res::SAMPLE_VERSION_FILE), current);
        if (c.replaced) {
            EXPECT_EQ(folder.ReadFile("bmp/Title.bmp"), title);
            EXPECT_EQ(folder.ReadFile("data/lvd7/stage1.lvd7_1010"), stage);
            EXPECT_EQ(folder.ReadFile("data/lvd7/stage9.lvd7_1010"), "<missing>");
            EXPECT_EQ(folder.ReadFile("wave/Old.wav"), "<missing>");
            EXPECT_EQ(folder.ReadFile("System.ini"), "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
        } else {
            EXPECT_EQ(folder.ReadFile("bmp/Title.bmp"), "old title");
            EXPECT_EQ(folder.ReadFile("wave/Old.wav"), "old");
            EXPECT_EQ(folder.ReadFile("System.ini"), "WindowMode=0\r\n");
        }
        EXPECT_EQ(folder.ReadFile("user_data/story/Story01.dat"), "slot 1");
        EXPECT_EQ(folder.ReadFile("user_data/rcd7/replay.rcd7"), "a replay");
        EXPECT_EQ(folder.ReadFile("user_data/Option.dat"), "options");
        platform::ForgetFolderListings();
    }
}

}  // namespace
