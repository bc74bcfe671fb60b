// Contacts, damage and death hand their triggers and dropped items on through here: the triggers
// to the character's flows (cChara::FireTriggerWith), a dropped or floor item to the play's item
// pickup (cScenePlay::TouchItem). The order of these calls is part of the game's behaviour, so a
// test can put a recorder in between and see it exactly. Game thread only.
#pragma once

class cChara;
class cPlacedObject;

class cTriggerSeam {
public:
    virtual ~cTriggerSeam() = default;
    virtual void FireTrigger(cChara& chara, int trigger, cChara* other, int id) = 0;
    // The result of the item's commands: 0 go on, 1 stage end, 2 the hero dies.
    virtual int TouchItem(cPlacedObject* item, cChara* chara) = 0;
};

// Null puts the game's own handling back.
void SetTriggerSeamForTest(cTriggerSeam* seam);

void SeamFireTrigger(cChara& chara, int trigger, cChara* other = nullptr, int id = 0);
int SeamTouchItem(cPlacedObject* item, cChara* chara);
