#include "support/ReplayBytes.h"

#include "scenes/Replay.h"

std::string RecordFields::Bytes() const {
    RecordBytes b;
    const bool hasCleared = version >= REPLAY_CLEARED_VERSION;
    b.I32(hasCleared ? 2 : 1).I32(seed);
    if (hasCleared) b.I32(cleared);
    b.I32(0);  // no strings
    b.I32(static_cast<int32_t>(keys0.size()));
    for (int16_t k : keys0) b.I16(k);
    b.I32(static_cast<int32_t>(keys1.size()));
    for (int16_t k : keys1) b.I16(k);
    if (version >= REPLAY_CHOICES_VERSION) {
        b.I32(static_cast<int32_t>(choices.size()));
        for (int32_t c : choices) b.I32(c);
    }
    b.I32(static_cast<int32_t>(runs0.size()));
    for (int32_t r : runs0) b.I32(r);
    b.I32(static_cast<int32_t>(runs1.size()));
    for (int32_t r : runs1) b.I32(r);
    return b.Bytes();
}

std::string ReplayFileBytes(uint32_t version, const stagebytes::Stage& stage, const RecordFields& record,
                            const SaveFile& progress) {
    return ReplayFileBytes(stagebytes::StageFile(version, stage), record, progress);
}

std::string ReplayFileBytes(const std::string& stageFile, const RecordFields& record, const SaveFile& progress) {
    uint32_t version = 0;  // the file's first word, little-endian
    for (size_t i = 0; i < 4 && i < stageFile.size(); ++i)
        version |= uint32_t{static_cast<uint8_t>(stageFile[i])} << (8 * i);
    // The stage body keeps its end marker (from 173), as the replay writer puts it before the record.
    std::string bytes = stageFile + record.Bytes();
    // The progress without its own version word: the file's one stands for it.
    if (version >= REPLAY_PROGRESS_VERSION) bytes += progress.Bytes().substr(4);
    return bytes;
}
