// The sample game's sprite sheets (characters, blocks, items, shots, marks) and the screens'
// pictures, drawn for the sample pictures writer.
#pragma once
#include "res/BmpFile.h"

namespace res::sprites {

// Sheets, without their palette.
BmpImage CharacterSheet(int sheet);
BmpImage BlockSheet();
BmpImage ItemSheet();
BmpImage ItemMiniSheet(const BmpImage& items);
BmpImage ShotSheet();
BmpImage MarkSheet();
// One character cell at (x, y): look, colours of sheet (0-7), walking frame 0-3, variant 0 plain,
// 1 flying, 2 block character, 3 floating block character.
void DrawChara(BmpImage& img, int x, int y, int look, int sheet, int frame, int variant);
void DrawItem(BmpImage& img, int x, int y, int kind, int frame);

// Screens and system sheets.
BmpImage TitlePicture();
BmpImage LoadingPicture();
BmpImage WindowPicture();
BmpImage StatusBarPicture();
BmpImage GameModePicture();
BmpImage AccessorySheet();
BmpImage WordSheet();
BmpImage SymbolSheet();
BmpImage DebugSheet();
BmpImage MapChipSheet();
BmpImage MapIconSheet();
BmpImage MapBackPicture();

}  // namespace res::sprites
