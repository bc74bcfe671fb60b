// The working palette, the transparent colour in its forms, palette blends and rotation, the
// per-pixel palette-index buffers and the 8-bit blend table.
#pragma once
#include <cstdint>
#include <memory>

#include "gfx/GfxTypes.h"
#include "gfx/Surface.h"

struct PIXELFORMAT;

constexpr int DD_PALETTE_SIZE = 256;
constexpr int BLEND_TABLE_SIZE = 65536;
// Flags of entries read from an 8-bit file in Direct3D mode.
constexpr uint8_t PALETTE_FLAG_FROM_FILE = 255;

extern PALETTEENTRY PaletteEntries[DD_PALETTE_SIZE];
extern PALETTEENTRY PaletteBackup[DD_PALETTE_SIZE];
// DirectDraw: the colour-key value of keyed surfaces (a pixel of the display depth); 0 in Direct3D.
extern uint32_t g_dwDDColorKey;
extern uint8_t BlendTable[BLEND_TABLE_SIZE];

bool DDLoadPaletteFromFile(PALETTEENTRY* palette, const char* path, int windowMode);
void DDSetPalette_UnPal(PALETTEENTRY* palette, DDSURFACEDATA* sd);
void DDReadPixelFormat(PIXELFORMAT* format);
uint32_t PalNumToRGB(uint32_t palNum);
uint32_t DDPalToRGB16(const PALETTEENTRY* entry);
int DDSetTransmit(const char* path);
void DDSetTransmitRGB(uint8_t red, uint8_t green, uint8_t blue);
void DDBlendPalette(PALETTEENTRY* dst, int first, int last, int factor, uint8_t red, uint8_t green, uint8_t blue,
                    const PALETTEENTRY* src);
void DDRotatePalette(PALETTEENTRY* dst, int first, int last, int count, int direction, const PALETTEENTRY* src);
bool DDBuildPaletteIndex(std::unique_ptr<uint8_t[]>* buffer, DDSURFACEDATA* sd);
bool DDLoadBlendTable(uint8_t* table, const char* path);
// DirectDraw at 8 bits: sets the display palette on the primary surface again, so the next frame
// (and the last one, shown again) goes through it. 0 when there is no such palette.
int DDSetPrimaryPalette();
