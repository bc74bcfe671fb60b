// The main window's sound requests: the game side sends them, the window thread plays.
#include "app/AppWindow.h"
#include "records/Database.h"
#include "sound/Bgm.h"
#include "sound/SoundEffects.h"
#include "sysdata/OptionData.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

using platform::LPARAM;
using platform::WPARAM;

void cAppWindow::PlayBgmByIndex(int slot, int record) {
    const cDbBgm& bgm = g_Database.m_vBgm[record];
    const int volume = VolumeForBgmStep(g_OptionData.m_nBgmVolume) * bgm.m_nVolume / 100;
    g_Bgm.Register(slot, bgm.m_strFile, volume);
}

void cAppWindow::OnSoundRequest(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER_PLAY_SE) {
        // A slot outside the table is ignored.
        PlaySoundSlot(static_cast<int>(wParam));
        return;
    }
    const int slot = static_cast<int>(wParam);
    if (slot >= 0 && slot < SCREEN_BGM_COUNT) {
        const int number = g_SystemData.m_vScreenBgm[slot];
        if (number == 0) {
            g_Bgm.Stop();
            return;
        }
        PlayBgmByIndex(slot, number);
        // Screen music that already plays goes on, unless its sender forced a restart.
        g_Bgm.Play(0, slot, g_SystemData.m_vScreenBgmLoop[slot], 0, lParam != 0 ? 1 : 0);
    } else if (slot == BGM_STAGE_SLOT) {
        const int number = static_cast<int>(lParam);
        g_SaveData.m_nBgm = number;
        PlayBgmByIndex(BGM_STAGE_SLOT, number);
        if (number == 0) g_Bgm.Stop();
        else g_Bgm.Play(0, BGM_STAGE_SLOT, g_SaveData.m_nBgmOption, 0, 1);
    }
}
