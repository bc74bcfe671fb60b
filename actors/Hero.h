// The hero: the character driven by controller input. Held by value in the play's heroes vector,
// which is sized once per setup and never reallocated while anything points at a hero.
#pragma once
#include <cstdint>
#include <list>

#include "actors/Chara.h"
#include "base/Checked.h"
#include "records/CmdRecord.h"

class cInputState;

// One box drawn over the hero: kind 0 collision, 1 body, 2 item, 3 attack; style 0 none, 1 filled,
// 2 outline.
struct cBoxDisplay {
    int32_t m_nKind = 0;
    int32_t m_nStyle = 0;
    int32_t m_nColour = 0;
    int32_t m_nX = 0, m_nY = 0;     // screen, filled when drawn
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_nBlink = 0;           // 0-31
};

class cHero : public cChara {
public:
    void ScaleHitBoxes(int scale) override;
    void UpdateHitBoxesX() override;
    void UpdateHitBoxesY() override;
    // The camera follows the hero.
    int AdjustX() override { return FollowCameraX(); }
    int AdjustY() override { return FollowCameraY(); }
    int MoveX() override;
    int MoveY() override;
    int Act(int dying) override;
    void Jump(cCmdRun& run) override;

    int FollowCameraX();
    int FollowCameraY();
    // flying 0-3; rescale applies the definition's scale to the new boxes; save keeps the current
    // rectangle, restore puts it back once while the stop timer runs.
    void SetFlyState(int flying, int rescale, int save, int restore);
    // The collision size of the current flying state, placed in the 32-dot cell.
    void HeroBoxSizes(int* boxX, int* boxY, int* width, int* height) const;
    // The four box displays, largest first so that smaller boxes are drawn over larger ones.
    void BuildBoxDisplay();
    // The character, then the box displays over it.
    void Draw(DDSURFACEDATA* target, int paused);
    // The limited-sight mask centred on the hero.
    void DrawOverlay(DDSURFACEDATA* target);
    int IsNotTouching(int id) const;
    void ForgetTouch(int id);
    // Runs the item commands queued for this behaviour step, then forgets them.
    void RunQueuedItemCommands();

    // Set-up at the start of a stage from the stage's hero definition, centred on (ox, oy).
    void InitAtStageStart(int id, const cCharaTemplate* def, double ox, double oy);
    void SavePrevFacing();
    void SavePrevFootState();
    // Squeezed between blocks: non-zero while the stop timer still holds the hero (it survives).
    int HoldIfStopped();

    cInputState* m_pInput = nullptr;
    int32_t m_nJumpSteps = 0;
    int32_t m_bJumpReady = 0;
    int32_t m_bNoJump = 0;
    double m_dFloorRate = 0;
    int32_t m_bJumpTried = 0;
    int32_t m_nPrevDir = 0;
    int32_t m_bRectSaved = 0;
    double m_dSavedX = 0, m_dSavedY = 0, m_dSavedRight = 0, m_dSavedBottom = 0;
    int32_t m_bRestoreRect = 0;
    std::list<int32_t> m_lstTouched;            // ids of placed items still touched
    int32_t m_nFloorKind = 0;
    double m_dFloorValue = 0;
    int32_t m_nFloorSteps = 0;
    int32_t m_nFloorItemSteps = 0;
    int32_t m_nBehaviourSteps = 0;
    cHitBox m_ItemBox;
    CheckedVector<cBoxDisplay> m_vBoxDisplay = CheckedVector<cBoxDisplay>(4);
    CheckedVector<cCmdRecord> m_vQueuedItemCmds;
    std::list<int32_t> m_lstSpare;              // kept with the hero; nothing uses it
};

// Built at program start; stage setup copies it into the heroes vector.
extern cHero g_HeroPrototype;

// The hero's own fields, for a character of the hero's kind that is one.
inline cHero* AsHero(cChara* c) { return c->m_nKind == KIND_HERO ? dynamic_cast<cHero*>(c) : nullptr; }
