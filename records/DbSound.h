// A sound effect (Sound.dat): entry k (k >= 1) plays in sound slot k + 17; entry 0 is no sound.
#pragma once
#include <string>

#include "records/DataRecord.h"

class cDbSound : public cDataRecord {
public:
    cDbSound();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    int32_t m_nOption = 0;
    std::string m_strName;
    std::string m_strFile;
};
