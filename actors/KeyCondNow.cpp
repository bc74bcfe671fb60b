/*
 * Tests a key condition against the controller's current state alone, ignoring hold lengths and
 * facing, and lets the combination rule decide how many of the wanted keys must match.
 */
#include "actors/Chara.h"
#include <algorithm>

#include "app/Input.h"
#include "records/KeyCond.h"

namespace {

// Keys 0-9 are the direction logs, 10-18 the button logs; the first run of a log is now.
bool HeldNow(const cInputState& input, int key) {
    if (key < INPUT_DIRECTION_LOGS) return input.m_DirectionLogs[key][0].nState != 0;
    return input.m_ButtonLogs[key - INPUT_DIRECTION_LOGS][0].nState != 0;
}

}  // namespace

bool cChara::EvalKeyCondNow(const cInputState& input, const cKeyCond& cond) {
    int matches = 0;
    const int keys = std::min<int>(KEY_STATE_COUNT, static_cast<int>(cond.m_vKeyState.size()));
    for (int k = 0; k < keys; ++k) {
        const int want = cond.m_vKeyState[k];
        // Any other value leaves the key out, so it counts neither as a match nor as a mismatch.
        if (want != KEY_PRESSED && want != KEY_RELEASED) continue;
        const bool match = HeldNow(input, k) == (want == KEY_PRESSED);
        if (match) {
            if (cond.m_nCombination == COMBINE_ANY) return true;
            ++matches;
        } else if (cond.m_nCombination == COMBINE_ALL) {
            return false;
        }
    }
    // A mismatch has already returned false, so a condition that names no keys holds here but
    // fails under the other rules.
    if (cond.m_nCombination == COMBINE_ALL) return true;
    if (cond.m_nCombination == COMBINE_ONE) return matches == 1;
    return false;
}
