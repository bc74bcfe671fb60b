// The sample game's pictures, drawn from code: the palette picture and a plain but recognisable
// picture for every bitmap the surface table names, all 8-bit with the sample palette (entry 0 is
// the transparent colour and the top-left pixel of the palette picture).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "res/BmpFile.h"

namespace res {

struct SampleFile {
    std::string path;             // project path (Shift-JIS, backslashes)
    std::vector<uint8_t> bytes;
};

// The 256 colours of the sample palette as 0xRRGGBB.
std::vector<uint32_t> SamplePalette();
// bmp\plt\Palette.bmp: 16×24, top-left pixel 0, the 16×16 grid of every palette number below row 8.
BmpImage SamplePalettePicture();
// Every picture of the sample game, the palette picture first.
std::vector<SampleFile> MakeSampleBitmaps();
// The 8-bit half-blend table of the sample palette (bmp\hbt\hbt00.dat).
SampleFile MakeSampleBlendTable();
// The game folder's tree as start-up makes it, parents first.
std::vector<std::string> SampleGameFolders();

}  // namespace res
