// Small pieces the game-side code shares: the random range, hit rectangles, the frame sequencer of
// animations, the menu cursor and the sound-effect requests to the window thread.
#pragma once
#include <cstdint>

#include "base/Checked.h"
#include "platform/Win.h"

// Sound-database entry k plays from slot k + 17, after the fixed system sounds.
constexpr int DB_SOUND_FIRST_SLOT = 17;

// An int in the closed range between a and b (either order), from the gameplay generator.
int RandRange(int a, int b);

// π / 180.
constexpr double DEG_TO_RAD = 0.017453292519943295;

// Every conversion of a game double to an int: truncation toward zero, and INT_MIN for NaN,
// infinities and values outside int32, as the processor's own conversion gives them (the language
// leaves that case undefined, and replays depend on the value).
inline int32_t DoubleToInt(double v) {
    // Written as a range test so that NaN fails it too. Inline: the shots' sub-step calls it several
    // times per shot.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A hit rectangle in dots.
struct cHitRect {
    double m_dLeft = 0;
    double m_dTop = 0;
    double m_dRight = 0;
    double m_dBottom = 0;
};

// The two hit boxes of a character.
struct cHitBoxes {
    cHitRect m_Box[2];
};

// 1 when the rectangles overlap, edges included on both axes.
int RectOverlaps(const cHitRect& a, const cHitRect& b);

// End codes of an animation pattern: a frame whose value is negative ends its pattern.
constexpr int ANIM_HOLD_LAST = -1;   // stay on the last real frame
constexpr int ANIM_RESTART = -2;     // back to the first frame
constexpr int ANIM_JUMP = -3;        // on to the pattern numbered by the duration field
constexpr int ANIM_NO_FRAMES = -4;   // the single frame of an animation without frames

struct AnimFrame {
    int nValue = 0;
    int nDuration = 0;  // ticks
    int bHold = 0;      // while set, an unforced pattern change is refused
};

class cAnimPattern {
public:
    // table: null-terminated array of pointers to int triples (value, duration, hold), each run of
    // triples ending with (and including) the first triple whose value is negative.
    void Build(const int* const* table);
    // 0 (nothing changes) when force is 0 and the current frame holds; else restarts pattern n.
    int SetPattern(int n, int force);
    // As SetPattern, but 1 without a restart when n is already current.
    int ChangePattern(int n, int force);
    // One tick; the value of the then current frame (0 without patterns).
    int Advance();
    int CurrentValue() const;

    int PatternCount() const { return static_cast<int>(m_vPatterns.size()); }
    int CurrentPattern() const { return m_nPattern; }
    int CurrentFrame() const { return m_nFrame; }
    int CurrentTicks() const { return m_nTicks; }

private:
    CheckedVector<CheckedVector<AnimFrame>> m_vPatterns;
    int m_nPattern = 0;
    int m_nFrame = 0;
    int m_nTicks = 0;
};

struct MenuCursorPos {
    int m_nX = 0;        // column or list index
    int m_nY = 0;        // row or list index
    int m_nScreenX = 0;
    int m_nScreenY = 0;
};

// Key bits of a direction word.
constexpr uint16_t KEY_BIT_LEFT = 1;
constexpr uint16_t KEY_BIT_RIGHT = 2;
constexpr uint16_t KEY_BIT_UP = 4;
constexpr uint16_t KEY_BIT_DOWN = 8;

// The cursor of the open menu and a stack of the cursors of the menus above it.
class cMenuCursor {
public:
    cMenuCursor() = default;
    cMenuCursor(const cMenuCursor& other);
    cMenuCursor& operator=(const cMenuCursor& other);

    // A zeroed cursor on top; mode 1 copies the one below into it.
    void Push(int mode);
    // Back to the cursor below (with at least two entries): mode 0 zeroes it, 1 keeps it, 2 takes
    // the removed cursor's values.
    void Pop(int mode);
    // Grid of columns x rows with wrap-around; nothing unless both are at least 1.
    void MoveGrid(const uint16_t* keys, int x0, int y0, int dx, int dy, int columns, int rows);
    // Scrolling list along x (axis 0) or y (axis 1); top is the caller's first visible index.
    void MoveList(const uint16_t* keys, int axis, int& top, int origin, int step, int fixed, int visible,
                  int count, int paging, int wrap);

    MenuCursorPos& Current();
    MenuCursorPos* Below() { return m_pBelow; }
    int Depth() const { return static_cast<int>(m_vStack.size()); }

private:
    friend void ResetCursorList();
    void Repoint();

    MenuCursorPos* m_pCur = nullptr;
    MenuCursorPos* m_pBelow = nullptr;
    CheckedVector<MenuCursorPos> m_vStack;
};

// The one cursor of the menus and the play.
extern cMenuCursor g_MenuCursor;
// Cuts the cursor list back to exactly one zeroed cursor.
void ResetCursorList();

// Asks the window thread to play sound slot n and waits until it has.
void PlaySe(int n);
// Sound-database entry k (a 16-bit value); nothing for 0.
void PlayDbSe(int k);
