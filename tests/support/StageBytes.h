// Writes palette entries, palettes, stage files and world maps as a file of a given data version
// holds them, member by member from the stored layouts, independently of the records' own
// registration.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RecordBytes.h"

namespace stagebytes {

// Values by member number (1-based, in stored order); members not named take the default the
// writer gives them (the class's defaults for entries, 0 for the stage).
using Members = std::map<int, double>;

struct Head {
    Head(std::string n = "", int16_t px = 0, int16_t py = 0, std::vector<uint8_t> f = {})
        : name(std::move(n)), x(px), y(py), flags(std::move(f)) {}
    std::string name;
    int16_t x = 0, y = 0;
    std::vector<uint8_t> flags;                 // empty: the class's count of zero flags
    std::vector<RecordBytes> conds;
};

RecordBytes BlockEntry(const Members& members, const Head& head = {});
RecordBytes ItemEntry(const Members& members, const Head& head = {});
// Members that the version lacks are left out; heldItem follows the position.
RecordBytes CharaEntry(uint32_t version, const Members& members, const Head& head = {}, int32_t heldItem = 0,
                       const std::vector<RecordBytes>& flows = {});

struct Lists {
    std::vector<RecordBytes> blocks, charas, items;
};
// Version word, empty palette body, the three lists.
std::string PaletteFile(uint32_t version, const Lists& lists);

RecordBytes StageBg(uint32_t version, const Members& members, const std::string& bitmap = "");

struct Stage {
    Members members;                 // stage members by number (1-99); doubles at 21 and 89-93
    std::string name;
    bool splitRows = false;          // one field block per value of a multi-value row
    int rows = -1;                   // only the first rows of the member table (negative: every row)
    std::vector<int32_t> ranking;    // written with its count (0 when empty)
    std::vector<Members> screenOut;  // five areas, members 1-8 (left, right, top, bottom switches, distances)
    Lists palette;
    Lists placed;                    // each element gets its reserved word
    std::vector<RecordBytes> bgs;
    std::vector<std::string> varNames;
    bool trailer = true;             // written for versions 173 and later
};
std::string StageFile(uint32_t version, const Stage& stage);
// The default stage values of a new stage, so a fixture names only what it tests.
Members StageDefaults();

struct WorldStage {
    Members members;                 // 1-14
    std::string text, stageFile;
};
struct WorldNode {
    int32_t x = 0, y = 0;
    std::string name;
    std::vector<WorldStage> entries;
};
struct WorldTerrain {
    int32_t stored = 0, impassable = 0, tile = 0;
    std::string name, text;
};
struct WorldMap {
    int32_t width = 20, height = 15, pitch = 32, shift = 5, startX = 9, startY = 7, bgColour = 16, picture = 0;
    std::string name, pictureFile;
    std::vector<WorldTerrain> terrain;
    std::vector<int32_t> grid;       // written with its count
    std::vector<WorldNode> nodes, groups;
};
std::string WorldMapFile(uint32_t version, const WorldMap& map);

}  // namespace stagebytes
