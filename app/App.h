// Process start-up and shutdown: the entry sequence, the start-up step table, the game thread's
// loop and the shutdown sequence.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "platform/Win.h"

constexpr const char* APP_VERSION_TEXT = "1010";
constexpr int APP_WINDOW_X = 100;
constexpr int APP_WINDOW_Y = 100;
constexpr int APP_FRAME_RATE = 60;

// nCmdShow values the entry sequence distinguishes; a test play is started "shown".
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

extern std::atomic<int> g_bTestPlay;
extern std::string g_strCommandLine;
extern std::atomic<int> g_bStarted;
extern std::atomic<int> g_bStartStage;
extern std::atomic<int> g_bStartStageToTitle;
extern std::atomic<int> g_nWindowMode;
extern std::atomic<int> g_nScreenBpp;
extern std::atomic<int> g_bDDTimerPacing;

// What the command line asks for.
struct cLaunch {
    std::string gameDir;      // --game-dir, empty when not given
    bool gameDirGiven = false;
    int nCmdShow = SW_SHOWNORMAL;
    std::string commandLine;  // test play: the stage path (Shift-JIS)
    std::string error;        // a usage error to report instead of starting
    bool help = false;        // --help or -h: print the usage and end
};
cLaunch ParseCommandLine(const std::vector<std::string>& args);

// The process: chooses the game folder, then runs the entry sequence. Returns the exit code.
int PlayerMain(int argc, char** argv);

// Exit status of a start that failed or a run that a fatal error ended; a normal close, one the
// player asked for included, ends with 0.
constexpr int APP_EXIT_FAILED = 1;

int WinMain(int nCmdShow, const std::string& commandLine);
bool InitApplication(int nCmdShow);
void ExitApplication();
unsigned GameLoop(void* arg);
void SuspendAllThreads();
void ResumeAllThreads();
void NotifyEditorStart();
void NotifyEditorEnd(int value);

// One entry of the start-up step table. A step without a function waits for the Part that
// provides it and does nothing until then.
struct InitStep {
    const char* name;
    bool (*run)(int nCmdShow);  // false: start-up fails
    const char* waitsFor;       // what the step waits for; null when it runs
};
const std::vector<InitStep>& InitApplicationSteps();

// Frames after which a scripted run closes itself (PLAYER_EXIT_AFTER_FRAMES); 0 when unset.
int ExitAfterFrames();
// One frame shown, by the scene manager's frame step or by a modal loop in its place: the count
// that PLAYER_EXIT_AFTER_FRAMES watches. Any game-side thread.
void CountShownFrame();
// True once a scripted run has shown its frames: no loop runs another frame while the close it
// asked for is on its way, so a run ends after exactly that many however busy the machine is.
bool FrameLimitReached();

// Tests: back to the state at load.
void ResetAppForTest();
