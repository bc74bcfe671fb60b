// What the play's frame drawing asks of the characters beyond their own drawing: the ranges of
// distance conditions shown as a test aid, and the rows of the characters' gauges.
#pragma once
#include <cstdint>

struct DDSURFACEDATA;
class cChara;
class cCond;

// The distance conditions of every living character in view, on every Z-layer list of the play;
// counter is the play's blink counter of the range colours, advanced here.
void DrawDistanceRanges(DDSURFACEDATA* target, int& counter);
// One condition's two lines or circle around the character.
void DrawDistanceRange(DDSURFACEDATA* target, cChara& chara, const cCond& cond, int counter);

// Where a distance condition keeps its display options (the record has no names of its own for
// them): the display setting (0 none, 1 always, 2 only in a test play), the colour index (0-7), and
// the switches that refresh a character that is not present and that draw hidden characters.
uint8_t RangeDisplay(const cCond& cond);
uint8_t RangeColour(const cCond& cond);
uint8_t RangeRefresh(const cCond& cond);
uint8_t RangeWhileHidden(const cCond& cond);

// The first row of the gauge picture and the step between its rows, by the picture's height.
void GaugeRows(int sheetHeight, int* base, int* step);
