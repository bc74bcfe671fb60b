/*
 * Feeds scripted key presses through the keyboard and controller polling into an input state, then
 * matches key conditions against the logs that builds up. The first test plays a whole script and
 * asks MatchKeySequence once, at the last frame. The second feeds one frame at a time and asks a
 * flow's own check after each, which shows when it fires and how long it stays on. The keyboard is
 * shared by all scripts, so Drive resets it at both ends; the logs live in the input state and
 * carry on between calls.
 */
#include "actors/KeyMatch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ActorTestEnv.h"
#include "actors/Chara.h"
#include "actors/Hero.h"
#include "actors/StageChara.h"
#include "app/Input.h"
#include "platform/Keyboard.h"
#include "records/KeyCond.h"

namespace {

// Key entries: the direction logs (0 nothing held, 1 left, 2 right, 3 up, 4 down, ...), then the
// button logs (10 no button, 11 button 1, ...).
constexpr int kNone = 0, kLeft = 1, kRight = 2, kDown = 4, kFirstButton = 11;
constexpr uint8_t kPressed = 1, kReleased = 2;

struct KeyStep {
    int entry;
    uint8_t state;
};

// With both hold limits at 0 any length of hold will do; otherwise the limits are inclusive, so 3
// and 5 accept holds of 3, 4 and 5 frames. Combination 0 wants all the listed keys, 1 one or more,
// 2 exactly one. With mirror set, right stands for forward and becomes left when facing left.
cKeyCond Cond(std::vector<KeyStep> keys, int16_t minHold = 0, int16_t maxHold = 0, uint8_t combination = 0,
              uint8_t mirror = 0) {
    cKeyCond k;
    k.Init();
    for (const KeyStep& s : keys) k.m_vKeyState[s.entry] = s.state;
    k.m_bAnyHold = minHold == 0 && maxHold == 0;
    k.m_nMinHold = minHold;
    k.m_nMaxHold = maxHold;
    k.m_nCombination = combination;
    k.m_bMirror = mirror;
    return k;
}

// Plays a script into the controller through the keyboard: "R3" holds the right arrow for three
// frames, "ZR2" the first button with it, "-5" nothing; "(R1 -1)x4" repeats.
void Drive(cInputState& state, const std::string& script) {
    platform::ResetKeyboardForTest();
    std::string expanded;
    std::istringstream in(script);
    std::string token;
    while (in >> token) {
        // A group is split by the space into two tokens, so it holds exactly two steps: "(R1" and
        // "-1)x4" give the pair "R1 -1" and the count 4.
        if (token[0] == '(') {
            std::string second;
            in >> second;
            // The lower-case x marks the count; the X key is upper case and does not clash with
            // it.
            const int times = std::stoi(second.substr(second.find('x') + 1));
            const std::string pair = token.substr(1) + " " + second.substr(0, second.find(')'));
            for (int i = 0; i < times; ++i) expanded += pair + " ";
        } else {
            expanded += token + " ";
        }
    }
    std::istringstream steps(expanded);
    while (steps >> token) {
        // "ZR2" splits into the keys "ZR" and 2 frames. In "-5" the dash falls on the key side, so
        // the number is 5 and no key matches.
        size_t digits = token.find_first_of("0123456789");
        const std::string keys = token.substr(0, digits);
        const int frames = std::stoi(token.substr(digits));
        const std::pair<char, int> kKeys[] = {{'L', platform::VK_LEFT}, {'R', platform::VK_RIGHT},
                                              {'U', platform::VK_UP},   {'D', platform::VK_DOWN},
                                              {'Z', 'Z'},               {'X', 'X'}};
        // Sets every key, up as well as down, so a step replaces the one before it instead of
        // adding to it.
        for (const auto& [c, vk] : kKeys) platform::SetKeyDownForTest(vk, keys.find(c) != std::string::npos);
        for (int f = 0; f < frames; ++f) {
            // Each frame is polled and logged exactly once, so the frame counts in a script are
            // the hold lengths that the conditions see.
            PollController(state, INPUT_DEVICE_KEYBOARD);
            state.RecordHistory();
            state.LogEdges();
        }
    }
    platform::ResetKeyboardForTest();
}

cInputState Drive(const std::string& script) {
    cInputState state;
    Drive(state, script);
    return state;
}

int Match(const std::vector<cKeyCond>& conds, const cInputState& state, int facingLeft, int gap) {
    // The matcher takes pointers to non-const conditions. The copies are complete before their
    // addresses are taken, as a growing vector would move them.
    std::vector<cKeyCond> copies = conds;
    CheckedVector<cKeyCond*> pointers;
    for (cKeyCond& k : copies) pointers.push_back(&k);
    return MatchKeySequence(pointers, state, facingLeft, gap, 0);
}

using KeyMatchTest = ActorTest;

TEST_F(KeyMatchTest, SequencesOverScriptedInput) {
    const cKeyCond right = Cond({{kRight, kPressed}});
    const cKeyCond down = Cond({{kDown, kPressed}});
    const cKeyCond button = Cond({{kFirstButton, kPressed}});
    const cKeyCond rightAndButton = Cond({{kRight, kPressed}, {kFirstButton, kPressed}}, 0, 0, 0);
    const cKeyCond rightOrButton = Cond({{kRight, kPressed}, {kFirstButton, kPressed}}, 0, 0, 1);
    const cKeyCond rightXorButton = Cond({{kRight, kPressed}, {kFirstButton, kPressed}}, 0, 0, 2);
    const cKeyCond forward = Cond({{kRight, kPressed}}, 0, 0, 0, 1);
    // A rest of exactly 10 frames, so the single-frame rests in the scripts below cannot be taken
    // for it.
    const cKeyCond longRest = Cond({{kNone, kPressed}}, 10, 10);
    struct Case {
        const char* name;
        std::vector<cKeyCond> conds;
        const char* script;
        int gap, facingLeft, overlap, want;
    };
    // In the last two cases (R1 -1)x10 and the final R1 make 10 x 2 + 1 = 21 runs after the long
    // rest, and x20 makes 41. The frames between are 20 and 40, well under the gap of 100, so only
    // the reach of the log can separate the two results.
    const Case kCases[] = {
        {"pressed now", {right}, "-2 R1", 0, 0, 0, 1},
        {"not pressed", {right}, "R2 -1", 0, 0, 0, 0},
        {"released", {Cond({{kRight, kReleased}})}, "R2 -1", 0, 0, 0, 1},
        {"released, but held", {Cond({{kRight, kReleased}})}, "-2 R1", 0, 0, 0, 0},
        {"held below the minimum", {Cond({{kRight, kPressed}}, 3, 5)}, "R2", 0, 0, 0, 0},
        {"held the minimum", {Cond({{kRight, kPressed}}, 3, 5)}, "R3", 0, 0, 0, 1},
        {"held the maximum", {Cond({{kRight, kPressed}}, 3, 5)}, "R5", 0, 0, 0, 1},
        {"held beyond the maximum", {Cond({{kRight, kPressed}}, 3, 5)}, "R6", 0, 0, 0, 0},
        {"down then right", {down, right}, "-3 D2 R1", 0, 0, 0, 1},
        {"a frame between, gap 0", {down, right}, "-3 D2 -1 R1", 0, 0, 0, 0},
        {"a frame between, gap 1", {down, right}, "-3 D2 -1 R1", 1, 0, 0, 1},
        {"two frames between, gap 1", {down, right}, "-3 D2 -2 R1", 1, 0, 0, 0},
        {"the wrong order", {down, right}, "-3 R1 D2", 3, 0, 0, 0},
        {"pressed together, overlap refused", {button, right}, "-5 ZR3", 2, 0, 0, 0},
        {"pressed together, overlap allowed", {button, right}, "-5 ZR3", 2, 0, 1, 1},
        {"forward facing left is left", {forward}, "L1", 0, 1, 0, 1},
        {"forward facing left is not right", {forward}, "R1", 0, 1, 0, 0},
        {"forward facing right", {forward}, "R1", 0, 0, 0, 1},
        {"all of two, one held", {rightAndButton}, "R1", 0, 0, 0, 0},
        {"all of two, both held", {rightAndButton}, "ZR1", 0, 0, 0, 1},
        {"one or more, one held", {rightOrButton}, "R1", 0, 0, 0, 1},
        {"one or more, none held", {rightOrButton}, "-1", 0, 0, 0, 0},
        {"exactly one, one held", {rightXorButton}, "R1", 0, 0, 0, 1},
        {"exactly one, both held", {rightXorButton}, "ZR1", 0, 0, 0, 0},
        {"a rest 21 runs back", {longRest, right}, "-10 (R1 -1)x10 R1", 100, 0, 0, 1},
        {"a rest 41 runs back is beyond the log", {longRest, right}, "-10 (R1 -1)x20 R1", 100, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        // The overlap switch is global, so each case sets it, and it goes back to 0 after the
        // loop.
        g_SystemData.m_bKeySeqAllowOverlap = c.overlap;
        EXPECT_EQ(Match(c.conds, Drive(c.script), c.facingLeft, c.gap), c.want) << c.name;
    }
    g_SystemData.m_bKeySeqAllowOverlap = 0;
}

// The flow's check against the first hero's controller, frame by frame.
TEST_F(KeyMatchTest, EdgeModeFiresOncePerPressLevelModeWhileHeld) {
    cInputState state;
    Play().m_Heroes.resize(1);
    Play().m_Heroes[0].m_pInput = &state;
    const cKeyCond down = Cond({{kDown, kPressed}});
    const cKeyCond right = Cond({{kRight, kPressed}});
    struct Case {
        uint8_t level;
        std::vector<cKeyCond> conds;
        const char* want;   // the check after each frame
    };
    // Right is held in frames 5 to 7 and again in frame 9. Edge mode marks only frames 5 and 9,
    // level mode all four. With down before it, frame 9 fails in both modes, because the last down
    // ended in frame 4.
    const Case kCases[] = {
        {0, {right}, "000010001"},
        {1, {right}, "000011101"},
        {0, {down, right}, "000010000"},
        {1, {down, right}, "000011100"},
    };
    const char* frames[] = {"-1", "-1", "D1", "D1", "R1", "R1", "R1", "-1", "R1"};
    for (const Case& c : kCases) {
        cStageChara chara;
        chara.cChara::InitFromTemplate(nullptr, 0, 0, 0);
        cFlow f;
        f.m_bKeyLevel = c.level;
        f.m_vKeyCond.assign(c.conds.begin(), c.conds.end());
        chara.m_Def.m_vFlow.assign(1, f);
        // The runs are built from the flow list, so the list must be filled in first.
        chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
        cFlowRun& r = chara.m_vFlowRuns[0];
        std::string got;
        // Assigned in place, so the hero's input pointer stays good while the logs start empty for
        // each case.
        state = cInputState();
        for (const char* frame : frames) {
            // The keyboard reset inside Drive is never polled, so two "R1" frames in a row are
            // logged as one hold and not as two presses.
            Drive(state, frame);
            // Asked once a frame, so each character of the result belongs to the frame at the same
            // place.
            got += static_cast<char>('0' + chara.CheckFlowKeyCond(r));
        }
        EXPECT_EQ(got, c.want) << "level " << int(c.level) << " conds " << c.conds.size();
    }
}

}  // namespace
