// The report log, the debug log, error boxes and the closing flag.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "platform/Win.h"

// Set once on every fatal path together with a close request; never cleared.
extern std::atomic<int> g_bClosing;
// The main window; null until start-up has created it and after WM_DESTROY.
extern HWND g_hWnd;

constexpr size_t LOG_FORMAT_BUFFER = 1024;

int OpenReportLog(const char* path);
int ReportLogText(const char* text);
int ReportLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReportLogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReportLogBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetDebugLog(int enable, const char* fileName);
int DebugLogText(const char* text);
int DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogAndClose(HWND hWnd, const char* text);

int ShowMesBox(const char* text, const char* caption, unsigned type);
int ErrorBoxText(const char* text);
// A Shift-JIS message for the user on standard error, as the boxes are echoed there: "player: " and
// the text in UTF-8.
void TellOnStandardError(const std::string& textSjis);
int ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int DebugErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OutOfMemory();

// The fatal pattern's tail: set g_bClosing and post WM_CLOSE to the main window. The post is
// queued even before the window exists, so a start-up step that fails early still closes.
void RequestClose();

// The graphics layer installs this while the display runs full screen; boxes then go through it.
using FullScreenMesBox = std::function<int(const char* text, const char* caption, unsigned type)>;
void SetFullScreenMesBox(FullScreenMesBox box);

// Tests: the report log's current path (empty when none is open).
std::string ReportLogPath();
