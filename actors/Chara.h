// A character of the running stage: the hero or a stage character, with its status, flows,
// contacts and hit boxes.
#pragma once
#include <cstdint>

#include "actors/GameObject.h"

class cChara : public cGameObject {
public:
    // Builds the character's own patterns from animation set n of the database: one per state
    // animation, every frame {cell, time x 6, held}, ended by a held restart.
    void SetAnimeSet(int n, int force);
    // The base cell plus each offset of the animation set whose state flag is set.
    int GetCell();
    // Steps the running animations (copies of AnimeTable patterns); one that yields the end code is
    // removed. Returns the cell to show.
    int UpdateAnimes(int pause);

    // Behaviour of one sub-step; non-zero when the character died during it.
    virtual int Act() { return 0; }
    // Movement along an axis with its result code (4: remove silently; y: 7 killed, 8 removed).
    virtual int MoveX() { return 0; }
    virtual int MoveY() { return 0; }

    void FireTrigger(int trigger);
    // 1 when the death itself ended the stage.
    int Die();
    void TickInvincibility();
    void ClearContacts();
    void SavePrevRect();
    void RestorePrevRect();
    void DecayImpactX();
    void DecayImpactY();
    void ApplyGravity();
    void ResetFlowTriggerFlags();
    // Takes every reference to and from the character out of the stage.
    void UnlinkAll();
    int IsCrushedX() const;
    int IsCrushedY() const;
    void LinkOwner(cChara* owner);
    // The stage-start picture: pattern 2 for a character whose definition asks for it, else 0.
    void SetStartPattern();
    // The definition's block-character switch.
    int IsBlockChara() const { return m_bBlockChara; }

    int32_t m_nLayer = 0;   // Z layer 0-7 of its definition
    int32_t m_bBlockChara = 0;
    int32_t m_bFixScreenX = 0, m_bFixScreenY = 0, m_nFixScreenX = 0, m_nFixScreenY = 0;
    int32_t m_bDead = 0;
    int32_t m_nDeathFrame = 0;
    int32_t m_bContactLeft = 0, m_bContactRight = 0, m_bContactTop = 0, m_bContactBottom = 0;
    int32_t m_bRiding = 0;
    int32_t m_nHp = 0;
    int32_t m_nSp = 0;
    int32_t m_bKillRequest = 0;
};
