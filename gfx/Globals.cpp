// The graphics layer's long-lived objects, in construction order; destroyed in the reverse order
// after ExitApplication has released the device-bound ones, so their destructors find nothing left.
#include <list>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Surface.h"

// The lists surfaces and fonts register in come first: they outlive everything that registers.
std::vector<DDSURFACEDATA*> RestoreList;
std::list<cFont*> FontList;

DDSURFACEDATA SurfaceSlots[DD_SLOT_COUNT];
cFont Fonts[FONT_COUNT];
DDSURFACEDATA DigitSheets[FONT_COUNT];
DDSURFACEINFO SurfaceTable[DD_SLOT_COUNT];
FONTTABLE FontTable[FONT_COUNT];
DDSURFACEINFO DigitSheetInfo[FONT_COUNT];

namespace {

// The tables are built in place, before anything runs.
struct TableBuilder {
    TableBuilder() {
        BuildSurfaceTable();
        BuildFontTable();
    }
} g_tableBuilder;

}  // namespace
