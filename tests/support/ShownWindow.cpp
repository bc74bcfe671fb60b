/*
 * Makes and shows the main window on a freshly reset queue, then pumps the events this raises and
 * drops every message, so the caller starts with none waiting.
 */
#include "ShownWindow.h"

#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

namespace testsupport {

bool ShowMainWindowWithNothingQueued(int x, int y) {
    platform::ResetWindowQueueForTest();
    platform::InitWindowThread();
    if (!platform::CreateMainWindow(x, y, SCREEN_WIDTH, SCREEN_HEIGHT)) return false;
    platform::ShowMainWindow(platform::ShowMode::kNormal);
    platform::PumpWindowEvents();
    for (platform::Msg m; platform::PeekWindowMessage(m);) continue;
    return true;
}

}  // namespace testsupport
