// Reading a window's properties from the X server, as the player's window reads what its window
// manager says of it (and as the tests' own manager reads what a window asks of it).
#pragma once
#include <initializer_list>

struct _XDisplay;

namespace platform {

// Whether the window's property of that name, a list of atoms, holds any of the atoms named.
bool PropertyHoldsAtom(_XDisplay* display, unsigned long window, const char* property,
                             std::initializer_list<const char*> atoms);

}  // namespace platform
