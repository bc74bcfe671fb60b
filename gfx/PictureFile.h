// Picture files as the image library is given them. The library allocates (and clears) the whole
// surface a file declares before it finds out whether the pixels are there, so the declared size is
// read from the file's own header first, and a picture that cannot be what it claims never reaches
// the library. Every picture the player loads goes through LoadPictureFile.
#pragma once
#include <cstdint>

struct SDL_Surface;

// The widest and tallest picture the player takes.
constexpr int PICTURE_MAX_SIDE = 16384;

enum PictureKind { PICTURE_NONE = 0, PICTURE_BMP, PICTURE_PNG, PICTURE_JPEG, PICTURE_TGA, PICTURE_PNM };

struct cPictureHeader {
    int nKind = PICTURE_NONE;
    int nWidth = 0;
    int nHeight = 0;
};

// The kind and declared size of the picture at a real path: the kind from the file's signature
// (TGA, which has none, from a ".tga" name). False when the file cannot be read, is of no kind the
// player loads, declares a side of 0 or above PICTURE_MAX_SIDE, or declares more rows than its
// bytes can hold (stored rows: the bytes themselves; compressed rows: the best the format's
// compression can do).
bool ReadPictureHeader(const char* realPath, cPictureHeader& out);

// The picture at a real path decoded by the library's reader for its kind, after the header check
// on the same open file. Null when refused or undecodable; the caller frees the surface.
SDL_Surface* LoadPictureFile(const char* realPath);
