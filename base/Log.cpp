/*
 * Writes two line-based logs, shows message boxes and raises the flag that closes the program.
 * Report lines pass through AppendReportLine, which does nothing until OpenReportLog has recorded
 * a path; debug lines pass through DebugLogText, which does nothing until SetDebugLog has enabled
 * it. Both open and close the file for each line, so no handle is kept between calls. Boxes go
 * through ShowMesBox, which picks the installed full-screen function or else the platform's own
 * box.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "base/StrFormat.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/WindowQueue.h"

std::atomic<int> g_bClosing{0};
HWND g_hWnd = nullptr;

namespace {

// The game's threads hand over in strict alternation; the lock only keeps two lines
// written at the same moment from interleaving.
std::mutex g_logMutex;
std::string g_reportPath;
int g_debugEnabled = 0;
std::string g_debugName;
// Set by the first debug line: that write empties the file, later ones append. SetDebugLog leaves
// it alone, so a name given after that is appended to.
bool g_debugWrittenOnce = false;
std::mutex g_boxMutex;
FullScreenMesBox g_fullScreenBox;

// Lines end in CR LF on disk, as a text-mode write would give.
std::string ToCrLf(const std::string& text) {
    // "a\nb" becomes "a\r\nb\r\n": the final line end is added here, so callers pass their text
    // without one.
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    out += "\r\n";
    return out;
}

int AppendReportLine(const std::string& text) {
    std::lock_guard lock(g_logMutex);
    if (g_reportPath.empty()) return 0;
    // A write never creates the report log; once deleted it stays gone until the next start.
    FILE* f = platform::OpenRealFileForWrite(g_reportPath, false);
    if (!f) return 0;
    std::string line = ToCrLf(text);
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    return 1;
}

// Formats in two passes, the first only to measure. That pass needs its own copy, because
// vsnprintf uses up the va_list. Unlike FormatBounded it sets no length limit; an empty or failed
// result gives an empty string.
std::string FormatAll(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0) return std::string();
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
    return out;
}

}  // namespace

void RequestClose() {
    // The flag goes up before the post, so whoever handles the WM_CLOSE already finds it set.
    g_bClosing = 1;
    platform::PostWindowMessage(WM_CLOSE, 0, 0);
}

int OpenReportLog(const char* path) {
    if (!path) return 0;
    // A pipe, device or folder of that name is never opened: the start must not wait for it.
    FILE* f = platform::OpenRealFileForWrite(path, true);
    if (!f) return 0;
    std::fclose(f);
    // The path is recorded only after the open has worked; a failed call leaves an earlier path in
    // force.
    std::lock_guard lock(g_logMutex);
    g_reportPath = path;
    return 1;
}

std::string ReportLogPath() {
    std::lock_guard lock(g_logMutex);
    return g_reportPath;
}

int ReportLogText(const char* text) { return AppendReportLine(text ? text : ""); }

int ReportLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatAll(format, args);
    va_end(args);
    return AppendReportLine(text);
}

int ReportLogDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(LOG_FORMAT_BUFFER, format, args);
    va_end(args);
    // AppendReportLine has released g_logMutex by the time it returns. DebugLogText takes the same
    // non-recursive mutex, so the two must not be nested.
    if (!AppendReportLine(text)) return 0;
    DebugLogText(text.c_str());
    return 1;
}

int ReportLogBox(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(LOG_FORMAT_BUFFER, format, args);
    va_end(args);
    if (!AppendReportLine(text)) return 0;
    DebugLogText(text.c_str());
    ErrorBoxText(text.c_str());
    return 1;
}

void SetDebugLog(int enable, const char* fileName) {
    std::lock_guard lock(g_logMutex);
    g_debugEnabled = enable;
    g_debugName = fileName ? fileName : "";
}

int DebugLogText(const char* text) {
    std::lock_guard lock(g_logMutex);
    if (!g_debugEnabled) return 0;
    // Binary modes, because ToCrLf has already written the CR; a Windows text mode would add a
    // second one.
    const char* mode = g_debugWrittenOnce ? "ab" : "wb";
    g_debugWrittenOnce = true;
    FILE* f = std::fopen(g_debugName.c_str(), mode);
    // The result tells whether the debug log is enabled, not whether the line reached the disk.
    if (!f) return 1;
    std::string line = ToCrLf(text ? text : "");
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    return 1;
}

int DebugLog(const char* format, ...) {
    {
        // The scope ends the lock before DebugLogText takes it again. The early test also saves
        // the formatting while the log is off.
        std::lock_guard lock(g_logMutex);
        if (!g_debugEnabled) return 0;
    }
    va_list args;
    va_start(args, format);
    std::string text = FormatAll(format, args);
    va_end(args);
    return DebugLogText(text.c_str());
}

void DebugLogAndClose(HWND, const char* text) {
    DebugLogText(text);
    RequestClose();
}

void SetFullScreenMesBox(FullScreenMesBox box) {
    std::lock_guard lock(g_boxMutex);
    g_fullScreenBox = std::move(box);
}

int ShowMesBox(const char* text, const char* caption, unsigned type) {
    FullScreenMesBox box;
    {
        // Copied under the lock but called outside it, so an open box does not hold up
        // SetFullScreenMesBox.
        std::lock_guard lock(g_boxMutex);
        box = g_fullScreenBox;
    }
    // The installed function gets null pointers as they come; only the platform's box has them
    // replaced by empty strings.
    if (box) return box(text, caption, type);
    return platform::ShowMessageBox(text ? text : "", caption ? caption : "", type);
}

int ErrorBoxText(const char* text) { return ShowMesBox(text, "エラー", MB_OK); }

void TellOnStandardError(const std::string& textSjis) {
    std::fprintf(stderr, "player: %s\n", platform::SjisToUtf8(textSjis).c_str());
    std::fflush(stderr);
}

int ErrorBox(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(LOG_FORMAT_BUFFER, format, args);
    va_end(args);
    return ErrorBoxText(text.c_str());
}

int DebugErrorBox(const char* format, ...) {
    {
        std::lock_guard lock(g_logMutex);
        if (!g_debugEnabled) return 0;
    }
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(LOG_FORMAT_BUFFER, format, args);
    va_end(args);
    return ErrorBoxText(text.c_str());
}

void OutOfMemory() {
    ErrorBoxText("メモリが不足しています！");
    RequestClose();
}
