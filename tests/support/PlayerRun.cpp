/*
 * Runs the player as a child process, steered by environment variables, and turns the text files
 * it leaves into a PlayerRun that tests query by frame. KeyScript collects key events, and its
 * Text sorts them into the script that RunPlayer writes to the game folder. RunPlayer then removes
 * old traces, starts the child, waits for its end and lets ReadTraces parse the folder.
 * RunPlayerToItsEnd shares the start and the wait but returns only the exit code. A failed start
 * or a killed child is recorded as a test failure and the caller carries on.
 */
#include "support/PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/ChildProcess.h"
#include "support/Progress.h"

namespace testsupport {

std::string BuildDir() {
    if (const char* dir = std::getenv("PLAYER_BUILD_DIR")) return dir;
    // Falls back to the folder above the one holding the running test program: /b/tests/unit gives
    // /b.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
}

std::string SourceDir() {
    const char* dir = std::getenv("PLAYER_SOURCE_DIR");
    return dir ? dir : "";
}

KeyScript& KeyScript::Hold(long long frame, int vk, int frames) {
    m_events.push_back({frame, "down", vk});
    // The release comes at the first frame after the hold: frame 20 held for 3 frames is down at
    // 20 and up at 23.
    m_events.push_back({frame + frames, "up", vk});
    return *this;
}

KeyScript& KeyScript::Repeat(long long frame, int vk, int times, int step) {
    // The cast makes the product 64-bit before it is added to the frame.
    for (int i = 0; i < times; ++i) Press(frame + static_cast<long long>(i) * step, vk);
    return *this;
}

std::string KeyScript::Text() const {
    std::vector<Event> sorted = m_events;
    // A stable sort keeps events of the same frame in the order they were added, so a release
    // followed by a new press of that key on one frame is not swapped.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    std::string text;
    for (const Event& e : sorted) text += std::to_string(e.frame) + " " + e.verb + " " + std::to_string(e.vk) + "\n";
    return text;
}

std::ostream& operator<<(std::ostream& out, const SceneState& s) { return out << "scene " << s.kind << " " << s.phase; }

SceneState PlayerRun::At(long long frame) const {
    SceneState state;
    for (const auto& [f, s] : scenes) {
        // Relies on scenes being in ascending frame order. With changes at 10 and 40, frame 39
        // gives the state of 10; a frame before the first change gives a default SceneState.
        if (f > frame) break;
        state = s;
    }
    return state;
}

bool PlayerRun::Reached(SceneState s, long long from, long long to) const {
    // A state entered before from and still current there counts too; the search below sees only
    // changes inside the range.
    if (At(from) == s) return true;
    return std::any_of(scenes.begin(), scenes.end(),
                       [&](const auto& e) { return e.first >= from && e.first <= to && e.second == s; });
}

std::vector<std::string> PlayerRun::Boxes() const {
    std::vector<std::string> boxes;
    const std::string mark = reinterpret_cast<const char*>(u8"[エラー] "), answer = " -> ";
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(mark, 0) != 0) continue;
        line.erase(0, mark.size());
        // Cuts at the last arrow, so one inside the message survives: "a -> b -> 1" becomes "a ->
        // b".
        if (const size_t at = line.rfind(answer); at != std::string::npos) line.erase(at);
        boxes.push_back(line);
    }
    return boxes;
}

std::vector<int> PlayerRun::Effects(long long from, long long to) const {
    std::vector<int> slots;
    // The frames from and to are both included.
    for (auto it = sounds.lower_bound(from); it != sounds.end() && it->first <= to; ++it) {
        // The number starts after the three characters of the prefix: "se 12" gives 12.
        if (it->second.rfind("se ", 0) == 0) slots.push_back(std::atoi(it->second.c_str() + 3));
    }
    return slots;
}

std::vector<std::string> PlayerRun::Lines(const std::string& prefix, long long from, long long to) const {
    std::vector<std::string> lines;
    for (auto it = sounds.lower_bound(from); it != sounds.end() && it->first <= to; ++it) {
        if (it->second.rfind(prefix, 0) == 0) lines.push_back(it->second);
    }
    return lines;
}

PlayerRun RunPlayer(const ScratchFolder& game, int frames, const KeyScript& keys, const PlayerRunOptions& options) {
    const std::string dir = game.Path();
    WriteTextFile(dir + "/keys.txt", keys.Text());
    // The traces append: a second run in the folder starts its own.
    for (const char* trace : {"/scenes.txt", "/sounds.txt"}) std::filesystem::remove(dir + trace);
    std::vector<std::pair<std::string, std::string>> env{
        {"SDL_VIDEODRIVER", "dummy"},          {"SDL_AUDIODRIVER", "dummy"},
        {"PLAYER_EXIT_AFTER_FRAMES", std::to_string(frames)}, {"PLAYER_UNPACED", "1"},
        {"PLAYER_INPUT_SCRIPT", dir + "/keys.txt"},           {"PLAYER_SCENE_TRACE", dir + "/scenes.txt"},
        {"PLAYER_SOUND_TRACE", dir + "/sounds.txt"},          {"PLAYER_FRAME_COUNT", FrameCountPath()}};
    if (options.frameDumpEvery > 0) {
        env.push_back({"PLAYER_FRAME_DUMP", dir + "/frames"});
        env.push_back({"PLAYER_FRAME_DUMP_EVERY", std::to_string(options.frameDumpEvery)});
    }
    if (!options.dialogs.empty()) {
        WriteTextFile(dir + "/dialogs.txt", options.dialogs);
        env.push_back({"PLAYER_DIALOG_SCRIPT", dir + "/dialogs.txt"});
    }
    env.insert(env.end(), options.env.begin(), options.env.end());
    ChildProcess child;
    if (!child.Start(BuildDir() + "/player", {"--game-dir", dir}, env, dir + "/stderr.txt")) {
        ADD_FAILURE() << "cannot start the player";
        // ADD_FAILURE does not end the test, so the caller goes on with an empty run.
        return {};
    }
    std::string killedBecause;
    const int exitCode = WaitForEnd(child.Pid(), [&] { return child.Wait(); }, frames + kWaitFrames, &killedBecause);
    // ReadTraces returns a new PlayerRun, so the exit code and the texts have to be filled in
    // after it.
    PlayerRun run = ReadTraces(dir);
    run.exitCode = exitCode;
    run.err = ReadTextFile(dir + "/stderr.txt");
    if (!killedBecause.empty()) ADD_FAILURE() << "the player was killed: " << killedBecause << "\n" << run.err;
    run.report = ReadTextFile(dir + "/Report_Game.txt");
    return run;
}

int RunPlayerToItsEnd(const std::vector<std::string>& args, std::vector<std::pair<std::string, std::string>> env,
                      long frames, const std::string& errPath, std::string* out) {
    // env is a copy, so these additions do not reach the caller's list.
    env.push_back({"PLAYER_EXIT_AFTER_FRAMES", std::to_string(frames)});
    env.push_back({"PLAYER_FRAME_COUNT", FrameCountPath()});
    ChildProcess child;
    if (!child.Start(BuildDir() + "/player", args, env, errPath)) {
        ADD_FAILURE() << "cannot start the player";
        return -1;
    }
    std::string killedBecause;
    const int code = WaitForEnd(child.Pid(), [&] { return child.Wait(out); }, frames + kWaitFrames, &killedBecause);
    if (!killedBecause.empty()) ADD_FAILURE() << "the player was killed: " << killedBecause << "\n" << ReadTextFile(errPath);
    return code;
}

PlayerRun ReadTraces(const std::string& dir) {
    PlayerRun run;
    run.sceneText = ReadTextFile(dir + "/scenes.txt");
    run.soundText = ReadTextFile(dir + "/sounds.txt");
    std::istringstream scenes(run.sceneText);
    long long frame;
    // Takes the second field of a scene line, which is read only to get past it.
    std::string word;
    SceneState s;
    while (scenes >> frame >> word >> s.kind >> s.phase) run.scenes.push_back({frame, s});
    std::istringstream sounds(run.soundText);
    for (std::string line; std::getline(sounds, line);) {
        const size_t space = line.find(' ');
        // The line "120 se 5" is stored as "se 5" under frame 120; a line without a space is
        // skipped.
        if (space != std::string::npos) run.sounds.insert({std::atoll(line.c_str()), line.substr(space + 1)});
    }
    return run;
}

PlayerRun RunFirstListedStage(const ScratchFolder& game) {
    KeyScript keys;
    // Moves down at frames 20, 35 and 50, then confirms at 80, 200 and 500. The gaps leave the
    // scenes time to change, and the run ends at frame 600, after the last key.
    keys.Repeat(20, VK_DOWN_KEY, 3, 15).Press(80, KEY_OK).Press(200, KEY_OK).Press(500, KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    return RunPlayer(game, 600, keys, options);
}

}  // namespace testsupport
