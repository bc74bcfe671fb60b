// The player's options (user_data\Option.dat), changed on the options screen.
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"

constexpr int OPTION_WAIT_OFF = 21;  // automatic message advance switched off
constexpr int OPTION_WAIT_LABEL_COUNT = 23;

// Labels of the message-wait values: "0.0" to "10.0" in steps of 0.5, "OFF", then "".
extern const char* const OptionWaitLabels[OPTION_WAIT_LABEL_COUNT];

class cOptionData : public cDataRecord {
public:
    cOptionData();
    void RegisterFields(uint32_t version) override;
    // The body, the migrations of older files, then every member brought into its range.
    int Load(FILE* fp) override;
    // Every member into the range the options screen cycles through.
    void ClampToRanges();

    int32_t m_bJoyScan = 1;
    int32_t m_nHbtNo = 0;
    int32_t m_nBgmVolume = 7;
    int32_t m_nSeVolume = 7;
    int32_t m_nRankEntryMode = 0;
    std::string m_strFixedName = "aaa";
    int32_t m_nReplayAutoSave = 0;
    int32_t m_nReplayOrder = 0;
    int32_t m_nMessageWait = OPTION_WAIT_OFF;
};

extern cOptionData g_OptionData;

// The label the options screen shows for a message-wait value.
const char* OptionWaitLabel(int value);

// System.ini replay keys, each applied only when the file gave it: the option takes the value and
// its item appears on the options screen.
void ApplyReplayAutoSaveKey(int value);
void ApplyReplayOrderKey(int value);
void ApplyReplayMessageWaitKey(int value);
