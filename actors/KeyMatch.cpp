#include "actors/KeyMatch.h"

#include <algorithm>
#include <climits>

#include "app/Input.h"
#include "records/KeyCond.h"
#include "sysdata/SystemData.h"

namespace {

// The logs a facing-relative condition swaps for a character facing left: left and right,
// up-left and up-right, down-left and down-right.
constexpr int kMirroredLog[KEY_DIRECTION_ENTRIES] = {0, 2, 1, 3, 4, 7, 8, 5, 6, 9};

// Where the matcher stands in one log: a run (0 the newest) and the frames into it counted from the
// run's start. Counts are 64-bit because run lengths reach the int limit.
struct LogCursor {
    int run = 0;
    int64_t count = 0;
};

class cKeyCursor {
public:
    explicit cKeyCursor(const cInputState& in) : m_In(in) {
        for (int i = 0; i < KEY_STATE_COUNT; ++i) m_Cursor[i] = {0, Log(i)[0].nFrames};
    }

    void Back(int64_t d) {
        for (int i = 0; i < KEY_STATE_COUNT; ++i) {
            const InputEdgeLog& log = Log(i);
            LogCursor& c = m_Cursor[i];
            c.count -= d;
            // Beyond the oldest run the count stays negative: nothing is true there.
            while (c.count < 0 && c.run < INPUT_EDGE_LOG_LENGTH - 1) {
                ++c.run;
                c.count += log[c.run].nFrames;
            }
            if (c.count == 0 && c.run < INPUT_EDGE_LOG_LENGTH - 1) {
                ++c.run;
                c.count = log[c.run].nFrames;
            }
        }
    }

    void Forward(int64_t d) {
        for (int i = 0; i < KEY_STATE_COUNT; ++i) {
            const InputEdgeLog& log = Log(i);
            LogCursor& c = m_Cursor[i];
            c.count += d;
            while (c.run > 0 && c.count > log[c.run].nFrames) {
                c.count -= log[c.run].nFrames;
                --c.run;
            }
        }
    }

    // Whether the condition holds at the cursor, with its length v (how far back it reaches).
    bool Holds(const cKeyCond& k, int facingLeft, int64_t& v) const {
        int trues = 0, falses = 0;
        bool any = false;
        v = 0;
        const int entries = std::min(KEY_STATE_COUNT, static_cast<int>(k.m_vKeyState.size()));
        for (int e = 0; e < entries; ++e) {
            const uint8_t want = k.m_vKeyState[e];
            if (want != KEY_PRESSED && want != KEY_RELEASED) continue;
            int li = e;
            if (k.m_bMirror && facingLeft && e < KEY_DIRECTION_ENTRIES) li = kMirroredLog[e];
            const LogCursor& c = m_Cursor[li];
            const bool pressed = Log(li)[c.run].nState != 0;
            bool t = false;
            if (c.count >= 1) {
                if (want == KEY_PRESSED) {
                    t = pressed && (k.m_bAnyHold ? true : k.m_nMinHold <= c.count && c.count <= k.m_nMaxHold);
                } else {
                    t = !pressed;
                }
            }
            if (!t) {
                ++falses;
                continue;
            }
            ++trues;
            switch (k.m_nCombination) {
            case COMBINE_ALL: v = any ? std::min(v, c.count) : c.count; break;
            case COMBINE_ANY: v = any ? std::max(v, c.count) : c.count; break;
            default: v = c.count; break;
            }
            any = true;
        }
        if (k.m_nCombination == COMBINE_ALL && falses > 0) return false;
        if (k.m_nCombination == COMBINE_ANY && trues == 0) return false;
        if (k.m_nCombination == COMBINE_ONE && trues != 1) return false;
        return true;
    }

private:
    const InputEdgeLog& Log(int i) const {
        return i < KEY_DIRECTION_ENTRIES ? m_In.m_DirectionLogs[i] : m_In.m_ButtonLogs[i - KEY_DIRECTION_ENTRIES];
    }

    const cInputState& m_In;
    LogCursor m_Cursor[KEY_STATE_COUNT];
};

}  // namespace

int MatchKeySequence(const CheckedVector<cKeyCond*>& conds, const cInputState& input, int facingLeft, int gap,
                     int levelPassed) {
    const int n = static_cast<int>(conds.size());
    if (n == 0) return 1;
    cKeyCursor cursor(input);
    int64_t v = 0;
    if (!cursor.Holds(*conds[n - 1], facingLeft, v)) return 0;
    if (levelPassed || n == 1) return 1;
    cursor.Back(v);
    for (int i = n - 2; i >= 0; --i) {
        if (!cursor.Holds(*conds[i], facingLeft, v)) {
            if (gap == 0) return 0;
            int moved = 0;
            bool found = false;
            while (moved < gap) {
                cursor.Back(1);
                ++moved;
                if (cursor.Holds(*conds[i], facingLeft, v)) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                // One frame later than where the search began: the two conditions may meet there.
                cursor.Forward(moved + 1);
                if (!cursor.Holds(*conds[i], facingLeft, v)) return 0;
                int64_t unused = 0;
                if (!g_SystemData.m_bKeySeqAllowOverlap && cursor.Holds(*conds[i + 1], facingLeft, unused)) return 0;
            }
        }
        if (i == 0) return 1;
        cursor.Back(v);
    }
    return 1;
}
