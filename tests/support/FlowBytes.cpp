/*
 * Turns values given by member number into the bytes that a file of one data version stores. Parts
 * with a table of members go through Body, which skips the members newer than the version and puts
 * the count of the rest in front. Commands and flows are written field by field and take bodies
 * already built, so a caller works from the inside out: conditions, their list, the command, then
 * the flow. The same version has to be passed at each level, because nested bytes are appended as
 * they are.
 */
#include "FlowBytes.h"

namespace flowbytes {

namespace {

// One row of a layout table. Rows stand in file order, so moving one changes the bytes; number is
// only the key under which callers give the value.
struct Member {
    int number;
    int width;      // bytes of one element
    int count;      // elements
    uint32_t from;  // first data version that stores it
};

// The movement part's stored members.
const Member kMove[] = {
    {1, 1, 1, 0},    {2, 1, 1, 0},  {3, 2, 1, 0},  {4, 2, 1, 0},  {5, 1, 1, 158}, {6, 1, 1, 0},
    {7, 1, 1, 0},    {8, 2, 1, 0},  {9, 2, 1, 0},  {10, 2, 1, 0}, {11, 2, 1, 0},  {12, 1, 1, 0},
    {13, 1, 1, 891}, {14, 1, 1, 892}, {15, 1, 1, 0}, {16, 1, 1, 0}, {17, 1, 1, 0}, {18, 1, 1, 0},
    {19, 1, 1, 0},   {20, 1, 1, 0}, {21, 1, 1, 0}, {22, 1, 1, 162}, {23, 1, 1, 0}, {24, 2, 1, 0},
    {25, 2, 1, 0},   {26, 2, 1, 0}, {27, 2, 1, 0}, {28, 1, 1, 159}, {29, 2, 1, 0}, {30, 2, 1, 0},
    {31, 1, 1, 0},   {32, 2, 1, 0}, {33, 8, 1, 0}, {34, 1, 1, 162}, {35, 1, 1, 767},
};

// The shot part's stored members.
const Member kShot[] = {
    {1, 1, 1, 0},   {2, 1, 1, 0},   {3, 2, 3, 0},   {4, 1, 1, 671}, {5, 1, 1, 0},   {6, 1, 1, 0},
    {7, 1, 1, 767}, {8, 2, 1, 0},   {9, 2, 1, 0},   {10, 1, 1, 158}, {11, 2, 1, 0}, {12, 1, 1, 0},
    {13, 1, 1, 0},  {14, 2, 1, 0},  {15, 2, 1, 0},  {16, 2, 1, 0},  {17, 2, 1, 0},  {18, 1, 1, 0},
    {19, 1, 1, 0},  {20, 2, 1, 0},  {21, 1, 1, 0},  {22, 1, 1, 0},  {23, 1, 1, 0},  {24, 1, 1, 0},
    {25, 1, 1, 0},  {26, 1, 1, 0},  {27, 1, 1, 0},  {28, 1, 1, 0},  {29, 2, 3, 0},  {30, 1, 1, 767},
    {31, 1, 1, 211}, {32, 2, 1, 0}, {33, 2, 1, 0},  {34, 1, 1, 213}, {35, 2, 1, 213}, {36, 2, 1, 213},
    {37, 2, 1, 0},  {38, 1, 1, 0},  {39, 2, 1, 0},  {40, 1, 1, 0},  {41, 1, 1, 0},  {42, 2, 1, 0},
    {43, 2, 1, 0},  {44, 1, 1, 0},  {45, 1, 1, 0},  {46, 1, 1, 636}, {47, 1, 1, 0}, {48, 1, 1, 0},
    {49, 4, 1, 0},  {50, 2, 1, 0},  {51, 1, 1, 0},  {52, 2, 1, 0},  {53, 1, 1, 0},  {54, 2, 1, 0},
    {55, 1, 1, 0},  {56, 1, 1, 0},  {57, 1, 1, 197}, {58, 1, 1, 0}, {59, 2, 1, 0},  {60, 1, 1, 0},
    {61, 1, 1, 0},  {62, 1, 1, 0},  {63, 1, 1, 762}, {64, 1, 1, 762},
};

// The condition's stored members; before 110 two words stand where members 3 to 16 are.
const Member kCond[] = {
    {1, 1, 1, 0},    {2, 4, 1, 0},    {3, 4, 1, 110},  {4, 4, 1, 110},  {5, 1, 1, 110},  {6, 1, 1, 110},
    {7, 1, 1, 110},  {8, 1, 1, 110},  {9, 2, 1, 110},  {10, 1, 1, 973}, {11, 1, 1, 110}, {12, 1, 1, 110},
    {13, 1, 1, 110}, {14, 1, 1, 110}, {15, 2, 1, 110}, {16, 1, 1, 970}, {17, 1, 1, 0},   {18, 1, 1, 43},
    {19, 1, 1, 883}, {20, 1, 1, 883}, {21, 1, 1, 893}, {22, 1, 1, 893}, {23, 1, 1, 0},
};

// A member left out of the map reads as 0 and is still written, so a gap does not shift the bytes
// after it.
double Value(const Members& members, int key) {
    auto it = members.find(key);
    return it == members.end() ? 0.0 : it->second;
}

// Widths 1, 2 and 4 store integers and cut off any fraction; the remaining width in the tables, 8
// for member 33 of kMove, stores the double itself.
void WriteValue(RecordBytes& out, int width, double v) {
    switch (width) {
    // The step through int32_t lets -1 become 255; casting a negative double straight to an
    // unsigned type is undefined.
    case 1: out.U8(static_cast<uint8_t>(static_cast<int32_t>(v))); break;
    case 2: out.I16(static_cast<int16_t>(v)); break;
    case 4: out.I32(static_cast<int32_t>(v)); break;
    default: out.F64(v); break;
    }
}

// Taking the table by reference lets N be deduced, so added rows are picked up without a separate
// count. For kCond at version 110, the six rows that start at 883 or later drop out and 17 members
// are written.
template <size_t N>
RecordBytes Body(uint32_t version, const Member (&layout)[N], const Members& members, int oldWords = 0) {
    // Gathered apart, since the count goes in front of the fields and is known only after the
    // loop.
    RecordBytes fields;
    int count = 0;
    for (const Member& m : layout) {
        if (version < m.from) continue;
        // An array counts as one member, however many elements it has.
        ++count;
        if (m.count == 1) {
            WriteValue(fields, m.width, Value(members, m.number));
        } else {
            // Member 3 of kShot reads keys 300, 301 and 302; a value under the plain key 3 is not
            // looked at.
            for (int e = 0; e < m.count; ++e) WriteValue(fields, m.width, Value(members, m.number * 100 + e));
        }
    }
    RecordBytes body;
    body.I32(count + oldWords);
    return body.Append(fields).I32(0);
}

}  // namespace

RecordBytes EdMoveBody(uint32_t version, const Members& members) { return Body(version, kMove, members); }

RecordBytes EdShotBody(uint32_t version, const Members& members) { return Body(version, kShot, members); }

RecordBytes CondBody(uint32_t version, const Members& members) {
    if (version >= 110) return Body(version, kCond, members);
    // kind, constant, two words nobody reads, compare, value mode (from 43), distance shape
    RecordBytes body;
    // The two unread words count as well: members 1, 2, 17 and 23 with both words make six, and
    // member 18 is the seventh.
    const int count = version >= 43 ? 7 : 6;
    body.I32(count).U8(static_cast<uint8_t>(Value(members, 1))).I32(static_cast<int32_t>(Value(members, 2)));
    // The filler is not zero, so a reader that took one of these words for a member would show
    // 21845 instead of a plausible 0.
    body.I16(0x5555).I16(0x5555).U8(static_cast<uint8_t>(Value(members, 17)));
    if (version >= 43) body.U8(static_cast<uint8_t>(Value(members, 18)));
    return body.U8(static_cast<uint8_t>(Value(members, 23))).I32(0);
}

// Before 766 the conditions passed in are left out together with their count, and only the head is
// written.
RecordBytes CondListBody(uint32_t version, uint8_t mode, const std::vector<RecordBytes>& conds) {
    RecordBytes body;
    body.I32(2).U8(mode).U8(0).I32(0);
    if (version >= 766) {
        body.I32(static_cast<int32_t>(conds.size()));
        for (const RecordBytes& c : conds) body.Append(c);
    }
    return body;
}

RecordBytes CmdBody(uint32_t version, const Cmd& cmd) {
    RecordBytes body;
    // The 8 counts the values on this line after it, zeros and the fixed 1 included, so it has to
    // change with them.
    body.I32(8).U8(cmd.family).U8(cmd.kind).I16(cmd.timeBase).I16(0).U8(0).I16(cmd.se).U8(1).I16(cmd.anime);
    body.I32(1).Str("");
    // A part is a word of 1 and its body, or a lone 0, so an absent part still takes four bytes.
    auto part = [&body](const std::optional<RecordBytes>& p) {
        if (p) body.I32(1).Append(*p);
        else body.I32(0);
    };
    part(cmd.move);
    part(cmd.shot);
    // Before 764 not even the 0 for an absent list is written.
    if (version >= 764) part(cmd.condList);
    body.I32(static_cast<int32_t>(cmd.flows.size()));
    for (const RecordBytes& f : cmd.flows) body.Append(f);
    body.I32(static_cast<int32_t>(cmd.params.size()));
    for (int32_t p : cmd.params) body.I32(p);
    return body;
}

RecordBytes FlowBody(uint32_t version, const Flow& flow) {
    RecordBytes body;
    // Each comparison adds 1 when true: 8 fields at version 761, 9 at 762 and 10 at 767. The same
    // two limits guard the extra bytes below and must stay in step.
    int fields = 8 + (version >= 762) + (version >= 767);
    body.I32(fields).U8(flow.id).U8(flow.group).U8(flow.testPlay).U8(0).U8(0).U8(flow.trigger);
    if (version >= 762) body.U8(0);
    if (version >= 767) body.U8(0);
    body.U8(0).U8(0);
    // An older version drops the name and keeps only a count of 0.
    if (version >= 676) body.I32(1).Str(flow.name);
    else body.I32(0);
    body.I32(0).I32(0);  // no conditions, no key steps
    body.I32(static_cast<int32_t>(flow.cmds.size()));
    for (const RecordBytes& c : flow.cmds) body.Append(c);
    return body;
}

}  // namespace flowbytes
