/*
 * Writes one text line per sound request to a trace file, each starting with the input script's
 * frame. The public functions only build the text; WriteLine takes the mutex, opens the file named
 * by the environment on first use and writes nothing when no file is open.
 */
#include "sound/SoundTrace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Files.h"
#include "platform/Keyboard.h"

namespace {

std::mutex g_traceMutex;
bool g_traceChecked = false;
FILE* g_traceFile = nullptr;

// The caller must hold g_traceMutex. g_traceChecked is set even when no file opens, so the
// environment is looked up once at most.
void OpenTrace(const char* path) {
    if (g_traceFile) std::fclose(g_traceFile);
    g_traceFile = platform::OpenTraceFile(path, "sound trace");
    g_traceChecked = true;
}

void WriteLine(const std::string& text) {
    std::lock_guard lock(g_traceMutex);
    if (!g_traceChecked) OpenTrace(std::getenv("PLAYER_SOUND_TRACE"));
    if (!g_traceFile) return;
    std::fprintf(g_traceFile, "%lld %s\n", platform::InputScriptFrame(), text.c_str());
    // Flushed per line, so a run that ends abruptly keeps its trace.
    std::fflush(g_traceFile);
}

}  // namespace

void SoundTraceEffect(int slot) { WriteLine("se " + std::to_string(slot)); }

void SoundTraceEffectVolume(int volume) { WriteLine("se-volume " + std::to_string(volume)); }

void SoundTraceMusicStart(int slot, const std::string& file) {
    WriteLine("bgm " + std::to_string(slot) + " " + file);
}

void SoundTraceMusicStop() { WriteLine("bgm stop"); }

void SetSoundTraceForTest(const std::string& path) {
    std::lock_guard lock(g_traceMutex);
    OpenTrace(path.c_str());
}
