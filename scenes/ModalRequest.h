// The play's modal windows: message and choice windows, the game wait, pictures and effects shown
// with a wait, the extra-life display and the ranking display. None of them runs in the play
// frame: the game thread fills the request, starts a loop on thPause (thRanking for the rankings)
// and waits for that thread to end. Only one of the two threads touches the play at a time.
//
// A loop draws into memory, presents through the scene manager and counts its frames like the
// frame step does; it passes the pause gate and tests its thread's quit flag on every pass. A
// close of the window while a loop runs ends the loop (WM_QUIT); the waiting game thread then asks
// to close again.
#pragma once
#include <cstdint>

#include "base/Checked.h"
#include "scenes/MessageWindow.h"

class cScenePlay;

// Request modes the loop itself tells apart; the commands pass others through.
constexpr int MODAL_GAME_WAIT = 0;
constexpr int MODAL_MESSAGE = 1;
constexpr int MODAL_EXTRA_LIFE = 4;
// Frames a key-waiting message ignores input for.
constexpr int MODAL_KEY_DELAY = 20;
// Frames the extra-life display is shown.
constexpr int EXTRA_LIFE_FRAMES = 30;
constexpr int SE_EXTRA_LIFE = 16;
constexpr int LIVES_MAX_BY_TALLY = 99;

// Kinds of a choice item: what preselects it.
constexpr int CHOICE_PLAIN = 0;
constexpr int CHOICE_DEFAULT = 1;
constexpr int CHOICE_COMMON_VAR = 2;
constexpr int CHOICE_STAGE_VAR = 3;
constexpr int CHOICE_CHARA_VAR = 4;
constexpr int CHOICE_FLOW_VAR = 5;

class cModalRequest {
public:
    // bNoDelay: a key-waiting message takes input from its first frame. items: the choice items
    // (copied), or null for none.
    void Set(int mode, int bWaitKey, int nFrames, int bNoDelay, const CheckedVector<cChoiceItem>* items);

    int m_nMode = 0;
    int m_nDelay = 0;
    int m_bWaitKey = 0;
    int m_nFrames = 0;
    CheckedVector<cChoiceItem> m_Items;
    int m_nItemCount = 0;
    int m_nChoice = 0;
};

// The body run on thPause (the play scene is its argument): 0 when the play was already asked to
// close, else 1. Every end but a WM_QUIT gives controller 0 back as it was before the loop.
unsigned MessageLoopThreadProc(void* play);
// The body run on thRanking: the ranking lists until OK. 1.
unsigned RankingLoopThreadProc(void* play);

// The modal wait of a message (mode 1), a game wait (0), an effect (2) or a picture (3) whose window
// or instance is already shown: it ends on OK (waitKey) or after frames frames, with the choice made
// from choices (null: none). 1 when a choice was made, its item's value in chosen; 0 without one or
// when the play was asked to close meanwhile (the close is then asked for again).
int RunMessageModal(int mode, int waitKey, int frames, int noDelay, CheckedVector<cChoiceItem>* choices,
                    int32_t* chosen);

// The row a choice opens on: the last default item before the first item whose variable holds its
// value (that one wins), else 0.
int PreselectChoice(const CheckedVector<cChoiceItem>& items, cScenePlay& play);
// Replay playback: frames a key-waiting message stays before it closes by itself, for the options'
// message wait and the frame rate; -1 when it waits for OK.
int MessageWaitLimit(int option, int frameRate);
