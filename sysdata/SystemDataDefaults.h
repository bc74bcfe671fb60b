// The contents of a new system data object, the font face list and the value labels of the
// system-data settings.
#pragma once

class cSystemData;

constexpr int FONT_NAME_COUNT = 122;
constexpr int DEFAULT_FONT_INDEX = 60;  // "ＭＳ Ｐゴシック"
constexpr int DEFAULT_PALETTE_ANIM_STEP = 16;

// Face names by index, ended by an empty name.
extern const char* const FontNames[FONT_NAME_COUNT + 1];

// The face of a font index; an index outside the list gives the default face.
const char* FontNameFor(int index);

// The options screen's help text, also given to projects older than the text.
extern const char* const OPTION_HELP_TEXT;

// Value labels of the system-data settings, each list ended by an empty label.
extern const char* const TextDecorationLabels[4];
extern const char* const DrawPriorityLabels[3];
extern const char* const ReplayNameModeLabels[3];
extern const char* const SaveModeLabels[4];
extern const char* const ColorModeLabels[3];
extern const char* const DDDepthLabels[4];
extern const char* const D3DDepthLabels[3];

// Resets the fields, sets every default and fills every list.
void SetSystemDataDefaults(cSystemData& sd);
