#include "scenes/SceneOption.h"

#include <gtest/gtest.h>

#include "app/SceneManager.h"
#include "sound/Bgm.h"
#include "sysdata/OptionData.h"

namespace {

// Leaving the options: the title music is released or started again only when the music volume
// calls for it, and only then is the screen music record cleared so the next screen asks again.
TEST(OptionMusic, TheScreenMusicRecordIsClearedOnlyWhenTheTitleMusicIsReleasedOrRestarted) {
    const cOptionData savedOptions = g_OptionData;
    g_Bgm.Release();
    g_SceneManager.m_nLastBgm = 4;
    g_OptionData.m_nBgmVolume = 0;
    RestartTitleBgm();
    EXPECT_EQ(g_SceneManager.m_nLastBgm, 4) << "silent and not running: nothing to do";

    g_Bgm.Init(BGM_CHANNELS, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(g_Bgm.IsEnabled());
    g_OptionData.m_nBgmVolume = 5;
    RestartTitleBgm();
    EXPECT_EQ(g_SceneManager.m_nLastBgm, 4) << "running and audible: the music goes on";

    g_OptionData.m_nBgmVolume = 0;
    RestartTitleBgm();
    EXPECT_FALSE(g_Bgm.IsEnabled());
    EXPECT_EQ(g_SceneManager.m_nLastBgm, 0);

    g_SceneManager.m_nLastBgm = 0;
    g_OptionData = savedOptions;
}

}  // namespace
