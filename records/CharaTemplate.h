// The definition of a character: a palette entry, a character placed on a stage map (with its
// position and carried item), and the copy that every running character embeds.
#pragma once
#include <cstdint>
#include <string>

#include "records/Cond.h"
#include "records/Flow.h"
#include "records/PaletteEntry.h"

constexpr int TEMPLATE_INHERIT_GROUPS = 37;
constexpr int TEMPLATE_FLOW_GROUP = 36;
constexpr int8_t OPERATOR_PLAYER = 0;
constexpr int8_t OPERATOR_COMPUTER = 1;
constexpr int8_t GRAPHIC_KIND_CHARA_BITMAP = 4;
// A placed character's carried-item number that carries nothing.
constexpr int32_t HELD_ITEM_NONE = -1;
// The appearance mode (m_cAttrI) of a placed character present from the start; stage setup spawns
// no other.
constexpr int8_t APPEAR_AT_START = 1;
// The body box m_cHitRange gives a character, as the editor lists them: the stage's box against other
// characters (the one the editor recommends), its box against shots, its box of shots against
// characters, or one whole picture cell.
enum HitRange : int8_t { HIT_RANGE_BODY = 0, HIT_RANGE_SHOT = 1, HIT_RANGE_SHOT_AGAINST = 2, HIT_RANGE_CELL = 3 };
// The controllers whose input the player reads: the keyboard and pads all drive controller 0.
constexpr int PLAYER_CONTROLLERS = 1;

class cCharaTemplate : public cPaletteEntry<cCharaTemplate> {
public:
    // The list of this kind of entry in a palette.
    static CheckedVector<cCharaTemplate>& PaletteList(cPalette& palette);

    cCharaTemplate();
    cCharaTemplate(const cCharaTemplate& source);
    cCharaTemplate& operator=(const cCharaTemplate& source);

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    // Reset and defaults; conditions and flows are left alone.
    void Init();
    void Validate();
    void FixupFlows();
    void Inherit();

    double GroupOffsetX(int index, int facing) const;
    double GroupOffsetY(int index, int facing) const;

    int32_t m_nHeldItem = 0;         // placed-item number carried; -1 none
    CheckedVector<cFlow> m_vFlow;
    int8_t m_cDirection = 0;         // 0 left, 1 right
    int8_t m_cCloneCount = 0;
    int16_t m_sOffsetX = 0;
    int16_t m_sOffsetStepX = 0;
    int16_t m_sOffsetY = 0;
    int16_t m_sOffsetStepY = 0;
    int8_t m_cMirrorOffsetX = 0;
    int8_t m_cMirrorOffsetY = 0;
    int16_t m_sGraphic = 0;
    int8_t m_cGraphicKind = 1;
    int16_t m_sGraphicColumn = 0;
    int16_t m_sAnimeSet = 0;
    int8_t m_cZ = 3;
    int8_t m_cTransparent = 0;
    int16_t m_sStartCharaEffect = 0;
    int8_t m_cStartEffectParamA = 0;   // from 196
    int8_t m_cStartEffectParamB = 1;
    int16_t m_sDeathCharaEffect = 0;
    int8_t m_cDeathEffectParam = 0;    // from 196
    int8_t m_cAttrE = 0;
    int16_t m_sEmblemNo = 0;
    int8_t m_cOperator = OPERATOR_COMPUTER;
    int8_t m_cController = 0;
    int8_t m_cSide = 1;
    int8_t m_cCharaId = 0;
    int8_t m_cFlying = 0;
    int8_t m_cFixedDirection = 1;
    int8_t m_cInvincible = 0;
    int8_t m_cAttrG = 0;               // from 285
    int8_t m_cBlockChara = 0;
    int8_t m_cSize = 1;
    int8_t m_cScrollSync = 0;          // from 210
    int8_t m_cSightShape = 0;
    int8_t m_cSight = 0;
    int32_t m_nMaxHp = 10;
    int32_t m_nMaxSp = 0;
    int16_t m_sStop = 10;
    int8_t m_cHitRange = 0;            // from 201
    int32_t m_nPower = 0;
    int8_t m_cImpact = 0;
    int16_t m_sHitEffect = 0;
    int32_t m_nDefence = 0;            // from 168
    int8_t m_cImpactDefence = 0;
    int32_t m_nScore = 0;
    int8_t m_cAttrI = 1;
    int8_t m_cAppearGroupOn = 0;
    int16_t m_sAppearGroup = 0;
    int8_t m_cAttrJ = 0;
    int8_t m_cAttrK = 0;

private:
    void SetDefaults();
};

// A flow as a template adds it: reset, key window 3.
cFlow DefaultTemplateFlow();
bool ReadTemplateFlows(CheckedVector<cFlow>& list, FILE* fp);
// Makes the flags 37 long and opens a set flag at position: later flags move one place on.
void InsertInheritFlag(CheckedVector<uint8_t>& flags, int position);
