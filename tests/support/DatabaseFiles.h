// Writes database element bodies and list files in the layout of a given data version, member by
// member, independently of the records' own registration.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "RecordBytes.h"

namespace dbfiles {

struct Frame {
    int32_t cell, time, hold;
};
struct SwordFrame {
    int32_t offsetX, offsetY, mirrorX, mirrorY, position, srcX, srcY, width, height, time;
};

RecordBytes AnimeBody(uint32_t version, const std::string& name, const std::vector<Frame>& frames,
                      int16_t paramA = 0, uint8_t flag = 1, int16_t paramB = 0);
RecordBytes AnimeSetBody(uint32_t version, int32_t offsetA, int32_t offsetB, int32_t offsetC,
                         const std::string& name, const std::vector<RecordBytes>& animes);
RecordBytes BmpCharaExcBody(uint32_t version, int32_t option, int32_t wide, int32_t widthBlocks,
                            const std::string& name, const std::string& file);
RecordBytes SwordTypeBody(uint32_t version, int32_t option, const std::string& name, const std::string& file,
                          const std::string& fileB, const std::vector<SwordFrame>& frames);
RecordBytes EffectBody(uint32_t version, int32_t option, int32_t cellWidth, int32_t cellHeight, int32_t scale,
                       const std::string& name, const std::string& file,
                       const std::vector<std::pair<int32_t, int32_t>>& frames);
// Character and screen effects share this layout.
RecordBytes EffectParamsBody(int32_t kind, const std::array<int32_t, 5>& params, const std::string& name);
// Pictures and sounds.
RecordBytes NamedFileBody(uint32_t version, int32_t option, const std::string& name, const std::string& file);
RecordBytes BgmBody(uint32_t version, int32_t option, int32_t volume, const std::string& name,
                    const std::string& file);

// A database list file: version word, count, bodies.
std::string ListFile(uint32_t version, const std::vector<RecordBytes>& bodies);
// A list file whose count is given apart from the bodies that follow.
std::string ListFileWithCount(uint32_t version, int32_t count, const std::vector<RecordBytes>& bodies);

}  // namespace dbfiles
