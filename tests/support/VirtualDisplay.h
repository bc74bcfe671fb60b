// An X server of the test's own (Xvfb) on a free display number, for tests that watch the player's
// real windows and boxes, with a window manager (openbox) on it when the test asks for one. The
// server and its window manager go with the object, and with the test program when it is killed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace testsupport {

// A mapped top-level window as a window manager would see it.
struct ScreenWindow {
    unsigned long id = 0;
    std::string name;       // _NET_WM_NAME, else WM_NAME
    std::string netWmName;  // _NET_WM_NAME as it stands (UTF-8)
    std::string wmName;     // WM_NAME decoded from its type into UTF-8, as a window manager reads it
    bool dialog = false;    // _NET_WM_WINDOW_TYPE says dialog, as message boxes do
    long pid = 0;           // _NET_WM_PID, 0 when the window names none
    // The inside of the window (its client area) on the screen.
    int x = 0, y = 0, width = 0, height = 0;
    // The frame a window manager drew around it (_NET_FRAME_EXTENTS); all 0 while it has none.
    int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
    bool managed = false;    // a window manager has taken it (it has a frame)
    bool maximized = false;  // _NET_WM_STATE says maximised both ways
};

struct ScreenOptions {
    int width = 1024, height = 768;
    bool windowManager = false;
};

class VirtualDisplay {
public:
    explicit VirtualDisplay(const ScreenOptions& options = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False where no server (or no window manager asked for) could be started; Why() says why (for
    // the test's skip message).
    bool Started() const { return m_started; }
    const std::string& Why() const { return m_why; }
    // ":N", the value of DISPLAY for a program shown on it.
    const std::string& Name() const { return m_name; }

    std::vector<ScreenWindow> Windows();
    // The waits below wait for as long as the programs the test started work, the window manager
    // among them, and give up once they stood still for standStillSeconds, or a player among them
    // is hung or showed its frames without the awaited thing (see Progress.h); 0 looks once.
    // GaveUp() says why the last wait that gave up did.
    const std::string& GaveUp() const { return m_gaveUp; }
    // Waits until a mapped top-level window matches.
    bool WaitForWindow(const std::function<bool(const ScreenWindow&)>& match, int standStillSeconds,
                       ScreenWindow* found = nullptr);
    // Waits until no mapped top-level window matches.
    bool WaitForNoWindow(const std::function<bool(const ScreenWindow&)>& match, int standStillSeconds);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool AskToClose(unsigned long window);
    // What the server reads of the window, as 0xRRGGBB pixels a row after another. Where another
    // window covers it the server may give the window's own picture: it does for the player's window,
    // whose visual is not the screen's. False when it cannot be read.
    bool Capture(unsigned long window, std::vector<uint32_t>& rgb, int& width, int& height);
    // What the screen shows where the window's inside is, as a user sees it: the parts another window
    // covers show that window, whatever the window itself holds.
    bool CaptureScreen(unsigned long window, std::vector<uint32_t>& rgb, int& width, int& height);
    // As a user's drag of the window by its title bar: the window manager moves its frame to (x, y).
    bool Move(unsigned long window, int x, int y);
    // As the window manager's maximise button.
    bool Maximize(unsigned long window);
    // A plain window of the test's own, so of another client than the program watched: its inside is
    // width x height pixels of one colour (0xRRGGBB), which the server draws itself wherever it is
    // uncovered. The window manager frames it with (x, y) as its corner; returns once it is shown
    // there, 0 when it is not.
    unsigned long OpenWindow(int x, int y, int width, int height, uint32_t rgb);
    // Destroys the window, the test's own or another program's (as `xdotool windowclose` does).
    void CloseWindow(unsigned long window);
    // Starts a program by start(), which gives its pid, and returns the moment the server maps the
    // program's first top-level window, with the window's id: what the test does next comes before
    // the program has done much more. 0 when start() failed, or no window of the program was mapped
    // before the programs on the screen stood still.
    unsigned long StartAndWaitForMap(const std::function<int()>& start, int standStillSeconds);
    // As a user's click on the window: the window manager gives it the keyboard focus (taking it from
    // the window that had it). False when it does not have the focus by the end of the wait.
    bool Activate(unsigned long window, int standStillSeconds);
    // Waits until what the screen shows of the window matches (pixels as Capture gives them, or as
    // CaptureScreen does when asShown).
    bool WaitForPicture(unsigned long window,
                        const std::function<bool(const std::vector<uint32_t>& rgb, int width, int height)>& match,
                        int standStillSeconds, bool asShown = false);

    // A user's hand on the server's own mouse and keyboard (XTEST): the player gets real device
    // events. False where the server has no XTEST; HasHand() says so before.
    bool HasHand() const { return m_hasHand; }
    // Moves the pointer to (x, y) inside the window.
    bool MovePointer(unsigned long window, int x, int y);
    // Moves the pointer to (x, y) inside the window and clicks the left button there.
    bool Click(unsigned long window, int x, int y);
    // The same click in two halves: the button held down at (x, y), and let go where it is.
    bool PressButton(unsigned long window, int x, int y, unsigned int button = 1);
    bool ReleaseButton(unsigned int button = 1);
    // Moves the pointer to (x, y) inside the window and clicks the right button there.
    bool RightClick(unsigned long window, int x, int y);
    // Turns the mouse wheel one notch toward the user, as to scroll down.
    bool TurnWheelDown();
    // Presses and lets go a key by its keysym (XK_Return, XK_a, ...), with Ctrl held around it.
    bool PressKey(unsigned long keysym, bool withCtrl = false);
    // A key held down, and let go.
    bool HoldKey(unsigned long keysym);
    bool ReleaseKey(unsigned long keysym);
    // How the server repeats a held key: the first repeat after delayMs, the next ones every intervalMs.
    bool SetKeyRepeat(int delayMs, int intervalMs);
    // Types the text a key after another (Shift held where the keyboard needs it for a character).
    // The server stamps the keys with one time, so a character typed twice in a row reads as a key
    // held down: SDL takes a release and press at the same instant for the key's own repeat.
    bool Type(const std::string& text);
    // Presses and lets go each key in turn a few milliseconds apart, as a hand does, so that the
    // server stamps each key with a time of its own: SDL takes a release and a press of one key
    // within 2 ms for the key's own repeat. Shift is held around them all when asked.
    bool PressKeysApart(const std::vector<unsigned long>& keysyms, bool withShift = false);
    // Sets `count` properties of the root window, each of a name of its own, as a desktop changes the
    // root's properties as it takes its leave at a logout: every client that watches them is told of
    // each change.
    void ChangeRootProperties(int count);
    // The process ids of the server and the window manager that were started.
    std::vector<int> Pids() const;
    // Ends the server now, as at a logout (SIGTERM, as `kill` sends), and its window manager with it;
    // returns once it has ended. The test's own connection goes first: the looks above find nothing
    // from then on.
    void EndServer();

private:
    bool StartWindowManager();

    bool SendKey(unsigned long keysym, bool down);

    bool m_started = false;
    bool m_hasHand = false;
    int m_serverPid = -1, m_managerPid = -1;
    _XDisplay* m_display = nullptr;
    std::string m_name, m_why, m_gaveUp;
};

}  // namespace testsupport
