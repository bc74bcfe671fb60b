// The pictures a stage takes from the databases: the dedicated character bitmaps (four surfaces
// for entry n from 4n - 4: as drawn, mirrored, and the system copy of each), the sword pictures
// (four a sword type: both pictures and their system copies) and the effect pictures (effect n at
// 2n - 2 and 2n - 1). Loaded when the play scene is entered; a missing picture leaves its surfaces
// empty and a line in the report log.
#pragma once

#include "base/Checked.h"
#include "gfx/Surface.h"

extern CheckedVector<DDSURFACEDATA> g_vDedicatedSurfaces;
extern CheckedVector<DDSURFACEDATA> g_vSwordSurfaces;
extern CheckedVector<DDSURFACEDATA> g_vEffectSurfaces;

void LoadDedicatedBitmaps();
void LoadSwordImages();
void LoadEffectImages();
void ReleasePlayImages();

// DirectDraw: the collections' lost descriptors brought back, in the order the frame step restores
// them; 0 at the first that fails.
int RestorePlayImages();
