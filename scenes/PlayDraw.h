// Pieces of the play frame's drawing that tests check on their own.
#pragma once

class cStageBg;

// The source point of a background picture's tiles for the camera (camX rounded, camY truncated),
// in [0, w) x [0, h).
void BackgroundOrigin(const cStageBg& bg, double camX, double camY, int w, int h, int* x, int* y);
// The Z-layer pass a layer number belongs to (damaged numbers: the nearest layer).
int ZLayerOf(int z);
// The pass of placed objects, which have no layer of their own: the characters' default layer.
constexpr int PLACED_OBJECT_LAYER = 3;
