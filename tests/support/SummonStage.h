// A stage of summoners for the lifetime arranges: three eyes stand in a row on the ground, and two
// seconds into the stage each summons a bat beside it (on its left) and a gem above it, both stored
// with a lifetime of two seconds. Two of the eyes first arrange both lifetimes from a stage
// variable they set; the third leaves them as stored. Nothing else moves, and the stage is one
// screen wide and high, so every object keeps its place on the screen.
#pragma once

class cStageData;

namespace testsupport {

struct SummonLane {
    int eyeColumn;       // the eye's cell; the bat appears in the cell left of it, the gem above it
    int arrangedTenths;  // the lifetime the arrange sets, 0: none (the stored two seconds stand)
};
constexpr int SUMMON_STORED_TENTHS = 20, SUMMON_SHORT_TENTHS = 5, SUMMON_LONG_TENTHS = 100;
constexpr SummonLane kSummonLanes[] = {{4, SUMMON_SHORT_TENTHS}, {10, 0}, {16, SUMMON_LONG_TENTHS}};
constexpr int SUMMON_START_TENTHS = 20;  // the eyes' wait before they summon
constexpr int SUMMON_GROUND_ROW = 14;    // the eyes stand on it, in the row above

// Makes the stage, replacing whatever stage held.
void MakeSummonStage(cStageData& stage);

}  // namespace testsupport
