// One item of the status bar (total score, stage score, HP gauge, SP gauge, lives).
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"

class cStatusItem : public cDataRecord {
public:
    cStatusItem();
    void RegisterFields(uint32_t version) override;
    // Files before the value switch existed always printed the value on the gauge.
    int Load(FILE* fp) override;

    int32_t m_bShow = 0;
    int32_t m_bIcon = 0;         // a 16-dot icon replaces the label
    int32_t m_nDigits = 0;       // value width in 16-dot cells
    int32_t m_bShowValue = 0;    // the HP or SP number is printed on the gauge
    int32_t m_nLowThreshold = 0;
    int32_t m_bLowPercent = 0;   // the threshold is a percentage of the maximum
    std::string m_strLabel;
};
