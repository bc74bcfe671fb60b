/*
 * Fills palettes from picture files, picks the transparent colour from a picture's corner, and
 * converts between palette numbers, colours and device pixels. Nearly all of it splits on lpDTCon
 * (set means Direct3D, null means DirectDraw) and then on g_nDDBpp. The 16-bit paths take their
 * shifts and maxima from the shared PixelFormat record, which must be filled before they run. The
 * loader writes to the array it is given, while PalNumToRGB and DDBuildPaletteIndex look up
 * PaletteEntries, so that array has to be loaded first. Blending and rotating take no lock and
 * work on the arrays passed in.
 */
#include "gfx/Palette.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "base/Log.h"
#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "platform/Files.h"

// PalNumToRGB and DDBuildPaletteIndex read this array. In 16-bit DirectDraw its channels are raw
// pixel fields rather than 0 to 255, see DDSetPalette_UnPal.
PALETTEENTRY PaletteEntries[DD_PALETTE_SIZE];
PALETTEENTRY PaletteBackup[DD_PALETTE_SIZE];
uint32_t g_dwDDColorKey = 0;
uint8_t BlendTable[BLEND_TABLE_SIZE];

namespace {

// A palette picture carries its colours as a block of 16 x 16 single pixels starting at row 8, one
// pixel for each of the 256 entries.
constexpr int kGridTop = 8;
constexpr int kGridSize = 16;

// Widens a channel field to 0..255, rounding down: 24 of 31 gives 6120 / 31 = 197. A channel the
// format lacks has max 0 and gives 0 instead of a division by zero.
int ScaleTo8(uint32_t value, int max) { return max > 0 ? static_cast<int>(value * 255 / static_cast<uint32_t>(max)) : 0; }

// Loads a picture into a temporary descriptor as the palette and transparent-colour readers do:
// no colour key, the display depth, system memory.
bool LoadTemporary(DDSURFACEDATA* temp, const char* path) {
    *temp = DDSURFACEDATA{};
    // Asking for g_nDDBpp matters: the callers lock the surface at that depth and read its pixels
    // with the matching width.
    const int r = DDCreateSurfaceFromFile(temp, path, 0, g_nDDBpp, DDMEMORY_SYSTEM, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0);
    if (r == 0) return true;
    // A failed load is released here, so the caller releases the descriptor only after true.
    DDReleaseSurface(temp);
    return false;
}

// Range of a palette operation, kept inside the 256 entries.
bool ClampRange(int& first, int& last) {
    // Changes the caller's variables. -5..300 becomes 0..255, while 300..400 becomes 300..255,
    // which is empty and gives false.
    first = std::max(first, 0);
    last = std::min(last, DD_PALETTE_SIZE - 1);
    return first <= last;
}

}  // namespace

// Takes the colours from the file's own colour table, from the pixel grid, or from both, depending
// on mode and depth. The array needs room for 256 entries, since SetEntries and the grid reader
// cover that many.
bool DDLoadPaletteFromFile(PALETTEENTRY* palette, const char* path, int) {
    DDGuard guard(DDMutex());
    cBitmapFile bmp;
    if (!palette || !bmp.Load(path)) return false;
    bool tableTaken = false;
    // In Direct3D the table is a first layer. The grid is still read below and overwrites it,
    // except where a grid pixel has alpha 0, so those entries keep the table's colour.
    if (lpDTCon && bmp.nDepth == 8) {
        for (int i = 0; i < bmp.nColors; ++i) palette[i] = {bmp.colorTable[i].peRed, bmp.colorTable[i].peGreen,
                                                          bmp.colorTable[i].peBlue, PALETTE_FLAG_FROM_FILE};
    } else if (!lpDTCon && g_nDDBpp == 8 && bmp.nDepth == 8) {
        // Entries 0 to 9 and 246 to 255 are marked PC_EXPLICIT, as Windows keeps ten colours at
        // each end for itself. The 236 between them are PC_RESERVED, the flag for entries that may
        // be animated.
        for (int i = 0; i < bmp.nColors; ++i)
            palette[i] = {bmp.colorTable[i].peRed, bmp.colorTable[i].peGreen, bmp.colorTable[i].peBlue,
                          static_cast<uint8_t>(i >= 10 && i <= 245 ? PC_RESERVED : PC_EXPLICIT)};
        tableTaken = true;
    }
    if (!lpDTCon && g_nDDBpp == 8) {
        if (lpDDPalette) lpDDPalette->SetEntries(0, DD_PALETTE_SIZE, palette);
    } else if (!tableTaken) {
        DDSURFACEDATA temp;
        if (LoadTemporary(&temp, path)) {
            DDSetPalette_UnPal(palette, &temp);
            DDReleaseSurface(&temp);
        }
    }
    return true;
}

// Reads entry 16 * r + c from the pixel at column c, row 8 + r: entry 35 comes from column 3, row
// 10. The surface must have the display depth. At depths other than 16 and 32 the entries stay as
// they are.
void DDSetPalette_UnPal(PALETTEENTRY* palette, DDSURFACEDATA* sd) {
    if (!palette || !sd) return;
    cSurfaceLock lock(sd, g_nDDBpp);
    if (!lock.IsLocked()) {
        DebugLog("DDSetPalette_UnPal Lock Err");
        return;
    }
    // A picture smaller than the grid gives what it has; the other entries stay.
    const int cols = std::min(kGridSize, sd->nWidth);
    // A picture 20 rows high gives 12 grid rows, entries 0 to 191. With 8 rows or fewer the count
    // is zero or negative and the loop does not run.
    const int rows = std::min(kGridSize, sd->nHeight - kGridTop);
    const PIXELFORMAT& f = PixelFormat;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            PALETTEENTRY& e = palette[kGridSize * r + c];
            if (lpDTCon && g_nDDBpp == 16) {
                const uint32_t p = lock.Row<uint16_t>(kGridTop + r)[c];
                // A fully transparent pixel means "no colour here" and leaves the entry's earlier
                // value.
                if (!((p >> f.nAShift) & f.nAMax)) continue;
                e.peRed = static_cast<uint8_t>(ScaleTo8((p >> f.nRShift) & f.nRMax, f.nRMax));
                e.peGreen = static_cast<uint8_t>(ScaleTo8((p >> f.nGShift) & f.nGMax, f.nGMax));
                e.peBlue = static_cast<uint8_t>(ScaleTo8((p >> f.nBShift) & f.nBMax, f.nBMax));
            } else if (lpDTCon && g_nDDBpp == 32) {
                const uint32_t p = lock.Row<uint32_t>(kGridTop + r)[c];
                if (!(p >> 24)) continue;
                e = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                     static_cast<uint8_t>(p >> 24)};
            } else if (!lpDTCon && g_nDDBpp == 16) {
                // The fields are kept at device width, 0 to 31 for five bits, because DDPalToRGB16
                // shifts them straight back into place. Scaling them here would break that round
                // trip.
                const uint32_t p = lock.Row<uint16_t>(kGridTop + r)[c];
                e.peRed = static_cast<uint8_t>((p >> f.nRShift) & f.nRMax);
                e.peGreen = static_cast<uint8_t>((p >> f.nGShift) & f.nGMax);
                e.peBlue = static_cast<uint8_t>((p >> f.nBShift) & f.nBMax);
            } else if (!lpDTCon && g_nDDBpp == 32) {
                const uint32_t p = lock.Row<uint32_t>(kGridTop + r)[c];
                e = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                     static_cast<uint8_t>(p >> 24)};
            }
        }
    }
}

// Works out shifts and maxima from the display's SDL format. Direct3D leaves the record untouched.
// Alpha is fetched but not stored, so its fields keep their PIXELFORMAT defaults.
void DDReadPixelFormat(PIXELFORMAT* format) {
    if (lpDTCon || !lpDD || !format) return;
    // Counted from zero: a record left by an earlier start must not add its shifts to these.
    *format = PIXELFORMAT{};
    uint32_t rmask = 0, gmask = 0, bmask = 0, amask = 0;
    int bpp = 0;
    SDL_PixelFormatEnumToMasks(lpDD->SdlFormat(), &bpp, &rmask, &gmask, &bmask, &amask);
    // The shift is the position of the lowest set bit and the maximum is the mask moved down by
    // it: 0x07E0 gives shift 5 and max 63. An empty mask returns early, leaving both values at
    // their defaults.
    auto read = [bpp](uint32_t mask, int* shift, int* max) {
        if (!mask) return;
        while (*shift < bpp && !((mask >> *shift) & 1)) ++*shift;
        *max = static_cast<int>(mask >> *shift);
    };
    read(rmask, &format->nRShift, &format->nRMax);
    read(gmask, &format->nGShift, &format->nGMax);
    read(bmask, &format->nBShift, &format->nBMax);
}

// The result is in the form the current mode draws with: ARGB in Direct3D, the number itself at 8
// bits, a packed pixel at 16 bits, otherwise 0x00RRGGBB.
uint32_t PalNumToRGB(uint32_t palNum) {
    if (palNum > 255) {
        // Data can name numbers past the palette: they draw as colour 0 in every mode.
        DebugLog("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(palNum));
        if (lpDTCon) return 0;
        palNum = 0;
    }
    const PALETTEENTRY& e = PaletteEntries[palNum];
    if (lpDTCon) {
        // Number 0 is the transparent colour, whatever PaletteEntries[0] holds. The other numbers
        // get full alpha below.
        if (palNum == 0) return lpDTCon->dwTransmitClear;
        return 0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
    switch (g_nDDBpp) {
    case 8: return palNum;
    case 16: return DDPalToRGB16(&e);
    default: return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
}

// Packs channels that are already at device width: each is masked, not scaled. With shifts 11, 5
// and 0, red 31, green 0 and blue 1 give 0xF801. A null entry gives 0.
uint32_t DDPalToRGB16(const PALETTEENTRY* entry) {
    if (lpDTCon) {
        DebugLog("DDPalToRGB16はDirect3Dでは未対応");
        return 0;
    }
    if (!entry) return 0;
    const PIXELFORMAT& f = PixelFormat;
    return (uint32_t(entry->peBlue) & f.nBMax) << f.nBShift | (uint32_t(entry->peGreen) & f.nGMax) << f.nGShift |
           (uint32_t(entry->peRed) & f.nRMax) << f.nRShift;
}

// Takes the top-left pixel of the picture, as converted to the display depth, for the transparent
// colour. The file is also read on its own, because true-colour pictures are keyed by the colour
// before conversion. Returns 0 if the surface cannot be made or locked, leaving the key unchanged.
int DDSetTransmit(const char* path) {
    DDGuard guard(DDMutex());
    DDSURFACEDATA temp;
    if (!LoadTemporary(&temp, path)) {
        DebugLog("%s 作成失敗！", path ? path : "");
        return 0;
    }
    cBitmapFile bmp;
    const bool haveFile = bmp.Load(path) && bmp.nWidth > 0 && bmp.nHeight > 0;
    const uint32_t fileRgb = haveFile ? (bmp.argb[0] & 0xFFFFFFu) : 0;
    // RGBTRIPLE is ordered blue, green, red, so the low byte of the ARGB value comes first.
    const RGBTRIPLE fileTriple{static_cast<uint8_t>(fileRgb), static_cast<uint8_t>(fileRgb >> 8),
                               static_cast<uint8_t>(fileRgb >> 16)};
    {
        // The inner block ends the lock before the surface under it is released.
        cSurfaceLock lock(&temp, g_nDDBpp);
        if (!lock.IsLocked()) {
            DebugLog("Lock 失敗！");
            // The lock object is still alive on this path, so it is undone by hand before the
            // release.
            lock.Unlock();
            DDReleaseSurface(&temp);
            return 0;
        }
        const PIXELFORMAT& f = PixelFormat;
        if (lpDTCon && g_nDDBpp == 16) {
            const uint32_t p = lock.Row<uint16_t>(0)[0];
            if (bmp.nDepth == 8) {
                const PALETTEENTRY& c = bmp.colorTable[0];
                lpDTCon->rgbSource16 = {c.peBlue, c.peGreen, c.peRed};
            } else if (haveFile) {
                // A true-colour palette picture: its own corner colour is what the loader must key.
                lpDTCon->rgbSource16 = fileTriple;
            }
            // These are raw fields, 0 to 31 for five bits. The Direct3D branch of DDSetTransmitRGB
            // masks with the same maxima and shifts them back without scaling.
            DDSetTransmitRGB(static_cast<uint8_t>((p >> f.nRShift) & f.nRMax), static_cast<uint8_t>((p >> f.nGShift) & f.nGMax),
                             static_cast<uint8_t>((p >> f.nBShift) & f.nBMax));
            DebugLog("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
        } else if (lpDTCon) {
            const uint32_t p = lock.Row<uint32_t>(0)[0];
            DDSetTransmitRGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
        } else if (g_nDDBpp == 8) {
            g_dwDDColorKey = lock.Row<uint8_t>(0)[0];
        } else if (g_nDDBpp == 16) {
            g_dwDDColorKey = lock.Row<uint16_t>(0)[0];
            // True-colour pictures are keyed by this colour as the file has it (see CopyBitmap).
            if (lpDDCon && haveFile) lpDDCon->rgbSource16 = fileTriple;
        } else if (g_nDDBpp == 32) {
            const uint32_t p = lock.Row<uint32_t>(0)[0];
            g_dwDDColorKey = p;
            if (lpDDCon) lpDDCon->rgbTransmit = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16)};
        }
    }
    DDReleaseSurface(&temp);
    return 1;
}

// The channel range depends on the mode: the 16-bit Direct3D branch packs device-width fields,
// while 16-bit DirectDraw scales down from 0..255. DirectDraw at 8 bits changes nothing here.
void DDSetTransmitRGB(uint8_t red, uint8_t green, uint8_t blue) {
    // DDSetTransmit calls this with DDMutex already held, so the mutex must let the same thread
    // enter twice.
    DDGuard guard(DDMutex());
    const PIXELFORMAT& f = PixelFormat;
    if (lpDTCon) {
        lpDTCon->rgbTransmit = {blue, green, red};
        DebugLog("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
                 red, green, blue);
        if (g_nDDBpp == 16 || g_nDDBpp == 32) {
            lpDTCon->dwTransmitClear = 0;
            // Two forms are kept: the clear one is 0, and the opaque one has full alpha, so it can
            // be compared with pixels not yet keyed.
            lpDTCon->dwTransmitOpaque = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
            lpDTCon->wTransmit_16 = 0;
            g_dwDDColorKey = 0;
            if (g_nDDBpp == 16)
                lpDTCon->wTransmitOpaque16 = static_cast<uint16_t>(
                    (blue & f.nBMax) << f.nBShift | (green & f.nGMax) << f.nGShift | (red & f.nRMax) << f.nRShift |
                    (f.nAMax & 1) << f.nAShift);
            else
                lpDTCon->wTransmitOpaque16 = 0;
        }
        return;
    }
    if (g_nDDBpp == 32) {
        g_dwDDColorKey = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
        if (lpDDCon) lpDDCon->rgbTransmit = {blue, green, red};
    } else if (g_nDDBpp == 16) {
        // Scaling rounds down: red 200 with max 31 gives 6200 / 255 = 24, which the message below
        // shows widened again as 197.
        g_dwDDColorKey = (green * f.nGMax / 255) << f.nGShift | (blue * f.nBMax / 255) << f.nBShift |
                         (red * f.nRMax / 255) << f.nRShift;
        DebugLog("※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！");
        auto back = [&](int shift, int max) { return ScaleTo8((g_dwDDColorKey >> shift) & max, max); };
        DebugErrorBox("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)", static_cast<int>(g_dwDDColorKey), red, green, blue,
                      back(f.nRShift, f.nRMax), back(f.nGShift, f.nGMax), back(f.nBShift, f.nBMax));
    }
}

// Mixes src with one colour: factor 256 gives src unchanged, 0 gives the pure colour. Red 255 over
// an entry of 100 at factor 64 gives (255 * 192 + 100 * 64) >> 8 = 216. The factor is not clamped,
// so callers keep it within 0..256. Entries outside the range are left alone.
void DDBlendPalette(PALETTEENTRY* dst, int first, int last, int factor, uint8_t red, uint8_t green, uint8_t blue,
                    const PALETTEENTRY* src) {
    if (!dst || !src || !ClampRange(first, last)) return;
    for (int i = first; i <= last; ++i) dst[i] = src[i];
    for (int i = first; i <= last; ++i) {
        dst[i].peRed = static_cast<uint8_t>((red * (256 - factor) + src[i].peRed * factor) >> 8);
        dst[i].peGreen = static_cast<uint8_t>((green * (256 - factor) + src[i].peGreen * factor) >> 8);
        dst[i].peBlue = static_cast<uint8_t>((blue * (256 - factor) + src[i].peBlue * factor) >> 8);
        dst[i].peFlags = PC_RESERVED;
    }
}

// Unlike the blend, this writes the whole palette: entries outside the range, or the full array
// when the range or direction is invalid, are plain copies of src.
void DDRotatePalette(PALETTEENTRY* dst, int first, int last, int count, int direction, const PALETTEENTRY* src) {
    if (!dst || !src) return;
    if (g_nDDBpp != 8 && g_nDDBpp != 16 && g_nDDBpp != 32) return;
    PALETTEENTRY copy[DD_PALETTE_SIZE];
    // The private copy lets dst and src be the same array, since the rotation reads entries it may
    // already have overwritten.
    std::memcpy(copy, src, sizeof copy);
    std::memcpy(dst, copy, sizeof copy);
    if (!ClampRange(first, last) || (direction != 0 && direction != 1)) return;
    const int len = last - first + 1;
    // Brings counts of either sign or size into 0..len-1: with len 4, 5 becomes 1 and -1 becomes
    // 3.
    const int shift = ((count % len) + len) % len;
    if (shift == 0) return;
    for (int i = 0; i < len; ++i) {
        // Direction 0 moves colours up, 1 moves them down. For 10..13 shifted by 1, entry 10 takes
        // old 13 in direction 0 and old 11 in direction 1.
        const int from = direction == 0 ? (i - shift + len) % len : (i + shift) % len;
        dst[first + i] = copy[first + from];
    }
}

// Gives one palette number per pixel. Rows are PitchPixels apart, not nWidth, so a reader must
// step by the pitch. The caller's buffer is replaced only once the lock succeeds.
bool DDBuildPaletteIndex(std::unique_ptr<uint8_t[]>* buffer, DDSURFACEDATA* sd) {
    if (!buffer || !sd) return false;
    DDGuard guard(DDMutex());
    cSurfaceLock lock(sd, g_nDDBpp);
    if (!lock.IsLocked()) {
        OutOfMemory();
        return false;
    }
    const int pitch = lock.PitchPixels();
    const int height = sd->nHeight;
    const int width = std::min(sd->nWidth, pitch);
    // The trailing parentheses zero the buffer, so padding past the picture's width reads as entry
    // 0.
    buffer->reset(new uint8_t[static_cast<size_t>(height) * pitch]());
    uint8_t* out = buffer->get();
    const PIXELFORMAT& f = PixelFormat;
    // First entry of each colour, so each pixel is one look-up.
    std::unordered_map<uint32_t, uint8_t> first;
    // Runs downward so that the lowest number is written last and wins when two entries share a
    // colour.
    for (int i = DD_PALETTE_SIZE - 1; i >= 0; --i) {
        const PALETTEENTRY& e = PaletteEntries[i];
        uint32_t key;
        // The key must have the same form as the pixel key built below: a packed 16-bit pixel
        // here, 0xRRGGBB otherwise.
        if (!lpDTCon && g_nDDBpp == 16) key = DDPalToRGB16(&e);
        else key = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
        first[key] = static_cast<uint8_t>(i);
    }
    auto find = [&](uint32_t key) {
        auto it = first.find(key);
        // A colour the palette lacks becomes entry 0.
        return it == first.end() ? uint8_t{0} : it->second;
    };
    const bool keyed = sd->lpDT && sd->lpDT->bColorKey;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t key;
            if (lock.BytesPerPixel() == 2) {
                const uint32_t p = lock.Row<uint16_t>(y)[x];
                if (lpDTCon) {
                    // On a keyed texture, pixel 0 is a cleared one and must map to entry 0, even
                    // if another entry is black.
                    if (p == 0 && keyed) {
                        row[x] = 0;
                        continue;
                    }
                    // Uses the same rounding as DDSetPalette_UnPal, so entries read from a 16-bit
                    // grid match exactly.
                    key = uint32_t(ScaleTo8((p >> f.nRShift) & f.nRMax, f.nRMax)) << 16 |
                          uint32_t(ScaleTo8((p >> f.nGShift) & f.nGMax, f.nGMax)) << 8 |
                          uint32_t(ScaleTo8((p >> f.nBShift) & f.nBMax, f.nBMax));
                } else {
                    key = p;
                }
            } else if (lock.BytesPerPixel() == 3) {
                const uint8_t* p = lock.Row<uint8_t>(y) + 3 * x;
                key = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else if (lock.BytesPerPixel() == 4) {
                key = lock.Row<uint32_t>(y)[x] & 0xFFFFFFu;
            } else {
                // An 8-bit pixel already is a palette number and needs no look-up.
                key = lock.Row<uint8_t>(y)[x];
                row[x] = static_cast<uint8_t>(key);
                continue;
            }
            row[x] = find(key);
        }
    }
    return true;
}

bool DDLoadBlendTable(uint8_t* table, const char* path) {
    // Direct3D reports success without reading the file or touching the table, so true does not
    // mean the table was filled.
    if (lpDTCon) return true;
    if (!table || !path) return false;
    FILE* f = platform::OpenProjectFile(path, "rb");
    if (!f) return false;
    // A short table must not count as loaded: the previous one stays in use.
    std::unique_ptr<uint8_t[]> read(new uint8_t[BLEND_TABLE_SIZE]);
    const size_t got = std::fread(read.get(), 1, BLEND_TABLE_SIZE, f);
    std::fclose(f);
    if (got != BLEND_TABLE_SIZE) return false;
    std::memcpy(table, read.get(), BLEND_TABLE_SIZE);
    return true;
}

int DDSetPrimaryPalette() {
    DDGuard guard(DDMutex());
    // The conditions are tested before anything is changed, so a call in another mode has no
    // effect.
    if (lpDTCon || !lpDD || !lpDDPalette || g_nDDBpp != 8) return 0;
    if (!PrimarySD.lpDDS || !PrimarySD.lpDDS->lpSurface) return 0;
    lpDD->SetPalette(lpDDPalette->Sdl());
    // SDL surfaces share a palette by reference, so the primary surface and the display use one
    // palette object.
    SDL_SetSurfacePalette(PrimarySD.lpDDS->lpSurface, lpDDPalette->Sdl());
    lpDDPalette->Publish();
    return 1;
}
