// The game-wait and message commands' reading of their parameters: what window they ask for, how
// long it shows, whom it follows and whether the game waits for it. The window itself and the
// modal wait belong to the message window and the modal loop.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

class cChara;
class cCmdRecord;
struct cChoiceItem;

// Display modes of a message.
constexpr int MESSAGE_UNTIL_KEY = 0;
constexpr int MESSAGE_UNTIL_STAGE_END = 1;
constexpr int MESSAGE_FOR_TIME = 2;
// The system sound that opens a message waiting for the progress key.
constexpr int SE_MESSAGE_OPEN = 12;

// The window arguments of a message, in the window's own order, and the modal wait it asks for.
struct cMessageArgs {
    int32_t m_nKind = 1;            // 1 text, 2 picture notice, 3 icon notice
    std::string m_strText;
    int32_t m_nGraphicKind = 0, m_nGraphic = 0, m_nGraphicCell = 0;  // the picture notice's graphic
    int32_t m_nPosMode = 0;
    int32_t m_nUnit = 0;
    int32_t m_nX = 0, m_nY = 0;
    int32_t m_nOffsetX = 0, m_nOffsetY = 0;
    int32_t m_bKeepOnScreen = 0;
    int32_t m_bKeepPosition = 0;
    int32_t m_nDisplayMode = 0;
    int32_t m_nDisplayTime = 0;     // frames
    int32_t m_bStopsGame = 0;
    int32_t m_nCharaId = 0;         // the reference character's id
    int32_t m_bNoOpening = 0;       // the flow already holds a message window
    int32_t m_bShowVars = 0;
    int32_t m_bLiveUpdate = 0;
    int32_t m_nUpdateInterval = 0;
    int32_t m_bFramed = 0;
    int32_t m_bIdFlag = 0;
    int32_t m_nId = 0;
    int32_t m_bChoices = 0;
    CheckedVector<cChoiceItem>* m_pChoices = nullptr;  // receives the choice items; the modal wait owns it
    // The modal request when the game stops: key wait or frames, the input delay waived.
    int32_t m_bModal = 0;
    int32_t m_bWaitKey = 0;
    int32_t m_nModalFrames = 0;
    int32_t m_bNoDelay = 0;
    int32_t m_bOpenSound = 0;       // system sound 12 as the window opens
};

// The arguments of message command cmd run by owner; hold: the running flow's message hold.
cMessageArgs MessageArgs(cChara* owner, const cCmdRecord& cmd, int hold);
// Frames of the game wait for p0 tenths of a second.
int GameWaitFrames(const cCmdRecord& cmd);

// Bodies of the game-wait (kind 18) and message (kind 19) commands.
void DoGameWait(cChara* owner, const cCmdRecord& cmd);
void DoMessage(cChara* owner, const cCmdRecord& cmd);
