// Writes replay files as a player of a given data version wrote them: the stage body with its
// version word, the replay record field by field and, from the version that stores it, the
// progress at the stage's start.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "RecordBytes.h"
#include "SaveDataBytes.h"
#include "StageBytes.h"
#include "records/DataRecord.h"

// The replay record as a file of a version holds it, field by field.
struct RecordFields {
    uint32_t version = DATA_VERSION;
    int32_t seed = 0, cleared = 0;
    std::vector<int16_t> keys0, keys1;
    std::vector<int32_t> choices, runs0, runs1;

    std::string Bytes() const;
};

// A whole replay file of the version: the stage, the record and the progress the version holds.
std::string ReplayFileBytes(uint32_t version, const stagebytes::Stage& stage, const RecordFields& record,
                            const SaveFile& progress);
// The same around the bytes of a stage file (its version word first).
std::string ReplayFileBytes(const std::string& stageFile, const RecordFields& record, const SaveFile& progress);
