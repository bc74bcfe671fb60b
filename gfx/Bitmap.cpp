/*
 * Reads picture files into memory and fills surfaces from them, as Direct3D textures when lpDTCon
 * is set and as DirectDraw surfaces otherwise. DDCreateSurfaceFromFile picks the back-end under
 * the DD lock. The Direct3D path takes the size from cBitmapFile and lets D3DX read the file again
 * for the pixels, while the DirectDraw path creates a surface and has CopyBitmap convert the
 * pixels to its depth. The descriptor remembers path and mirror sizes, which DDReloadBitmap feeds
 * back to CopyBitmap. Mirrored sheets are flipped cell by cell, during the copy in DirectDraw and
 * by blits from a temporary surface in Direct3D.
 */
#include "gfx/Bitmap.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/PictureFile.h"
#include "gfx/PixelConvert.h"
#include "gfx/SpriteBatch.h"
#include "platform/Files.h"

// Fills the size, then for palette pictures the colour table and indices, then argb for both
// kinds. A false return can leave some fields already set, so callers must drop the object when it
// fails.
bool cBitmapFile::Load(const char* projectPath) {
    if (!projectPath || !*projectPath) return false;
    const std::string real = platform::ResolveProjectPath(projectPath);
    SDL_Surface* s = LoadPictureFile(real.c_str());
    if (!s) return false;
    nWidth = s->w;
    nHeight = s->h;
    nDepth = s->format->BitsPerPixel;
    nColors = 0;
    if (s->format->palette && nDepth <= 8) {
        nDepth = 8;
        nColors = std::min(s->format->palette->ncolors, 256);
        for (int i = 0; i < nColors; ++i) {
            const SDL_Color& c = s->format->palette->colors[i];
            colorTable[i] = {c.r, c.g, c.b, 0};
        }
        indices.resize(static_cast<size_t>(nWidth) * nHeight);
        SDL_LockSurface(s);
        // Rows are copied one at a time because the surface's pitch may be wider than the picture,
        // while indices is packed with exactly nWidth bytes per row.
        for (int y = 0; y < nHeight; ++y)
            std::memcpy(indices.data() + static_cast<size_t>(y) * nWidth,
                        static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, nWidth);
        SDL_UnlockSurface(s);
    }
    SDL_Surface* a = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The source surface is released before the conversion is checked, so the failing path has
    // nothing left to free.
    SDL_FreeSurface(s);
    if (!a) return false;
    argb.resize(static_cast<size_t>(nWidth) * nHeight);
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(argb.data() + static_cast<size_t>(y) * nWidth,
                    static_cast<const uint8_t*>(a->pixels) + static_cast<size_t>(y) * a->pitch,
                    static_cast<size_t>(nWidth) * 4);
    SDL_FreeSurface(a);
    // For paths that IsBitmapPath accepts, the alpha byte is forced to 255, so 0x00123456 becomes
    // 0xFF123456. Other files keep the alpha they carry.
    if (IsBitmapPath(real.c_str()))
        for (uint32_t& p : argb) p |= 0xFF000000u;
    return true;
}

namespace {

// Where source column (row) i lands: mirrored within cells of the given size, or in place. -1 ends
// the row (column): a partial last cell is not copied, and nothing goes past the surface.
std::vector<int> MirrorMap(int sourceSize, int cell, int surfaceSize) {
    std::vector<int> map(static_cast<size_t>(sourceSize), -1);
    for (int i = 0; i < sourceSize; ++i) {
        // With cell 4, columns 0, 1, 2, 3 land on 3, 2, 1, 0 and column 4 lands on 7. A cell of 0
        // or less keeps the column in place.
        const int to = cell > 0 ? cell * (i / cell) + (cell - 1 - i % cell) : i;
        // In a 10-wide picture on a 10-wide surface with cell 4, column 8 would land on 11, so the
        // loop stops and columns 8 and 9 stay -1.
        if (to >= surfaceSize) break;
        map[i] = to;
    }
    return map;
}

// Walks the picture in file order and scatters each pixel to its mapped place. The convert
// callback gets a flat index, y * nWidth + x, which fits both argb and indices. Pixel must have
// the byte size of one surface pixel, since columns are reached by plain pointer steps.
template <typename Pixel, typename Convert>
void CopyMapped(const cBitmapFile& bmp, uint8_t* bits, int pitchBytes, int surfW, int surfH, int mirrorW,
                int mirrorH, Convert convert) {
    const std::vector<int> xs = MirrorMap(bmp.nWidth, mirrorW, surfW);
    const std::vector<int> ys = MirrorMap(bmp.nHeight, mirrorH, surfH);
    for (int y = 0; y < bmp.nHeight; ++y) {
        if (ys[y] < 0) break;
        Pixel* row = reinterpret_cast<Pixel*>(bits + static_cast<size_t>(ys[y]) * pitchBytes);
        const size_t base = static_cast<size_t>(y) * bmp.nWidth;
        // Without a horizontal mirror the map would be the identity cut at the surface's width, so
        // a straight loop gives the same result without the lookup.
        if (mirrorW <= 0) {
            const int w = std::min(bmp.nWidth, surfW);
            for (int x = 0; x < w; ++x) row[x] = convert(base + x);
            continue;
        }
        for (int x = 0; x < bmp.nWidth; ++x) {
            if (xs[x] < 0) break;
            row[xs[x]] = convert(base + x);
        }
    }
}

// The 16-bit pixel of an 8-bit colour scaled into the display's fields.
inline uint32_t PackScaled16(uint32_t argb) {
    // The product is formed before the division, or the integer result would nearly always be 0.
    // With a field maximum of 31, a channel of 200 gives 6200 / 255 = 24, and 255 gives exactly
    // 31.
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (r * PixelFormat.nRMax / 255) << PixelFormat.nRShift | (g * PixelFormat.nGMax / 255) << PixelFormat.nGShift |
           (b * PixelFormat.nBMax / 255) << PixelFormat.nBShift;
}

// What a plain 16-bit copy gives: the top bits of each channel.
inline uint32_t PackTruncated16(uint32_t argb) {
    // The field's width is counted from its maximum: 31 needs 5 bits, so the channel is shifted
    // right by 3, and 200 gives 25 where PackScaled16 gives 24.
    auto field = [](uint32_t c, int max) {
        int bits = 0;
        while ((1 << bits) <= max) ++bits;
        return c >> (8 - bits);
    };
    return field((argb >> 16) & 0xFF, PixelFormat.nRMax) << PixelFormat.nRShift |
           field((argb >> 8) & 0xFF, PixelFormat.nGMax) << PixelFormat.nGShift |
           field(argb & 0xFF, PixelFormat.nBMax) << PixelFormat.nBShift;
}

// Picks the index buffer of whichever back-end record the descriptor has. An index is built only
// on request and only for depths other than 8; otherwise an older one is freed, so it cannot
// outlive the picture it described. The flag is only ever lowered, so the caller starts it at
// true.
void StorePaletteIndex(DDSURFACEDATA* sd, int palIndex, int depth, bool* ok) {
    std::unique_ptr<uint8_t[]>* buffer = sd->lpDT ? &sd->lpDT->lpPalIndex : (sd->lpDDS ? &sd->lpDDS->lpPalIndex : nullptr);
    if (!buffer) return;
    if (palIndex && depth != 8) {
        if (!DDBuildPaletteIndex(buffer, sd)) *ok = false;
    } else {
        buffer->reset();
    }
}

// Loads a picture into a texture, or for an alias records just its size. A restoring call keeps
// the names, texture id and vertex buffer of the first load and renews what hangs on the texture.
int CreateFromFileD3D(DDSURFACEDATA* sd, const char* path, int colorKey, int depth, int ddMemory, int d3dMemory,
                      int alias, int palIndex, int mirrorWidth, int mirrorHeight, int restoring) {
    DDAllocSurfaceRecord(sd);
    DTDATA* dt = sd->lpDT;
    if (!restoring) {
        CopyName(sd->szName, "OffScreenFromFile");
        CopyName(sd->szFile, path);
        dt->nMemoryType = d3dMemory;
        // These pointers are cleared, not released, so a first load expects a record that owns no
        // texture or surface.
        dt->lpSurface = nullptr;
        dt->lpSystemSurface = nullptr;
        dt->lpTexture = nullptr;
        dt->bColorKey = colorKey == 1;
        if (!alias) {
            dt->nTextureId = lpDTCon->nNextTextureId++;
            const HRESULT hr = lpDevice->CreateVertexBuffer(DT_QUAD_VERTICES * DT_VERTEX_SIZE, D3DUSAGE_WRITEONLY,
                                                            D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                                            D3DPOOL_MANAGED, &dt->lpVertexBuffer, nullptr);
            if (Failed(hr)) {
                ReportLog("CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
                return 0;
            }
        }
    }
    cBitmapFile bmp;
    if (!bmp.Load(path)) {
        if (path && *path) ReportLog("LoadImage Err %s", path);
        return LOADIMAGE_ERR;
    }
    if (!alias) {
        int texWidth = bmp.nWidth, texHeight = bmp.nHeight;
        // The texture may get another size than the picture. The descriptor keeps both: nWidth and
        // nHeight from the file, nTexWidth and nTexHeight from the finished surface.
        DDAdjustTextureSize(&texWidth, &texHeight);
        if (!DDCheckTextureSize(texWidth, texHeight))
            ReportLog("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", path);
        // Every pixel of the transparent colour becomes fully transparent, keyed slot or not.
        uint32_t key;
        // D3DX compares the key with the whole ARGB value, so the alpha byte must be 255 to match
        // opaque pixels. Red 255, green 0, blue 255 gives 0xFFFF00FF.
        if (depth == 16)
            key = 0xFF000000u | uint32_t(lpDTCon->rgbSource16.rgbtRed) << 16 |
                  uint32_t(lpDTCon->rgbSource16.rgbtGreen) << 8 | lpDTCon->rgbSource16.rgbtBlue;
        else
            key = 0xFF000000u | uint32_t(lpDTCon->rgbTransmit.rgbtRed) << 16 |
                  uint32_t(lpDTCon->rgbTransmit.rgbtGreen) << 8 | lpDTCon->rgbTransmit.rgbtBlue;
        if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
            DebugLog("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
            dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
        }
        const std::string real = platform::ResolveProjectPath(path);
        if (dt->lpTexture && !restoring) {
            dt->lpTexture->Release();
            dt->lpTexture = nullptr;
        }
        HRESULT hr;
        if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
            dt->bRenderTarget = 0;
            // The old texture goes before the new one is made, so both never need memory together,
            // and the pointer is null if creation fails.
            if (dt->lpTexture) {
                dt->lpTexture->Release();
                dt->lpTexture = nullptr;
            }
            hr = D3DXCreateTextureFromFileExA(lpDevice, real.c_str(), texWidth, texHeight, 1, 0, lpDTCon->TextureFormat,
                                              D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, key, nullptr, nullptr,
                                              &dt->lpTexture);
            if (hr == D3DERR_OUTOFVIDEOMEMORY) {
                ReportLog("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", path);
                // Changing the type here sends the same call into the system-memory block below,
                // and the record keeps the new type for later restores.
                dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
            } else if (Failed(hr)) {
                ReportLog("テクスチャの作成に失敗。(%s)", path);
                return hr;
            }
        }
        // A system-memory texture survives a device reset, so a restore that still has one keeps
        // it and skips reading the file.
        if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && (!restoring || !dt->lpTexture)) {
            dt->bRenderTarget = 0;
            hr = D3DXCreateTextureFromFileExA(lpDevice, real.c_str(), texWidth, texHeight, 1, D3DUSAGE_DYNAMIC,
                                              lpDTCon->TextureFormat, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE, D3DX_DEFAULT,
                                              key, nullptr, nullptr, &dt->lpTexture);
            if (Failed(hr)) {
                ReportLog("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(hr), path);
                // Only a first load treats this failure as fatal and asks the program to close; a
                // restore just returns the code.
                if (!restoring) {
                    if (!lpDTCon->strTextureFailText.empty()) ErrorBoxText(lpDTCon->strTextureFailText.c_str());
                    RequestClose();
                }
                return hr;
            }
        }
        // Stops a record whose memory type matched neither block above and so got no texture.
        if (!dt->lpTexture) return E_FAIL;
        // GetSurfaceLevel hands out a new reference, so the previous one must be given back first.
        if (dt->lpSurface) dt->lpSurface->Release();
        dt->lpSurface = nullptr;
        dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
        dt->lpSurface->GetDesc(&dt->desc);
        sd->nWidth = bmp.nWidth;
        sd->nHeight = bmp.nHeight;
        sd->nTexWidth = static_cast<int>(dt->desc.Width);
        sd->nTexHeight = static_cast<int>(dt->desc.Height);
        if (mirrorWidth || mirrorHeight) {
            // The plain picture is loaded into a temporary descriptor and flipped from there into
            // sd. Its mirror sizes are 0, which ends the recursion after one level. The DD lock is
            // taken again on the same thread, so it must allow nesting.
            DDSURFACEDATA temp{};
            const int r = DDCreateSurfaceFromFile(&temp, path, colorKey, depth, ddMemory, dt->nMemoryType, 0, palIndex,
                                                  0, 0, 0);
            bool mirrored = r == 0 && DDBuildMirror(sd, &temp, mirrorWidth, mirrorHeight);
            // Runs whether or not the mirror worked: temp lives on the stack, and its own load
            // entered it in RestoreList.
            DDReleaseSurface(&temp);
            if (!mirrored) {
                ReportLog("CreateMirror Err");
                return 1;
            }
        }
        // The list holds plain pointers, each at most once, so a descriptor must stay at its
        // address while it is listed.
        if (!restoring && std::find(RestoreList.begin(), RestoreList.end(), sd) == RestoreList.end())
            RestoreList.push_back(sd);
    } else {
        // An alias owns no texture, so its texture size is simply the picture's size.
        sd->nWidth = sd->nTexWidth = bmp.nWidth;
        sd->nHeight = sd->nTexHeight = bmp.nHeight;
    }
    sd->nMirrorWidth = mirrorWidth;
    sd->nMirrorHeight = mirrorHeight;
    sd->nDDMemory = ddMemory;
    bool ok = true;
    StorePaletteIndex(sd, palIndex, depth, &ok);
    return 0;
}

// Loads the picture here for its size only; CopyBitmap then opens the file again for the pixels.
int CreateFromFileDD(DDSURFACEDATA* sd, const char* path, int colorKey, int depth, int ddMemory, int palIndex,
                     int mirrorWidth, int mirrorHeight) {
    cBitmapFile bmp;
    if (!bmp.Load(path)) {
        DebugLog("%s", path ? path : "");
        return LOADIMAGE_ERR;
    }
    if (!DDCreateSurface(sd, bmp.nWidth, bmp.nHeight, colorKey, ddMemory, 0, 0, 0)) return CREATESURFACE_ERR;
    // A false result also covers a palette index that could not be built. The surface created
    // above stays in sd, so the caller still has to release it.
    if (!CopyBitmap(sd, path, depth, palIndex, mirrorWidth, mirrorHeight)) return LOADIMAGE_ERR;
    sd->nWidth = sd->nTexWidth = bmp.nWidth;
    sd->nHeight = sd->nTexHeight = bmp.nHeight;
    sd->nMirrorWidth = mirrorWidth;
    sd->nMirrorHeight = mirrorHeight;
    CopyName(sd->szFile, path);
    sd->nDDMemory = ddMemory;
    return 0;
}

}  // namespace

// Without lpDTCon, the arguments d3dMemory, alias and restoring have no effect.
int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* path, int colorKey, int depth, int ddMemory,
                            int d3dMemory, int alias, int palIndex, int mirrorWidth, int mirrorHeight, int restoring) {
    DDGuard guard(DDMutex());
    if (!sd) return CREATESURFACE_ERR;
    if (lpDTCon) {
        if (!lpDevice) return CREATESURFACE_ERR;
        return CreateFromFileD3D(sd, path, colorKey, depth, ddMemory, d3dMemory, alias, palIndex, mirrorWidth,
                                 mirrorHeight, restoring);
    }
    return CreateFromFileDD(sd, path, colorKey, depth, ddMemory, palIndex, mirrorWidth, mirrorHeight);
}

bool CopyBitmap(DDSURFACEDATA* sd, const char* path, int depth, int palIndex, int mirrorWidth, int mirrorHeight) {
    // Direct3D and an empty path count as success with nothing touched, so reloading a surface
    // that never came from a file is not an error.
    if (lpDTCon || !path || !*path) return true;
    DDGuard guard(DDMutex());
    cBitmapFile bmp;
    if (!bmp.Load(path)) return false;
    if (!sd || !sd->lpDDS || !sd->lpDDS->lpSurface) return false;
    SDL_Surface* s = sd->lpDDS->lpSurface;
    {
        // The inner block ends the lock before the descriptor and its palette index are updated.
        cSurfaceLock lock(sd, depth);
        if (lock.IsLocked()) {
            uint8_t* bits = static_cast<uint8_t*>(lock.Bits());
            const int pitch = s->pitch;
            if (depth == 8) {
                // Only the 8-bit copy insists on equal sizes; the other depths clip to the
                // surface. On a mismatch the pixels stay as they were.
                if (bmp.nWidth != s->w || bmp.nHeight != s->h) {
                    DebugLog("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", path, s->w, s->h, bmp.nWidth, bmp.nHeight);
                } else if (bmp.nDepth == 8) {
                    // Palette numbers are copied as they are, without matching colours, so the
                    // surface has to use the picture's palette to look right.
                    CopyMapped<uint8_t>(bmp, bits, pitch, s->w, s->h, mirrorWidth, mirrorHeight,
                                        [&](size_t i) { return bmp.indices[i]; });
                } else {
                    // A true-colour picture in 8-bit mode: the nearest display-palette colour.
                    SDL_Palette* pal = s->format->palette;
                    CopyMapped<uint8_t>(bmp, bits, pitch, s->w, s->h, mirrorWidth, mirrorHeight, [&](size_t i) {
                        const uint32_t p = bmp.argb[i];
                        return static_cast<uint8_t>(pal ? SDL_MapRGB(s->format, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) : 0);
                    });
                }
            } else if (depth == 16 && bmp.nDepth >= 24) {
                const RGBTRIPLE src16 = lpDDCon ? lpDDCon->rgbSource16 : RGBTRIPLE{};
                // Both sides are compared without alpha, and before packing, because several
                // 24-bit colours share one 16-bit value.
                const uint32_t sourceKey = uint32_t(src16.rgbtRed) << 16 | uint32_t(src16.rgbtGreen) << 8 | src16.rgbtBlue;
                const uint32_t key = g_dwDDColorKey;
                // In a 5-6-5 layout with key 0xF81F, colour 0xFF04FF also packs to 0xF81F and is
                // stored as 0xF81E. Blue already at its maximum is lowered, since adding 1 would
                // carry into green; this relies on blue starting at bit 0.
                const uint32_t blueFull = static_cast<uint32_t>(PixelFormat.nBMax) << PixelFormat.nBShift;
                CopyMapped<uint16_t>(bmp, bits, pitch, s->w, s->h, mirrorWidth, mirrorHeight, [&](size_t i) {
                    const uint32_t p = bmp.argb[i] & 0xFFFFFF;
                    if (p == sourceKey) return static_cast<uint16_t>(key);
                    uint32_t v = PackScaled16(p);
                    // Only the transparent colour may give the key value: its near twin moves by one.
                    if (v == key) v = (v & blueFull) == blueFull ? v - 1 : v + 1;
                    return static_cast<uint16_t>(v);
                });
            } else if (depth == 16) {
                // Palette pictures take the truncating conversion and get no key handling, so a
                // colour that packs to the key value keeps it.
                CopyMapped<uint16_t>(bmp, bits, pitch, s->w, s->h, mirrorWidth, mirrorHeight,
                                     [&](size_t i) { return static_cast<uint16_t>(PackTruncated16(bmp.argb[i])); });
            } else if (depth == 24) {
                // Three single bytes have no padding, so stepping a Bgr pointer moves exactly one
                // 24-bit pixel. Colour 0x112233 is stored as 33 22 11.
                struct Bgr {
                    uint8_t b, g, r;
                };
                CopyMapped<Bgr>(bmp, bits, pitch, s->w, s->h, mirrorWidth, mirrorHeight, [&](size_t i) {
                    const uint32_t p = bmp.argb[i];
                    return Bgr{static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16)};
                });
            } else if (depth == 32) {
                CopyMapped<uint32_t>(bmp, bits, pitch, s->w, s->h, mirrorWidth, mirrorHeight,
                                     [&](size_t i) { return bmp.argb[i] & 0xFFFFFFu; });
            }
        }
    }
    // A picture larger than its surface (a file replaced since) is described by what was copied.
    sd->nWidth = sd->nTexWidth = std::min(bmp.nWidth, s->w);
    sd->nHeight = sd->nTexHeight = std::min(bmp.nHeight, s->h);
    sd->nMirrorWidth = mirrorWidth;
    sd->nMirrorHeight = mirrorHeight;
    CopyName(sd->szFile, path);
    bool ok = true;
    StorePaletteIndex(sd, palIndex, depth, &ok);
    // False here means only that the palette index failed; the pixels and the descriptor are
    // already updated.
    return ok;
}

// Mirrors in the horizontal direction only, and only for Direct3D, since CopyBitmap already
// mirrors for DirectDraw. Having nothing to do counts as success.
bool DDBuildMirror(DDSURFACEDATA* dst, DDSURFACEDATA* src, int mirrorWidth, int mirrorHeight) {
    if (!lpDTCon || mirrorWidth <= 0 || mirrorHeight != 0) return true;
    if (!dst || !src || !dst->lpDT || !src->lpDT || !dst->lpDT->lpSurface || !src->lpDT->lpSurface) return true;
    if (dst->lpDT->bRenderTarget) {
        lpDevice->ColorFill(dst->lpDT->lpSurface, nullptr, 0);
        DDRestoreRenderTarget();
    }
    // Each whole cell read leftwards from its right edge into its own place; a texture that cannot
    // be a render target takes the blit's pixel copy, which mirrors as well.
    const int cells = src->nWidth / mirrorWidth;
    for (int k = 0; k < cells; ++k)
        DDBlt(dst, k * mirrorWidth, 0, mirrorWidth, src->nHeight, src, (k + 1) * mirrorWidth, 0, -mirrorWidth,
              src->nHeight, 0);
    return true;
}

bool DDReloadBitmap(DDSURFACEDATA* sd, int depth) {
    if (lpDTCon) return true;
    if (!sd) return false;
    // Noted before the copy, which replaces or frees the index, so a surface that had one gets it
    // rebuilt.
    const bool hasIndex = sd->lpDDS && sd->lpDDS->lpPalIndex;
    char file[DD_PATH_MAX];
    // CopyBitmap writes its path argument back into sd->szFile, so it is given a separate copy
    // instead of the field itself.
    CopyName(file, sd->szFile);
    return CopyBitmap(sd, file, depth, hasIndex ? 1 : 0, sd->nMirrorWidth, sd->nMirrorHeight);
}

// Returns whether the picture can be loaded, and sets the flag to 1 when it exceeds either limit.
// A size equal to the limit still fits.
int DDProbeBitmapSize(int* flag, const char* path, int maxWidth, int maxHeight) {
    // In Direct3D the flag is left untouched, so the caller must give it a value beforehand.
    if (lpDTCon) return 1;
    cBitmapFile bmp;
    if (!bmp.Load(path)) {
        if (flag) *flag = 0;
        return 0;
    }
    if (flag) *flag = (bmp.nWidth > maxWidth || bmp.nHeight > maxHeight) ? 1 : 0;
    return 1;
}
