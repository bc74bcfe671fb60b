// The built player run headless on a game in the current (scratch) folder from a key script, and
// what the run left behind: the scene and sound traces, standard error, the report log and the
// frame dumps. Each start of the player costs seconds (more in the sanitizer build), so a test
// plays many cases in one run.
#pragma once
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/ScratchFolder.h"

namespace testsupport {

// The build folder the tests run from (PLAYER_BUILD_DIR, else the test program's folder's parent).
std::string BuildDir();
// The source tree the build was made from (PLAYER_SOURCE_DIR): the scripts live there.
std::string SourceDir();

constexpr int VK_SPACE_KEY = 32, VK_LEFT_KEY = 37, VK_UP_KEY = 38, VK_RIGHT_KEY = 39, VK_DOWN_KEY = 40;
// The default key configuration's buttons 1-5.
constexpr int KEY_OK = 'Z', KEY_CANCEL = 'X', KEY_THIRD = 'C', KEY_FOURTH = 'V', KEY_FIFTH = 'A';

// Keys pressed at given input frames, each held for two frames.
class KeyScript {
public:
    KeyScript& Press(long long frame, int vk) { return Hold(frame, vk, 2); }
    KeyScript& Hold(long long frame, int vk, int frames);
    // The same key at every step frames from the first frame on.
    KeyScript& Repeat(long long frame, int vk, int times, int step);
    std::string Text() const;

private:
    struct Event {
        long long frame;
        const char* verb;
        int vk;
    };
    std::vector<Event> m_events;
};

struct SceneState {
    int kind = -1;
    int phase = -1;
    bool operator==(const SceneState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SceneState& s);

struct PlayerRun {
    int exitCode = -1;
    std::vector<std::pair<long long, SceneState>> scenes;
    std::multimap<long long, std::string> sounds;
    std::string sceneText, soundText, err, report;

    // The scene state in force during an input frame.
    SceneState At(long long frame) const;
    // Whether the state was reached at some frame within [from, to].
    bool Reached(SceneState s, long long from, long long to) const;
    // The sound effects asked for in [from, to], in order.
    std::vector<int> Effects(long long from, long long to) const;
    // The other sound trace lines in [from, to] that begin with prefix ("bgm", "se-volume").
    std::vector<std::string> Lines(const std::string& prefix, long long from, long long to) const;
    // The first line of each error box on standard error (UTF-8), in order, without its mark and answer.
    std::vector<std::string> Boxes() const;
};

struct PlayerRunOptions {
    std::string dialogs;      // the dialog responder's script, when not empty
    int frameDumpEvery = 25;  // frames between two dumped frames (0: none)
    std::vector<std::pair<std::string, std::string>> env;
};

// Runs the player on the game in the folder, unpaced, until the frame count is reached. A player that
// hangs, or runs on well past the count, is killed and the run fails (Progress.h).
PlayerRun RunPlayer(const ScratchFolder& game, int frames, const KeyScript& keys, const PlayerRunOptions& options = {});

// Runs the player of the build on its own, with the arguments and environment given (added to the
// test's), until it ends after `frames` frames (PLAYER_EXIT_AFTER_FRAMES, set here with the frame
// count its watch reads); its standard error goes to errPath, its standard output to *out. A player
// that hangs, or runs on a wait's frames past its own, is killed and the test fails (Progress.h).
// Returns the exit code, -1 when it was killed.
int RunPlayerToItsEnd(const std::vector<std::string>& args, std::vector<std::pair<std::string, std::string>> env,
                      long frames, const std::string& errPath, std::string* out = nullptr);

// What the scene and sound traces in the folder (scenes.txt, sounds.txt) tell so far: of a player
// on a screen, which goes on while the test reads them.
PlayerRun ReadTraces(const std::string& dir);

// From the title: down to free play, OK; OK on the stage-file list's first stage at frame 200; OK at
// frame 500 (a stage cleared by then goes back to the title); 600 frames, no frame dumps.
PlayerRun RunFirstListedStage(const ScratchFolder& game);

}  // namespace testsupport
