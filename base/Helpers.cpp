/*
 * Holds small game helpers: random ranges, a rectangle test, table-driven animation, a stack of
 * menu cursors and sound requests to the main window. An animation is loaded by Build, stepped by
 * one tick with each Advance and switched by SetPattern. The menu cursor keeps m_pCur and m_pBelow
 * pointing into its own stack, so Repoint must follow every change of the stack's size or storage.
 */
#include "base/Helpers.h"

#include <algorithm>
#include <cstdint>

#include "base/Log.h"
#include "base/Random.h"
#include "platform/WindowQueue.h"

namespace {
// The main window's request to play a sound slot (wParam); the window side declares it with its
// other messages, which this layer cannot include.
constexpr uint32_t PLAY_SE_MESSAGE = WM_USER + 5;  // WM_USER_PLAY_SE, 1029
}  // namespace

int RandRange(int a, int b) {
    int low = std::min(a, b);
    int high = std::max(a, b);
    // 64 bits: the widest ranges would overflow or make a zero divisor in int.
    int64_t span = static_cast<int64_t>(high) - low + 1;
    // Both ends can be drawn: for 5 and 3, low is 3 and span is 3, so a Rand() of 7 gives 3 + 1 =
    // 4.
    return static_cast<int>(low + Rand() % span);
}

int RectOverlaps(const cHitRect& a, const cHitRect& b) {
    // The comparisons include equality, so rectangles that only share an edge count as
    // overlapping.
    return a.m_dLeft <= b.m_dRight && a.m_dRight >= b.m_dLeft && a.m_dTop <= b.m_dBottom &&
                   a.m_dBottom >= b.m_dTop
               ? 1
               : 0;
}

void cAnimPattern::Build(const int* const* table) {
    if (!table) return;
    m_vPatterns.clear();
    m_nPattern = m_nFrame = m_nTicks = 0;
    // A null pointer ends the table, and a triple with a negative first number ends each pattern.
    // That end triple is stored as well, so all three of its numbers must be present.
    for (int j = 0; table[j]; ++j) {
        CheckedVector<AnimFrame> pattern;
        for (const int* t = table[j];; t += 3) {
            pattern.push_back(AnimFrame{t[0], t[1], t[2]});
            if (t[0] < 0) break;
        }
        m_vPatterns.push_back(std::move(pattern));
    }
}

int cAnimPattern::SetPattern(int n, int force) {
    // A frame with bHold set refuses the change unless it is forced.
    if (!force && m_vPatterns[m_nPattern][m_nFrame].bHold) return 0;
    m_nPattern = n;
    m_nFrame = 0;
    m_nTicks = 0;
    return 1;
}

int cAnimPattern::ChangePattern(int n, int force) {
    // Asking for the pattern already running succeeds without restarting it, unlike SetPattern.
    if (n == m_nPattern) return 1;
    return SetPattern(n, force);
}

int cAnimPattern::Advance() {
    if (m_vPatterns.empty()) return 0;
    CheckedVector<AnimFrame>& pattern = m_vPatterns[m_nPattern];
    const AnimFrame& current = pattern[m_nFrame];
    // Standing on an end frame (a pattern of its end frame only): there is nothing after it.
    if (current.nValue < 0) return current.nValue;
    // The tick is counted before the test, so a frame of duration 3 gives way on the third call.
    if (++m_nTicks >= current.nDuration) {
        m_nTicks = 0;
        ++m_nFrame;
        const AnimFrame& next = pattern[m_nFrame];
        // A jump frame carries the number of its target pattern in nDuration. The change is
        // forced, so a hold flag on the jump frame cannot block it.
        if (next.nValue == ANIM_JUMP)
            SetPattern(next.nDuration, 1);
        else if (next.nValue == ANIM_RESTART)
            m_nFrame = 0;
        else if (next.nValue == ANIM_HOLD_LAST)
            --m_nFrame;
    }
    // An end value not handled above stays current, and later calls return it until another
    // pattern is set.
    return CurrentValue();
}

int cAnimPattern::CurrentValue() const { return m_vPatterns[m_nPattern][m_nFrame].nValue; }

// The pointers are rebuilt, not copied, as copies would point into the other object's stack.
cMenuCursor::cMenuCursor(const cMenuCursor& other) : m_vStack(other.m_vStack) { Repoint(); }

cMenuCursor& cMenuCursor::operator=(const cMenuCursor& other) {
    m_vStack = other.m_vStack;
    Repoint();
    return *this;
}

void cMenuCursor::Repoint() {
    int n = static_cast<int>(m_vStack.size());
    m_pCur = n >= 1 ? &m_vStack[n - 1] : nullptr;
    m_pBelow = n >= 2 ? &m_vStack[n - 2] : nullptr;
}

MenuCursorPos& cMenuCursor::Current() {
    // No menu open: the checked stack reports the fault and lends its fallback entry.
    return m_pCur ? *m_pCur : m_vStack[-1];
}

void ResetCursorList() {
    g_MenuCursor.m_vStack.assign(1, MenuCursorPos{});
    g_MenuCursor.Repoint();
}

void cMenuCursor::Push(int mode) {
    m_vStack.push_back(MenuCursorPos{});
    // push_back may move the entries, so the pointers are renewed before they are used.
    Repoint();
    if (mode == 1 && m_pBelow) *m_pCur = *m_pBelow;
}

void cMenuCursor::Pop(int mode) {
    // The bottom entry is never removed.
    if (m_vStack.size() < 2) return;
    MenuCursorPos removed = m_vStack.back();
    m_vStack.pop_back();
    Repoint();
    // Mode 0 clears the uncovered entry, mode 2 gives it the closed menu's position, and any other
    // mode leaves it as it was.
    if (mode == 0)
        *m_pCur = MenuCursorPos{};
    else if (mode == 2)
        *m_pCur = removed;
}

void cMenuCursor::MoveGrid(const uint16_t* keys, int x0, int y0, int dx, int dy, int columns, int rows) {
    // An empty grid has no cell to move to.
    if (columns <= 0 || rows <= 0) return;
    MenuCursorPos& c = Current();
    uint16_t k = keys ? *keys : 0;
    if (k & KEY_BIT_LEFT)
        --c.m_nX;
    else if (k & KEY_BIT_RIGHT)
        ++c.m_nX;
    if (k & KEY_BIT_UP)
        --c.m_nY;
    else if (k & KEY_BIT_DOWN)
        ++c.m_nY;
    if (c.m_nY < 0)
        c.m_nY = rows - 1;
    else if (c.m_nY >= rows)
        c.m_nY = 0;
    if (c.m_nX < 0)
        c.m_nX = columns - 1;
    else if (c.m_nX >= columns)
        c.m_nX = 0;
    c.m_nScreenX = x0 + dx * c.m_nX;
    c.m_nScreenY = y0 + dy * c.m_nY;
}

void cMenuCursor::MoveList(const uint16_t* keys, int axis, int& top, int origin, int step, int fixed, int visible,
                           int count, int paging, int wrap) {
    MenuCursorPos& c = Current();
    uint16_t k = keys ? *keys : 0;
    int& i = axis == 0 ? c.m_nX : c.m_nY;
    const int last = count - 1;
    const int maxTop = count - visible;
    if (k & KEY_BIT_UP) {
        // The view scrolls only when the cursor is already on its first or last visible row.
        if (i - top < 1) --top;
        --i;
    } else if (k & KEY_BIT_DOWN) {
        if (i - top >= visible - 1) ++top;
        ++i;
    }
    if (paging) {
        if (k & KEY_BIT_RIGHT) {
            if (top == maxTop) {
                i = last;
            } else {
                // A page is one less than the visible rows: with 5 visible, top and cursor move by
                // 4.
                top += visible - 1;
                i += visible - 1;
            }
        } else if (k & KEY_BIT_LEFT) {
            if (top != 0) {
                top -= visible - 1;
                i -= visible - 1;
            } else {
                i = 0;
            }
        }
    }
    if (wrap) {
        if (i > last) {
            i = 0;
            top = 0;
        } else if (i < 0) {
            i = last;
            top = maxTop;
        }
    }
    i = std::max(std::min(i, last), 0);
    // A list shorter than the view has a negative maxTop; the inner max turns that into 0. For an
    // empty list, the outer max likewise puts i at 0.
    top = std::max(std::min(top, std::max(maxTop, 0)), 0);
    // With origin 40, step 16, i = 7 and top = 5, the cursor is drawn at 40 + 2 * 16 = 72.
    int moving = origin + (i - top) * step;
    if (axis == 0) {
        c.m_nScreenX = moving;
        c.m_nScreenY = fixed;
    } else {
        c.m_nScreenY = moving;
        c.m_nScreenX = fixed;
    }
}

void PlaySe(int n) {
    // Before the main window exists (or after it is gone) there is nobody to play it.
    if (!g_hWnd) return;
    platform::SendWindowMessage(PLAY_SE_MESSAGE, static_cast<platform::WPARAM>(n), 0);
}

void PlayDbSe(int k) {
    // Only the low 16 bits count, so 65536 is as silent as 0.
    uint16_t number = static_cast<uint16_t>(k);
    if (number == 0) return;
    PlaySe(number + DB_SOUND_FIRST_SLOT);
}
