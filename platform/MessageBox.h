// Message boxes on the window thread. Headless runs (SDL's dummy video driver) write the box to
// standard error and answer with its default button; tests may install a responder.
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
