// A stage: one playable map with its settings, its own palette, the objects placed on it, its
// background layers and variable names, as the stage file and replay files store it.
#pragma once
#include <cstdint>
#include <string>

#include "records/Palette.h"

constexpr uint32_t STAGEFILE_TRAILER = 123456789;
// Stage bodies of this version and later end with the end marker (a replay's record follows it).
constexpr uint32_t STAGE_TRAILER_VERSION = 173;
// Stage files of this version and later are tested for their end marker before they are read;
// 173's do not always have it.
constexpr uint32_t STAGE_TRAILER_TEST_VERSION = 174;
constexpr int STAGE_VAR_NAMES = 1000;
constexpr int STAGE_RANKINGS = 5;
constexpr int SCREEN_OUT_AREAS = 5;
constexpr int HIT_LEVEL_MIN = 1;
constexpr int HIT_LEVEL_MAX = 19;

// The rule by which the play frame removes an object that has left the view.
class cScreenOutArea : public cDataRecord {
public:
    cScreenOutArea();
    cScreenOutArea(const cScreenOutArea& source) : cDataRecord() { *this = source; }
    cScreenOutArea& operator=(const cScreenOutArea& source);
    void RegisterFields(uint32_t version) override;
    void Set(int left, int right, int top, int bottom, int distLeft, int distRight, int distTop, int distBottom);

    int32_t m_bLeft = 0, m_bRight = 0, m_bTop = 0, m_bBottom = 0;
    int32_t m_nLeft = 0, m_nRight = 0, m_nTop = 0, m_nBottom = 0;
};

// One background or foreground layer.
class cStageBg : public cDataRecord {
public:
    cStageBg();
    cStageBg(const cStageBg& source) : cDataRecord() { *this = source; }
    cStageBg& operator=(const cStageBg& source);
    void RegisterFields(uint32_t version) override;
    void Init();

    int32_t m_bShown = 1;
    int32_t m_bColourFill = 0;
    int32_t m_nColour = 16;
    int32_t m_nPlane = 0;         // 0 behind the map, 1 in front
    double m_dFollowX = 0.1;
    double m_dFollowY = 0.1;
    int32_t m_bAutoScrollX = 0;
    int32_t m_bAutoScrollY = 0;
    double m_dAutoSpeedX = 0;
    double m_dAutoSpeedY = 0;
    std::string m_strBitmap;
    double m_dOffsetX = 0;
    double m_dOffsetY = 0;
    // In memory only: the layer's four scroll values while a stage runs.
    double m_dRunScroll[4] = {};

private:
    int32_t m_nPlaceholder = 0;   // old layouts' unused words land here
};

class cVarName : public cDataRecord {
public:
    cVarName() { RegisterFields(DATA_VERSION); }
    cVarName(const cVarName& source) : cDataRecord(), m_strName(source.m_strName) {}
    cVarName& operator=(const cVarName& source) {
        cDataRecord::operator=(source);
        m_strName = source.m_strName;
        return *this;
    }
    void RegisterFields(uint32_t) override {
        ClearFields();
        AddStringField(&m_strName);
    }
    std::string m_strName;
};

class cStageData : public cDataRecord {
public:
    cStageData();
    cStageData(const cStageData&) = delete;
    cStageData& operator=(const cStageData&) = delete;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    void Init();
    void InitBoxSettings();
    void Fixup();
    void SetHitLevel(int level);
    int FindHero() const;
    bool HasHero() const { return FindHero() != -1; }
    // Whether every stored number that the play takes as an index names an entry of its list.
    bool StoredNumbersHold();
    // The replay's stage body: settings, rankings, areas, backgrounds and names from settings;
    // palette and placements from this record.
    int WriteToReplay(FILE* fp, cStageData& settings);
    // Field blocks of the base body for a version, one block per row or one per value.
    int FieldBlockCount(uint32_t version, bool split);

    std::string m_strName;
    int32_t m_nWidth = 0;
    int32_t m_nStored2 = 0;
    int32_t m_nStored3 = 0;
    int32_t m_nHeight = 0;
    int32_t m_bLeftLimit = 0, m_bRightLimit = 0, m_bTopLimit = 0, m_bBottomLimit = 0;
    int32_t m_nLeftLimit = 0, m_nRightLimit = 0, m_nTopLimit = 0, m_nBottomLimit = 0;
    int32_t m_nFrameRate = 60;
    int32_t m_bTimeLimit = 0;
    int32_t m_nTimeLimit = 200;
    int32_t m_nTimeWarning = 20;
    int32_t m_nScrollModeX = 0, m_nScrollModeY = 0;
    int32_t m_nAutoScrollX = 0, m_nAutoScrollY = 0;   // tenths of a dot per frame
    double m_dGravity = 0.4;
    int32_t m_nHitLevel = 10;
    int32_t m_nHitChecks = 0;
    int32_t m_nBgm = 0;
    int32_t m_nBgmOption = 0;        // from 166
    int32_t m_bBgmContinue = 0;      // from 199
    int32_t m_bDrawLayers = 1;
    int32_t m_bCarryIn = 0;
    int32_t m_bCarryOut = 0;
    int32_t m_bStatusBar = 1;        // from 183
    int32_t m_bAutoEnd = 0;          // from 184
    int32_t m_bReplaySave = 0;       // from 968
    int32_t m_bStartDisp1 = 0;
    int32_t m_bStartDisp2 = 1;       // from 225
    int32_t m_bClearDisp = 1;
    int32_t m_bGameOverDisp = 1;
    int32_t m_nHeroBoxA[4] = {};     // from 200
    int32_t m_nHeroBoxB[2] = {};
    int32_t m_nHeroBoxC[2] = {};     // from 155
    int32_t m_nHeroBoxD[4] = {};
    int32_t m_nHeroBoxAAlign[2] = {};   // from 200; 0 centred, 1 on the bottom
    int32_t m_nHeroBoxBCAlign[2] = {};  // from 155
    int32_t m_nBoxDisp1 = 0;         // from 200
    int32_t m_nBoxDisp[3] = {};
    int32_t m_nBoxColour1 = 0;       // from 200
    int32_t m_nBoxColour[3] = {};
    int32_t m_nCharaBoxA[4] = {};    // from 200
    int32_t m_nCharaBoxB[2] = {};
    int32_t m_nCharaBoxC[2] = {};    // from 155
    int32_t m_nCharaBoxD[2] = {};
    int32_t m_nCharaBoxAAlign[2] = {};   // from 200
    int32_t m_nCharaBoxBCAlign[2] = {};  // from 155
    int32_t m_nObjectBox[2] = {};
    int32_t m_nAttackBox[8] = {};
    int32_t m_nStored85 = 1;
    int32_t m_nExtentX = 0, m_nExtentY = 0;
    int32_t m_nSubSteps = 0;
    double m_dSubSteps = 0, m_dSubStepsSq = 0, m_dSpeedLimit = 0, m_dGravityStep = 0, m_dSpeedLimitStep = 0;
    int32_t m_nSubSteps8 = 0;
    int32_t m_bHitFilter = 1;
    int32_t m_nAttackerInvA = 30, m_nInvA = 0, m_nAttackerInvB = 30, m_nInvB = 0;
    int32_t m_nSubStepsPerTenth = 0;  // not stored

    CheckedVector<int32_t> m_vRanking;
    cScreenOutArea m_ScreenOut[SCREEN_OUT_AREAS];
    cPalette m_Palette;
    CheckedVector<cBlockData> m_vPlacedBlock;
    CheckedVector<cCharaTemplate> m_vPlacedChara;
    CheckedVector<cItemData> m_vPlacedItem;
    CheckedVector<cStageBg> m_vBg;
    CheckedVector<cVarName> m_vVarName;

    // In memory only.
    std::string m_strPath;
    int m_bVersioned = 0;
    int m_bLoaded = 0;

private:
    void ResetSwitchesBeforeLoad();
    void Migrate(uint32_t version);
    bool WriteHead(FILE* fp);
    bool WriteTail(FILE* fp);
    bool m_bSplitRows = false;  // registration of one block per value, for files written that way
};

extern cStageData g_StageData;

extern cStageData g_StageSettings;
extern cCharaTemplate g_HeroTemplate;

bool ReadStageBgList(CheckedVector<cStageBg>& list, FILE* fp);
bool ReadVarNameList(CheckedVector<cVarName>& list, FILE* fp);
int WriteStageToReplay(FILE* fp, cStageData& stage, cStageData& settings);
