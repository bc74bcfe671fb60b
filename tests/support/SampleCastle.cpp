/*
 * Prepares a story save and scripts the keys that play the sample's castle from it. The slot has
 * to be written before the keys run, since they continue from the first slot.
 */
#include "support/SampleCastle.h"

#include <string>

#include "res/SampleProject.h"
#include "res/SampleStory.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"

namespace testsupport {

bool WriteTestCastleSlot(int slot) {
    return WriteTestStorySlot(slot, [](cSaveData& s) {
        // A result names its stage without the extension.
        const std::string meadow = res::SAMPLE_STORY_STAGE_NAME;
        cStageResult result;
        // The dot stays: "a.b" gives "a.".
        result.m_strStageFile = meadow.substr(0, meadow.rfind('.') + 1);
        result.m_nValue = res::SAMPLE_CASTLE_REQUIRED_TOTAL;
        s.m_vResults.assign(1, result);
        s.m_nMapX = res::SAMPLE_WORLD_BOSS_X;
        s.m_nMapY = res::SAMPLE_WORLD_BOSS_Y;
    });
}

void ContinueToTheCastle(KeyScript& keys) { keys.Press(20, VK_DOWN_KEY).Press(35, KEY_OK).Press(55, KEY_OK); }

void FellTheCastlesLord(KeyScript& keys) {
    // The title keys come first because the later frames count from the same start: the greeting
    // opens at 176, is closed at 225, and the step begins at 229.
    ContinueToTheCastle(keys);
    keys.Press(CASTLE_GREETING + 49, KEY_OK).Hold(CASTLE_GREETING + 53, VK_RIGHT_KEY, 4);
    keys.Repeat(CASTLE_GREETING + 59, KEY_CANCEL, 40, 15);
    keys.Hold(CASTLE_LORD_FALLS + 10, VK_RIGHT_KEY, 240).Press(CASTLE_CROWN_WORD + 45, KEY_OK);
}

}  // namespace testsupport
