// The "DirectDraw" back-end's objects over SDL surfaces: the display (its depth and pixel layout),
// the display palette and the clipper. Every surface is an SDL surface of the display depth; 8-bit
// surfaces share the display palette, so blits between them copy palette numbers unchanged.
#pragma once
#include <cstdint>

#include "gfx/GfxTypes.h"
#include "platform/Win.h"

struct SDL_Surface;
struct SDL_Palette;

class IDirectDraw7 {
public:
    IDirectDraw7(int width, int height, int bpp);
    ~IDirectDraw7();
    IDirectDraw7(const IDirectDraw7&) = delete;
    IDirectDraw7& operator=(const IDirectDraw7&) = delete;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Bpp() const { return m_nBpp; }
    // The SDL pixel format of the depth (8: indexed; 16: RGB565; 24: B,G,R bytes; 32: XRGB).
    uint32_t SdlFormat() const;
    // A zero-filled surface of the display depth; null on failure.
    SDL_Surface* CreateSurface(int width, int height);
    void ReleaseSurface(SDL_Surface* surface);
    int LiveSurfaces() const { return m_nLiveSurfaces; }
    SDL_Palette* Palette() const { return m_lpPalette; }
    void SetPalette(SDL_Palette* palette) { m_lpPalette = palette; }

private:
    int m_nWidth, m_nHeight, m_nBpp;
    int m_nLiveSurfaces = 0;
    SDL_Palette* m_lpPalette = nullptr;  // the display palette (8-bit), owned by lpDDPalette
};

// The display palette: its entries go to the presenter on every change.
class IDirectDrawPalette {
public:
    IDirectDrawPalette(const PALETTEENTRY entries[256]);
    ~IDirectDrawPalette();
    IDirectDrawPalette(const IDirectDrawPalette&) = delete;
    IDirectDrawPalette& operator=(const IDirectDrawPalette&) = delete;

    int SetEntries(int first, int count, const PALETTEENTRY* entries);
    int GetEntries(int first, int count, PALETTEENTRY* entries) const;
    SDL_Palette* Sdl() const { return m_lpPalette; }
    // Hands the entries to the surfaces' palette and to the presenter (again).
    void Publish();

private:
    PALETTEENTRY m_entries[256];
    SDL_Palette* m_lpPalette;
};

// The windowed clipper: the window it binds to and the client rectangle.
struct IDirectDrawClipper {
    HWND hWnd = nullptr;
    RECT rcClip{};
};

extern IDirectDraw7* lpDD;
extern IDirectDrawClipper* lpDDClipper;
extern IDirectDrawPalette* lpDDPalette;

// Tests: the DirectDraw start step with this code fails (0: none).
extern int g_nDDFailStepForTest;
