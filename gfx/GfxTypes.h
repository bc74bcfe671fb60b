// Small value types the graphics layer shares with its callers: rectangles, colour triples and
// palette entries, laid out as the game's data and code expect them.
#pragma once
#include <cstdint>

#ifndef PLAYER_RECT_DEFINED
#define PLAYER_RECT_DEFINED
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
#endif

struct POINT {
    int32_t x;
    int32_t y;
};

// Blue, green, red: the byte order of a true-colour pixel.
struct RGBTRIPLE {
    uint8_t rgbtBlue;
    uint8_t rgbtGreen;
    uint8_t rgbtRed;
};

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

constexpr uint8_t PC_RESERVED = 0x01;
constexpr uint8_t PC_EXPLICIT = 0x02;
