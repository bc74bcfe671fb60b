/*
 * Appends a line to the trace file when the scene kind or phase differs from the last one written,
 * opening the file at the first step unless a test has already chosen one.
 */
#include "scenes/SceneTrace.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/Keyboard.h"

namespace {

bool g_traceChecked = false;
FILE* g_traceFile = nullptr;
// The last state written; a new file starts with the state at its first step.
int g_nLastKind = -2;
// The value -2 differs from the -1 of a scene not yet entered, so that state is written too.
int g_nLastPhase = -2;

void OpenTrace(const char* path) {
    if (g_traceFile) std::fclose(g_traceFile);
    g_traceFile = platform::OpenTraceFile(path, "scene trace");
    g_traceChecked = true;
    g_nLastKind = g_nLastPhase = -2;
}

}  // namespace

void SceneTraceStep(int kind, int phase) {
    if (!g_traceChecked) OpenTrace(std::getenv("PLAYER_SCENE_TRACE"));
    if (!g_traceFile || (kind == g_nLastKind && phase == g_nLastPhase)) return;
    g_nLastKind = kind;
    g_nLastPhase = phase;
    std::fprintf(g_traceFile, "%lld scene %d %d\n", platform::InputScriptFrame(), kind, phase);
    std::fflush(g_traceFile);
}

void SetSceneTraceForTest(const std::string& path) { OpenTrace(path.c_str()); }
