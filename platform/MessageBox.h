// Message boxes on the window thread. Every box also goes to standard error in UTF-8. Headless runs
// (SDL's dummy video driver) answer with the default button; a box that no one can see (no
// display, or the window already closing) takes the answer that changes nothing: Cancel, No,
// Ignore or OK. Tests may install a responder, which answers on the calling thread.
#pragma once
#include <functional>
#include <string>

namespace platform {

using MessageBoxResponder =
    std::function<int(const std::string& textSjis, const std::string& captionSjis, unsigned type)>;

// Text and caption are Shift-JIS; type takes the MB_ flags. Returns IDOK, IDYES ...
int ShowMessageBox(const std::string& textSjis, const std::string& captionSjis, unsigned type);

// The result the default button of a box of this type gives.
int DefaultButtonResult(unsigned type);

// Installs (or with an empty function removes) a responder that answers every box.
void SetMessageBoxResponder(MessageBoxResponder responder);

// True when no real display is in use (SDL's dummy video driver asked for).
bool IsHeadless();

}  // namespace platform
