// Pixel effects that ordinary blits cannot give: half blends, tints, recolouring, box blur, mosaic,
// circular window, lens and rotation. Where the destination can be rendered to in Direct3D mode some
// are drawn as one textured quad; every other case works pixel by pixel on locked surfaces.
#pragma once
#include <cstdint>

#include "gfx/GfxTypes.h"
#include "gfx/Surface.h"

// Flags of the software effects.
constexpr int DDEFFECT_COLORKEY = 1;

uint8_t DDBlendBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int nSrcX,
                   int nSrcY, int nFlags, const uint8_t* lpBlendTable, int nAlpha);
uint8_t DDBlendBlt50(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD,
                     int nSrcX, int nSrcY, int nFlags, const uint8_t* lpBlendTable);
uint8_t DDTintBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int nSrcX,
                  int nSrcY, int nFlags, const PALETTEENTRY* lpPalette, const uint8_t* lpBlendTable, int nPalNum,
                  int nLevel, void* lpReserved);
int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue);
int DDChangeColorBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD,
                     int nAlpha, uint8_t bRed, uint8_t bGreen, uint8_t bBlue);

uint8_t DDBlurBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nHalfWidth, int nHalfHeight,
                  DDSURFACEDATA* lpSrcSD, int nSrcX, int nSrcY, int nFlags, void* lpReserved);
uint8_t DDMosaicBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nSize, DDSURFACEDATA* lpSrcSD,
                    int nSrcX, int nSrcY, int nFlags, void* lpReserved);
// As DDMosaicBlt, each block filled with the average colour of its opaque source pixels.
uint8_t DDMosaicAvgBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nSize,
                       DDSURFACEDATA* lpSrcSD, int nSrcX, int nSrcY, int nFlags, void* lpReserved);
void DDCircleBlt(DDSURFACEDATA* lpDstSD, int nCenterX, int nCenterY, int nLimitW, int nLimitH, int nRadius, int nBand,
                 DDSURFACEDATA* lpSrcSD, int nSrcCenterX, int nSrcCenterY, int nBltFlags);
uint8_t DDLensBlt(DDSURFACEDATA* lpDstSD, int nCenterX, int nCenterY, int nRadius, int nDepth, DDSURFACEDATA* lpSrcSD,
                  int nSrcCenterX, int nSrcCenterY, int nFlags, int bClearOutside, void* lpReserved);
uint8_t DDRotateBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nPivotX, int nPivotY,
                    int nAngle, DDSURFACEDATA* lpSrcSD, int nSrcX, int nSrcY, int nFlags);

// One horizontal strip of the circular window: source rectangle and destination top-left.
struct DDCIRCLESTRIP {
    int nSrcX, nSrcY, nWidth, nHeight;
    int nDstX, nDstY;
};
// The strips DDCircleBlt draws, in drawing order; returns their number (at most nMax are stored).
int DDCircleStrips(int nCenterX, int nCenterY, int nLimitW, int nLimitH, int nRadius, int nBand, int nSrcWidth,
                   int nSrcCenterX, int nSrcCenterY, DDCIRCLESTRIP* lpStrips, int nMax);
