// A shot or sword of the running stage: what the database records rely on.
#pragma once

class cShot {
public:
    // Steps a sword through the frames of its sword type: placement, offsets and size times the
    // sword's scale; the next frame after time x 6 x sub-steps. 1 after the last frame.
    int StepSword();
};
