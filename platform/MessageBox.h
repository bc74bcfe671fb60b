// Message boxes, asked for on the window thread. Every box also goes to standard error in UTF-8. A
// box that no one can see (headless runs with SDL's dummy video driver, no display, or the window
// already closing) takes the answer that changes nothing: Cancel, No, Ignore or OK, unless the
// dialog script answers it (DialogUi.h). So does a box closed by its window's close button, Escape,
// a box up when a termination signal comes, and one up when the game window is closed (the game
// then closes as a close does); Return is the default button. Tests may install a responder, which
// answers on the calling thread.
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

// Whether the game window was closed while the last box shown was up; asking forgets it. The close
// itself is already on its way to the window procedure.
bool TakeWindowClosedDuringBox();

// Ends the box on the screen, if any, as its close button would; also from a signal handler. True
// when there was one.
bool EndShownMessageBox();

// True when no real display is in use (SDL's dummy video driver asked for).
bool IsHeadless();

// Forks the process that shows the boxes to come. Called first thing, while the player has no other
// thread; a run without a display needs none.
void StartBoxHelper();

// Called first in main(): in a box helper the player started again as a new program (its arguments
// and the descriptors it was given say so), runs the helper's part and never returns.
void RunBoxHelperIfStartedAsOne(int argc, char** argv);

// Reaps the box helper when it has ended; window thread (elsewhere it does nothing). The next box
// starts a new one.
void ReapEndedBoxHelper();

}  // namespace platform
