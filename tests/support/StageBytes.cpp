/*
 * Builds the bytes of stage, palette and world map files for a chosen format version. Callers give
 * numbered fields as a sparse map of number to value; the code here knows each number's width, its
 * place and the versions that have it, and fills an absent one with a default or 0. Entries and
 * backgrounds are made first as records of their own, then appended to the lists that PaletteFile
 * and StageFile write. Counts stand in front of what they count, so a count that hangs on the
 * version must be known before its fields go out.
 */
#include "StageBytes.h"

namespace stagebytes {

namespace {

struct Member {
    int width;        // bytes; 8 is a double
    uint32_t since;   // in the file when version >= since
};

// A number that is in the map wins even when its value is 0; the fallback is for numbers that are
// not there.
double Get(const Members& m, int number, double fallback = 0) {
    auto it = m.find(number);
    return it == m.end() ? fallback : it->second;
}

void Put(RecordBytes& out, int width, double value) {
    switch (width) {
        // Goes through int32_t because casting a negative double straight to uint8_t is undefined;
        // this way -1 comes out as 255.
        case 1: out.U8(static_cast<uint8_t>(static_cast<int32_t>(value))); break;
        case 2: out.I16(static_cast<int16_t>(value)); break;
        case 4: out.I32(static_cast<int32_t>(value)); break;
        default: out.F64(value); break;
    }
}


void Flags(RecordBytes& out, const Head& head, size_t flagCount) {
    // Flags given in head bring their own count, whatever flagCount says; flagCount only sizes the
    // all-zero set used when there are none.
    std::vector<uint8_t> flags = head.flags.empty() ? std::vector<uint8_t>(flagCount, 0) : head.flags;
    out.I32(static_cast<int32_t>(flags.size()));
    for (uint8_t f : flags) out.U8(f);
    out.I32(static_cast<int32_t>(head.conds.size()));
    for (const RecordBytes& c : head.conds) out.Append(c);
}

// Plain entries: every member in every version.
RecordBytes Entry(const std::vector<int>& widths, const std::map<int, double>& defaults, const Members& m,
                  const Head& head, size_t flagCount) {
    RecordBytes out;
    out.I32(static_cast<int32_t>(widths.size()));
    for (size_t i = 0; i < widths.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        auto d = defaults.find(number);
        // A member's number is its place in widths counted from 1. Its value comes from m, else
        // from defaults, else it is 0.
        Put(out, widths[i], Get(m, number, d == defaults.end() ? 0 : d->second));
    }
    out.I32(1).Str(head.name);
    out.I16(head.x).I16(head.y);
    Flags(out, head, flagCount);
    return out;
}

}  // namespace

RecordBytes BlockEntry(const Members& m, const Head& head) {
    // inherit palette, number, cond mode, once, graphic, kind, column, layer, hidden, overlay, cell,
    // hit kind, pass side, effect, effect value, item palette, item number, no overlap
    static const std::vector<int> widths = {1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2, 1, 1, 1, 4, 1, 2, 1};
    // Unless m says otherwise, hit kind (12) is 1 and pass side (13) is 255; the other members are
    // 0.
    return Entry(widths, {{12, 1}, {13, 255}}, m, head, 11);
}

RecordBytes ItemEntry(const Members& m, const Head& head) {
    // inherit palette, number, cond mode, once, value A, value B, graphic, kind, column, value C,
    // hidden, overlay, cell, take graphic, take mode, size, sound
    static const std::vector<int> widths = {1, 2, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2};
    // The defaults, by the list above: kind 2, value C 6, take graphic 1 and size 1.
    RecordBytes out = Entry(widths, {{8, 2}, {10, 6}, {14, 1}, {16, 1}}, m, head, 13);
    out.I32(0);  // item commands
    return out;
}

RecordBytes CharaEntry(uint32_t version, const Members& m, const Head& head, int32_t heldItem,
                       const std::vector<RecordBytes>& flows) {
    static const Member table[53] = {
        {1, 0}, {2, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0},      // 1-10
        {1, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 0}, {1, 0}, {2, 0}, {1, 196},    // 11-20
        {1, 0}, {2, 0}, {1, 196}, {1, 0}, {2, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},    // 21-30
        {1, 0}, {1, 0}, {1, 285}, {1, 0}, {1, 0}, {1, 210}, {1, 0}, {1, 0}, {4, 0}, {4, 0},  // 31-40
        {2, 0}, {1, 201}, {4, 0}, {1, 0}, {2, 0}, {4, 168}, {1, 0}, {4, 0}, {1, 0}, {1, 0},  // 41-50
        {2, 0}, {1, 0}, {1, 0}};
    static const std::map<int, double> defaults = {{14, 1}, {17, 3}, {21, 1}, {26, 1}, {28, 1}, {31, 1},
                                                   {35, 1}, {39, 10}, {41, 10}, {49, 1}};
    // The fields go into a record of their own because n, which is written ahead of them, is known
    // only after the loop.
    RecordBytes fields;
    int32_t n = 0;
    for (int i = 0; i < 53; ++i) {
        // A member left out does not renumber the later ones. Version 200 lacks members 33, 36 and
        // 42, so n ends at 50.
        if (version < table[i].since) continue;
        auto d = defaults.find(i + 1);
        Put(fields, table[i].width, Get(m, i + 1, d == defaults.end() ? 0 : d->second));
        ++n;
    }
    RecordBytes out;
    out.I32(n).Append(fields).I32(1).Str(head.name);
    out.I16(head.x).I16(head.y).I32(heldItem);
    Flags(out, head, 37);
    out.I32(static_cast<int32_t>(flows.size()));
    for (const RecordBytes& f : flows) out.Append(f);
    return out;
}

namespace {

void WriteLists(RecordBytes& out, const Lists& lists, bool reserved) {
    // The order of the three lists is fixed, and an empty one still writes its count of 0.
    for (const std::vector<RecordBytes>* list : {&lists.blocks, &lists.charas, &lists.items}) {
        out.I32(static_cast<int32_t>(list->size()));
        for (const RecordBytes& e : *list) {
            if (reserved) out.I32(0);
            out.Append(e);
        }
    }
}

}  // namespace

std::string PaletteFile(uint32_t version, const Lists& lists) {
    RecordBytes out;
    out.U32(version).I32(0).I32(0);
    WriteLists(out, lists, false);
    return out.Bytes();
}

RecordBytes StageBg(uint32_t version, const Members& m, const std::string& bitmap) {
    // 1 shown, 2 colour fill, 3 colour, 4 plane, 5-6 follow ratios, 7-8 auto-scroll switches,
    // 9-10 auto-scroll speeds, 11-12 offsets
    std::vector<std::pair<int, int>> order;  // member, width
    // Four layouts: 5 fields up to version 60, 9 at 61, 10 up to 875 and 12 after that. {0, 4}
    // fills a place that has no member here and writes 0 unless m holds a number 0.
    if (version <= 60) order = {{2, 4}, {3, 4}, {4, 4}, {0, 4}, {0, 4}};
    else if (version == 61) order = {{2, 4}, {3, 4}, {4, 4}, {5, 8}, {6, 8}, {7, 4}, {8, 4}, {0, 4}, {0, 4}};
    else if (version <= 875) order = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {6, 8}, {7, 4}, {8, 4}, {11, 8}, {12, 8}};
    else order = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {6, 8}, {7, 4}, {8, 4}, {9, 8}, {10, 8}, {11, 8}, {12, 8}};
    RecordBytes out;
    out.I32(static_cast<int32_t>(order.size()));
    for (auto [member, width] : order) Put(out, width, Get(m, member));
    out.I32(1).Str(bitmap);
    return out;
}

namespace {

// Unlike Member::since, after is the last version without the row: with 165, version 166 is the
// first to have it. A row's values are numbered on from first, so {37, 4, 4, 199} holds members 37
// to 40, four bytes each.
struct StageRow {
    int first;
    int count;
    int width;
    uint32_t after;   // in the file when version > after (0: always)
};

// The stage member table: rows of one or several values.
const StageRow kStageRows[] = {
    {1, 1, 4, 0}, {2, 1, 4, 0}, {3, 1, 4, 0}, {4, 1, 4, 0}, {5, 1, 4, 0}, {6, 1, 4, 0}, {7, 1, 4, 0},
    {8, 1, 4, 0}, {9, 1, 4, 0}, {10, 1, 4, 0}, {11, 1, 4, 0}, {12, 1, 4, 0}, {13, 1, 4, 0}, {14, 1, 4, 0},
    {15, 1, 4, 0}, {16, 1, 4, 0}, {17, 1, 4, 0}, {18, 1, 4, 0}, {19, 1, 4, 0}, {20, 1, 4, 0}, {21, 1, 8, 0},
    {22, 1, 4, 0}, {23, 1, 4, 0}, {24, 1, 4, 0}, {25, 1, 4, 165}, {26, 1, 4, 198}, {27, 1, 4, 0},
    {28, 1, 4, 0}, {29, 1, 4, 0}, {30, 1, 4, 182}, {31, 1, 4, 183}, {32, 1, 4, 967}, {33, 1, 4, 0},
    {34, 1, 4, 224}, {35, 1, 4, 0}, {36, 1, 4, 0}, {37, 4, 4, 199}, {41, 2, 4, 0}, {43, 2, 4, 154},
    {45, 4, 4, 0}, {49, 2, 4, 199}, {51, 2, 4, 154}, {53, 1, 4, 199}, {54, 3, 4, 0}, {57, 1, 4, 199},
    {58, 3, 4, 0}, {61, 4, 4, 199}, {65, 2, 4, 0}, {67, 2, 4, 154}, {69, 2, 4, 0}, {71, 2, 4, 199},
    {73, 2, 4, 154}, {75, 2, 4, 0}, {77, 8, 4, 0}, {85, 1, 4, 0}, {86, 1, 4, 0}, {87, 1, 4, 0},
    {88, 1, 4, 0}, {89, 1, 8, 0}, {90, 1, 8, 0}, {91, 1, 8, 0}, {92, 1, 8, 0}, {93, 1, 8, 0},
    {94, 1, 4, 0}, {95, 1, 4, 0}, {96, 1, 4, 0}, {97, 1, 4, 0}, {98, 1, 4, 0}, {99, 1, 4, 0},
};

}  // namespace

Members StageDefaults() {
    // StageFile itself falls back only to 0, so these values take effect just through
    // Stage::members.
    Members m = {{13, 60}, {15, 200}, {16, 20}, {21, 0.4}, {22, 10}, {27, 1}, {30, 1}, {34, 1}, {35, 1},
                 {36, 1}, {85, 1}, {95, 1}, {96, 30}, {98, 30}};
    const int boxes[][2] = {{37, 16}, {38, 24}, {39, 16}, {40, 16}, {41, 16}, {42, 24}, {43, 16}, {44, 16},
                            {45, 12}, {46, 8}, {47, 16}, {48, 16}, {49, 1}, {51, 1}, {61, 16}, {62, 24},
                            {63, 16}, {64, 16}, {65, 12}, {66, 24}, {67, 12}, {68, 16}, {69, 30}, {70, 30},
                            {71, 1}, {73, 1}, {75, 28}, {76, 28}};
    for (auto [n, v] : boxes) m[n] = v;
    for (int n = 77; n <= 84; ++n) m[n] = 16;
    return m;
}

std::string StageFile(uint32_t version, const Stage& s) {
    RecordBytes fields;
    int32_t blocks = 0;
    int rowsLeft = s.rows;
    for (const StageRow& row : kStageRows) {
        if (row.after != 0 && version <= row.after) continue;
        // Comes after the version test, so s.rows counts only rows that this version has. 0 writes
        // none, and a negative number never meets 0 here and writes them all.
        if (rowsLeft-- == 0) break;
        // splitRows changes the count but not the bytes: the row of members 37 to 40 counts as 4
        // with it and as 1 without.
        blocks += s.splitRows ? row.count : 1;
        for (int i = 0; i < row.count; ++i) Put(fields, row.width, Get(s.members, row.first + i));
    }
    RecordBytes out;
    out.U32(version).I32(blocks).Append(fields).I32(1).Str(s.name);
    out.I32(static_cast<int32_t>(s.ranking.size()));
    for (int32_t r : s.ranking) out.I32(r);
    for (int a = 0; a < 5; ++a) {
        // Five areas are written however many screenOut holds: missing ones become zeros and any
        // past the fifth are left out.
        Members area = a < static_cast<int>(s.screenOut.size()) ? s.screenOut[a] : Members{};
        const bool allSides = version > 124;
        // The count covers numbers 1 to 8, or 1 and 5 to 8 in versions up to 124; the closing 0 is
        // not part of it.
        out.I32(allSides ? 8 : 5);
        out.I32(static_cast<int32_t>(Get(area, 1)));
        if (allSides) {
            for (int n = 2; n <= 4; ++n) out.I32(static_cast<int32_t>(Get(area, n)));
        }
        for (int n = 5; n <= 8; ++n) out.I32(static_cast<int32_t>(Get(area, n)));
        out.I32(0);
    }
    WriteLists(out, s.palette, false);
    WriteLists(out, s.placed, true);
    out.I32(static_cast<int32_t>(s.bgs.size()));
    for (const RecordBytes& bg : s.bgs) out.Append(bg);
    out.I32(static_cast<int32_t>(s.varNames.size()));
    for (const std::string& name : s.varNames) out.I32(0).I32(1).Str(name);
    // Below version 173 the trailer is left out even when asked for.
    if (s.trailer && version >= 173) out.U32(123456789);
    return out.Bytes();
}

std::string WorldMapFile(uint32_t version, const WorldMap& map) {
    RecordBytes out;
    // The 8 counts the values in the list below and must change along with it.
    out.U32(version).I32(8);
    for (int32_t v : {map.width, map.height, map.pitch, map.shift, map.startX, map.startY, map.bgColour, map.picture})
        out.I32(v);
    out.I32(2).Str(map.name).Str(map.pictureFile);
    out.I32(static_cast<int32_t>(map.terrain.size()));
    for (const WorldTerrain& t : map.terrain) out.I32(3).I32(t.stored).I32(t.impassable).I32(t.tile).I32(2).Str(t.name).Str(t.text);
    out.I32(static_cast<int32_t>(map.grid.size()));
    for (int32_t cell : map.grid) out.I32(cell);
    for (const std::vector<WorldNode>* list : {&map.nodes, &map.groups}) {
        out.I32(static_cast<int32_t>(list->size()));
        for (const WorldNode& node : *list) {
            out.I32(2).I32(node.x).I32(node.y).I32(1).Str(node.name);
            out.I32(static_cast<int32_t>(node.entries.size()));
            for (const WorldStage& e : node.entries) {
                // An entry has 10 numbers up to version 208, 11 up to 757 and 14 from 758 on; the
                // same n is written as the count and drives the loop, so the two agree.
                int n = 10 + (version > 208 ? 1 : 0) + (version > 757 ? 3 : 0);
                out.I32(n);
                for (int i = 1; i <= n; ++i) out.I32(static_cast<int32_t>(Get(e.members, i)));
                out.I32(2).Str(e.text).Str(e.stageFile);
            }
        }
    }
    return out.Bytes();
}

}  // namespace stagebytes
