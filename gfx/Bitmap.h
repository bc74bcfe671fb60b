// Bitmap loading: surfaces filled from picture files (BMP, PNG, JPEG, TGA) for both back-ends,
// mirrored cell sheets, reloading and the size probe. Paths are project paths.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/GfxTypes.h"
#include "gfx/Surface.h"

int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* path, int colorKey, int depth, int ddMemory,
                            int d3dMemory, int alias, int palIndex, int mirrorWidth, int mirrorHeight, int restoring);
bool CopyBitmap(DDSURFACEDATA* sd, const char* path, int depth, int palIndex, int mirrorWidth, int mirrorHeight);
bool DDBuildMirror(DDSURFACEDATA* dst, DDSURFACEDATA* src, int mirrorWidth, int mirrorHeight);
bool DDReloadBitmap(DDSURFACEDATA* sd, int depth);
int DDProbeBitmapSize(int* flag, const char* path, int maxWidth, int maxHeight);

// A picture file as the loaders see it: its size, its depth in the file (8 for palette pictures),
// its colour table, and its pixels as 0xAARRGGBB (alpha 255 where the file has none) and, for
// palette pictures, as palette numbers.
struct cBitmapFile {
    int nWidth = 0;
    int nHeight = 0;
    int nDepth = 0;
    int nColors = 0;
    PALETTEENTRY colorTable[256]{};
    std::vector<uint32_t> argb;
    std::vector<uint8_t> indices;

    bool Load(const char* projectPath);
};
