/*
 * Asks the X server for one property of a window and looks for the named atoms among those it
 * lists; a failed read or a property of another type counts as holding none.
 */
#include "platform/XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace platform {

bool PropertyHoldsAtom(Display* display, unsigned long window, const char* property,
                             std::initializer_list<const char*> atoms) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool holds = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib returns items of format 32 as C longs, 64 bits wide on many systems, which matches
        // Atom.
        const auto* listed = reinterpret_cast<const Atom*>(data);
        holds = std::any_of(atoms.begin(), atoms.end(), [&](const char* name) {
            return std::find(listed, listed + count, XInternAtom(display, name, False)) != listed + count;
        });
    }
    if (data) XFree(data);
    return holds;
}

}  // namespace platform
