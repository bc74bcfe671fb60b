// The main window of the test program itself, shown, with the window thread's queue empty: what the
// tests of the window's own events start from.
#pragma once

namespace testsupport {

// False when the window cannot be made (no video driver).
bool ShowMainWindowWithNothingQueued(int x, int y);

}  // namespace testsupport
