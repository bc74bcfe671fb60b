#include "actors/Chara.h"
#include <algorithm>

#include "app/Input.h"
#include "records/KeyCond.h"

namespace {

enum KeyTest { KEY_UNUSED = 0, KEY_HELD = 1, KEY_RELEASED = 2 };
enum Combination { ALL_KEYS = 0, ANY_KEY = 1, ONE_KEY = 2 };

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
        if (want != KEY_HELD && want != KEY_RELEASED) continue;
        const bool match = HeldNow(input, k) == (want == KEY_HELD);
        if (match) {
            if (cond.m_nCombination == ANY_KEY) return true;
            ++matches;
        } else if (cond.m_nCombination == ALL_KEYS) {
            return false;
        }
    }
    if (cond.m_nCombination == ALL_KEYS) return true;
    if (cond.m_nCombination == ONE_KEY) return matches == 1;
    return false;
}
