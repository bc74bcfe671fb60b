// The sample project written into the current (scratch) folder for tests, and stage files made
// from the sample stage with a change; the system data and story slots of such a game.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Checked.h"

class cCharaTemplate;
class cCmdRecord;
class cDbEffect;
class cEdShot;
class cFlow;
class cPalette;
class cSaveData;
class cStageData;
class cSystemData;
class cWorldMapData;

namespace testsupport {

// default\ and data\ with every project file and the sample stage; false when a write failed.
bool WriteTestProject();
// The sample stage, changed by change, saved at path; false when the write failed.
bool WriteTestStage(const std::string& path, const std::function<void(cStageData&)>& change = {});

// A command of the kind, its first values as given and the rest 0, as many as its table gives:
// the flow table's, or with item set the item table's, the command then of the item family.
cCmdRecord TestCommand(uint8_t kind, std::initializer_list<int32_t> params = {}, bool item = false);
// A command with a shot part that fires one element, changed by set.
cCmdRecord TestShotCommand(uint8_t kind, const std::function<void(cEdShot&)>& set);
// A command with a movement part at the target slot.
cCmdRecord TestMoveCommand(uint8_t kind, uint8_t targetSlot);
// Adds a flow that runs the commands from the first frame on (always, with no key) and returns it.
cFlow& AddAlwaysFlow(cCharaTemplate& chara, const std::vector<cCmdRecord>& commands);

// Gives the hero (the stage's first placed character) a flow that runs one command of the kind, its
// first values as given and the rest 0, when the fourth button (V) is pressed.
void GiveHeroButton4Command(cStageData& stage, uint8_t kind, std::initializer_list<int32_t> params);

// Adds a character, present from the start, whose stage-start flow takes all its HP and whose death
// clears the stage: the stage ends as it starts. The stage shows READY (not its number) and its clear
// banner, and waits for OK after it.
void EndStageAtItsStart(cStageData& stage);

// Removes every stage file of the game's data\lvd7\ but the first two sample stages, for tests that
// count or walk the stage folder's files (the sample keeps gaining stages).
void KeepOnlyFirstSampleStages();

// The game's data\System.dat read, changed and written back; false when either failed.
bool ChangeTestSystemData(const std::function<void(cSystemData&)>& change);
// The game's effect list (data\database\Effect.dat) read, changed and written back; false when
// either failed.
bool ChangeTestEffects(const std::function<void(CheckedVector<cDbEffect>&)>& change);
// The game's common palette (data\CommonPalette.cpal7) read, changed and written back, its sound
// numbers kept within the game's sound list; false when either failed.
bool ChangeTestCommonPalette(const std::function<void(cPalette&)>& change);
// The game's data\WorldMap.dat written as the sample map changed by change; false when the write
// failed.
bool ChangeTestWorldMap(const std::function<void(cWorldMapData&)>& change);
// Story slot `slot` (0-based) holding a new run on the sample map (changed by change), saved on
// 2030-01-02 03:04; false when the write failed.
bool WriteTestStorySlot(int slot, const std::function<void(cSaveData&)>& change = {});
// The progress in story slot `slot`, read as the game reads it on the sample map.
bool ReadTestStorySlot(int slot, cSaveData& out);

}  // namespace testsupport
