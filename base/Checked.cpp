/*
 * Turns a failed index check into one line: kind 'V' takes the V wording, any other the L wording.
 */
#include "base/Checked.h"

#include "base/Log.h"
#include "base/StrFormat.h"

void ReportBadIndex(char kind, int index, int size, int elementSize) {
    std::string message;
    StrFormat(message, kind == 'V' ? "err V[%d] ( %d , %d )" : "err L[%d] ( %d , %d )", index, size, elementSize);
    DebugLogText(message.c_str());
    ReportLog("%s", message.c_str());
    RequestClose();
}
