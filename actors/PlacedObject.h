// A placed block or item of the stage, built from a palette entry.
#pragma once

#include "actors/GameObject.h"

class cPlacedObject : public cGameObject {
public:
    int32_t m_bCarried = 0;
};
