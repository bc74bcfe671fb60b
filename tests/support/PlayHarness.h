// A stage of the test project played in this process, frame by frame without pacing, from a
// frame-indexed input script through the real input path. The test's thread is the window thread,
// so sound and music requests reach a recording window procedure at once instead of playing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScratchFolder.h"

class cStageData;

namespace testsupport {

struct PlayRequest {
    uint32_t nMessage;  // WM_USER_PLAY_SE or WM_USER_BGM
    uintptr_t nParam;   // the slot
    intptr_t nNumber = 0;  // WM_USER_BGM of the stage's slot: the music number
};

class PlayHarness {
public:
    PlayHarness() = default;
    ~PlayHarness();
    PlayHarness(const PlayHarness&) = delete;
    PlayHarness& operator=(const PlayHarness&) = delete;

    // Writes the sample game and the sample stage (changed by change) into a scratch folder and
    // starts the player there with that stage as its start stage and seed as every setup's seed;
    // display: the System.ini lines of the drawing mode; prepare, when given, changes the game's
    // files before the start.
    bool Start(unsigned seed, const std::function<void(cStageData&)>& change = {},
               const std::string& display = "Direct3D=1\r\nWindowMode=1\r\n",
               const std::function<void()>& prepare = {});
    // Writes the sample game into a scratch folder (the current folder), lets prepare change its
    // files, and starts the player at its title, drawing with Direct3D or DirectDraw, in a window
    // (fullScreenBpp 0) or full screen at that depth.
    bool StartAtTitle(const std::function<void()>& prepare = {}, bool direct3d = true, int fullScreenBpp = 0);
    // Runs the frames with the input script ("FRAME down VK" lines), or until the game asks to
    // close; the play's hash lines ("FRAME PHASE HASH"), one per play update. afterFrame, when
    // given, runs after every frame.
    std::vector<std::string> Run(int frames, const std::string& script,
                                 const std::function<void()>& afterFrame = {});
    // Puts the two replay files' bytes into the replay list as A and B and readies A for playback
    // (play mode 4, message wait 0, from a list rather than a stage file); false if A cannot be read.
    bool LoadReplaysForPlayback(const std::string& fileA, const std::string& fileB);
    // The game folder while the player runs.
    const ScratchFolder& Folder() const { return *m_pFolder; }
    // Ends the player and leaves the scratch folder.
    void Stop();

    std::vector<PlayRequest> m_Requests;
    bool m_bCloseRequested = false;

private:
    bool Launch(const std::string& systemIni, unsigned seed);

    std::unique_ptr<ScratchFolder> m_pFolder;
    bool m_bStarted = false;
};

// While it lives, the play is the editor's test play of its stage, as a stage path on the command
// line makes it: no banners before the stage starts.
class TestPlayScope {
public:
    TestPlayScope();
    ~TestPlayScope();
    TestPlayScope(const TestPlayScope&) = delete;
    TestPlayScope& operator=(const TestPlayScope&) = delete;
};

// The first line at which two hash sequences differ; -1 when they are equal.
int FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b);

// One line of an input script: "FRAME down VK" or "FRAME up VK".
std::string Key(int frame, bool down, int vk);

// The "PHASE HASH" of the hash lines that ran a play frame (the update before was in the play
// phase), one list per attempt: a stretch of play between two setups.
std::vector<std::vector<std::string>> PlayFrames(const std::vector<std::string>& lines);

}  // namespace testsupport
