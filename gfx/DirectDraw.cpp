/*
 * Backs a DirectDraw-style interface with SDL surfaces and one shared palette. IDirectDraw7 makes
 * surfaces in the display's depth and counts those still alive, so whatever CreateSurface returns
 * must go back through ReleaseSurface. IDirectDrawPalette holds the 256 entries, and a change to
 * them passes through Publish to the SDL palette and the presenter.
 */
#include "gfx/DirectDraw.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/Presenter.h"

IDirectDraw7* lpDD = nullptr;
IDirectDrawClipper* lpDDClipper = nullptr;
IDirectDrawPalette* lpDDPalette = nullptr;
int g_nDDFailStepForTest = 0;

IDirectDraw7::IDirectDraw7(int width, int height, int bpp) : m_nWidth(width), m_nHeight(height), m_nBpp(bpp) {}

IDirectDraw7::~IDirectDraw7() = default;

uint32_t IDirectDraw7::SdlFormat() const {
    switch (m_nBpp) {
    case 8: return SDL_PIXELFORMAT_INDEX8;
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_BGR24;
    default: return SDL_PIXELFORMAT_XRGB8888;
    }
}

SDL_Surface* IDirectDraw7::CreateSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, m_nBpp == 24 ? 24 : m_nBpp, SdlFormat());
    if (!s) return nullptr;
    // SDL counts references to a palette, so the surface holds its own; a later SetPalette reaches
    // only surfaces made after it.
    if (m_nBpp == 8 && m_lpPalette) SDL_SetSurfacePalette(s, m_lpPalette);
    // Blits copy pixels as they are; blending and colour keys are switched on where asked.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    ++m_nLiveSurfaces;
    return s;
}

void IDirectDraw7::ReleaseSurface(SDL_Surface* surface) {
    if (!surface) return;
    SDL_FreeSurface(surface);
    --m_nLiveSurfaces;
}

IDirectDrawPalette::IDirectDrawPalette(const PALETTEENTRY entries[256]) : m_lpPalette(SDL_AllocPalette(256)) {
    std::memcpy(m_entries, entries, sizeof m_entries);
    Publish();
}

IDirectDrawPalette::~IDirectDrawPalette() {
    if (m_lpPalette) SDL_FreePalette(m_lpPalette);
}

int IDirectDrawPalette::SetEntries(int first, int count, const PALETTEENTRY* entries) {
    // The range must end at 256 or below: first 246 with count 10 passes, count 11 is refused and
    // leaves the entries as they were.
    if (first < 0 || count < 0 || first + count > 256 || !entries) return 0;
    std::memcpy(m_entries + first, entries, sizeof(PALETTEENTRY) * count);
    Publish();
    return 1;
}

int IDirectDrawPalette::GetEntries(int first, int count, PALETTEENTRY* entries) const {
    if (first < 0 || count < 0 || first + count > 256 || !entries) return 0;
    std::memcpy(entries, m_entries + first, sizeof(PALETTEENTRY) * count);
    return 1;
}

void IDirectDrawPalette::Publish() {
    SDL_Color colors[256];
    uint32_t rgb[256];
    for (int i = 0; i < 256; ++i) {
        colors[i] = {m_entries[i].peRed, m_entries[i].peGreen, m_entries[i].peBlue, 255};
        // Packs as 0x00RRGGBB: red 1, green 2, blue 3 give 0x010203.
        rgb[i] = uint32_t(m_entries[i].peRed) << 16 | uint32_t(m_entries[i].peGreen) << 8 | m_entries[i].peBlue;
    }
    // The surfaces' own palette only keeps SDL's blits exact; the screen shows the presenter's copy.
    if (m_lpPalette) SDL_SetPaletteColors(m_lpPalette, colors, 0, 256);
    platform::PresenterSetPalette(rgb);
}
