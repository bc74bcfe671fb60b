// A shot or sword of the running stage.
#pragma once

#include "actors/GameObject.h"

class cChara;

class cShot : public cGameObject {
public:
    // Steps a sword through the frames of its sword type: placement, offsets and size times the
    // sword's scale; the next frame after time x 6 x sub-steps. 1 after the last frame.
    int StepSword();

    // The movement kind's step; non-zero when the shot ends.
    int Update();
    void StepX();
    void StepY();
    // 1 when a block stops the shot.
    int HitsBlock();
    // 1 when the shot may be removed outside its screen-out area.
    int IsRemovableOutside() const { return 1; }

    cChara* m_pShooter = nullptr;
};
