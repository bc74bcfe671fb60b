/*
 * Sends triggers and item touches to the installed seam in place of the game's handling, or
 * without one to the character and the current play; with no play a touch returns 0.
 */
#include "actors/TriggerSeam.h"

#include "actors/Chara.h"
#include "scenes/ScenePlay.h"

namespace {

cTriggerSeam* g_pSeam = nullptr;

}  // namespace

void SetTriggerSeamForTest(cTriggerSeam* seam) { g_pSeam = seam; }

void SeamFireTrigger(cChara& chara, int trigger, cChara* other, int id) {
    if (g_pSeam) g_pSeam->FireTrigger(chara, trigger, other, id);
    else chara.FireTriggerWith(trigger, other, id);
}

int SeamTouchItem(cPlacedObject* item, cChara* chara) {
    if (g_pSeam) return g_pSeam->TouchItem(item, chara);
    return g_pScenePlay ? g_pScenePlay->TouchItem(item, chara) : 0;
}
