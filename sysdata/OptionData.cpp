/*
 * Keeps the player's options within range and readable from older files. RegisterFields selects
 * the fields a file version holds; Load then supplies values for the missing ones, converts old
 * volumes and ends with ClampToRanges. The Apply functions for the System.ini keys use the same
 * clamp and enable the matching item of the options menu in g_SystemData.
 */
#include "sysdata/OptionData.h"

#include <algorithm>

#include "sysdata/SystemData.h"

const char* const OptionWaitLabels[OPTION_WAIT_LABEL_COUNT] = {
    "0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0", "5.5",
    "6.0", "6.5", "7.0", "7.5", "8.0", "8.5", "9.0", "9.5", "10.0", "OFF", "",
};

namespace {

constexpr uint32_t kJoyScanFrom = 952;
constexpr uint32_t kReplayOptionsFrom = 932;
constexpr uint32_t kMessageWaitFrom = 934;
constexpr uint32_t kVolumeScaleFrom = 986;

constexpr int kMaxHbtNo = 23;
constexpr int kMaxBgmVolume = 7;
constexpr int kMaxSeVolume = 10;
constexpr int kMaxRankEntryMode = 3;
constexpr int kMaxReplayAutoSave = 2;
constexpr int kMaxReplayOrder = 2;

void Clamp(int32_t& value, int32_t lo, int32_t hi) { value = std::clamp(value, lo, hi); }

}  // namespace

cOptionData::cOptionData() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    // These defaults must follow ResetFields, which would otherwise have the last word.
    m_bJoyScan = 1;
    m_nBgmVolume = 7;
    m_nSeVolume = 7;
    m_strFixedName = "aaa";
    m_nMessageWait = OPTION_WAIT_OFF;
}

void cOptionData::RegisterFields(uint32_t version) {
    ClearFields();
    // Registered first although its version, 952, is later than those of the replay and wait
    // fields below.
    if (version >= kJoyScanFrom) AddField(&m_bJoyScan);
    AddField(&m_nHbtNo);
    AddField(&m_nBgmVolume);
    AddField(&m_nSeVolume);
    AddField(&m_nRankEntryMode);
    AddStringField(&m_strFixedName);
    if (version >= kReplayOptionsFrom) {
        AddField(&m_nReplayAutoSave);
        AddField(&m_nReplayOrder);
    }
    if (version >= kMessageWaitFrom) AddField(&m_nMessageWait);
}

int cOptionData::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    const uint32_t v = nFileVersion;
    // Files before 932 hold neither replay field. The order becomes 2 here, not the 0 the member
    // starts with.
    if (v < kReplayOptionsFrom) {
        m_nReplayAutoSave = 0;
        m_nReplayOrder = 2;
    }
    if (v < kMessageWaitFrom) m_nMessageWait = OPTION_WAIT_OFF;
    if (v < kVolumeScaleFrom) {
        // In older files any non-zero music volume becomes the full 7, while 0 stays silent.
        m_nBgmVolume = m_nBgmVolume != 0 ? kMaxBgmVolume : 0;
        // Effect volumes 0 to 3 stay and higher ones move up a step: 4 becomes 5, 9 becomes 10,
        // and 10 is held at 10.
        if (m_nSeVolume >= 4) m_nSeVolume = std::min(m_nSeVolume + 1, kMaxSeVolume);
    }
    ClampToRanges();
    return 1;
}

void cOptionData::ClampToRanges() {
    // The values index fixed tables (volumes, blend tables, labels): a damaged or hand-edited
    // file must not reach past them.
    Clamp(m_bJoyScan, 0, 1);
    Clamp(m_nHbtNo, 0, kMaxHbtNo);
    Clamp(m_nBgmVolume, 0, kMaxBgmVolume);
    Clamp(m_nSeVolume, 0, kMaxSeVolume);
    Clamp(m_nRankEntryMode, 0, kMaxRankEntryMode);
    Clamp(m_nReplayAutoSave, 0, kMaxReplayAutoSave);
    Clamp(m_nReplayOrder, 0, kMaxReplayOrder);
    // Unlike the others, a bad wait goes to OFF, not to the nearest limit: -1 clamped to 0 would
    // mean the "0.0" wait.
    if (m_nMessageWait < 0 || m_nMessageWait > OPTION_WAIT_OFF) m_nMessageWait = OPTION_WAIT_OFF;
}

const char* OptionWaitLabel(int value) {
    // Anything outside 0 to 20 shows "OFF", so the empty last label is not reached from here.
    return OptionWaitLabels[value >= 0 && value < OPTION_WAIT_OFF ? value : OPTION_WAIT_OFF];
}

void ApplyReplayAutoSaveKey(int value) {
    g_OptionData.m_nReplayAutoSave = value;
    // Brings the raw key value into range: 5 is stored as 2.
    g_OptionData.ClampToRanges();
    g_SystemData.m_vOptionMenu[OPTION_MENU_REPLAY_AUTOSAVE].m_bEnable = 1;
}

void ApplyReplayOrderKey(int value) {
    g_OptionData.m_nReplayOrder = value;
    g_OptionData.ClampToRanges();
    g_SystemData.m_vOptionMenu[OPTION_MENU_REPLAY_ORDER].m_bEnable = 1;
}

void ApplyReplayMessageWaitKey(int value) {
    g_OptionData.m_nMessageWait = value;
    g_OptionData.ClampToRanges();
    g_SystemData.m_vOptionMenu[OPTION_MENU_MESSAGE_WAIT].m_bEnable = 1;
}
