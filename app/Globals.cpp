// The shell's long-lived objects, in construction order; they are destroyed in the reverse order
// after ExitApplication has saved and released what needs it. No constructor or destructor here
// reads another global, touches a file or calls the platform.
#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Dlg.h"
#include "app/Input.h"
#include "base/Helpers.h"
#include "base/Thread.h"
#include "records/CharaTemplate.h"

cWndGroup g_WndGroup;
cWindowSettings g_WindowSettings;
cAppWindow g_AppWindow;
cThread thGame;
cThread thPause;
cThread thRanking;
cThread thLoad;
cMenuCursor g_MenuCursor;
CheckedVector<cInputState> InputStates(PLAYER_CONTROLLERS);
std::string g_strCommandLine;
