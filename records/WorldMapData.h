// The story mode's board: a grid of terrain cells with nodes on it, each node a short list of
// entries (a stage, a road or a wall).
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"

// A pitch shift above this would overflow the row index.
constexpr int32_t WORLD_MAX_PITCH_SHIFT = 30;
// The progress a stage entry points into: clear flags 0-999 and game variables 0-1000.
constexpr int32_t WORLD_CLEAR_FLAGS = 1000;
constexpr int32_t WORLD_VARIABLES = 1001;

class cWorldTerrain : public cDataRecord {
public:
    cWorldTerrain() { RegisterFields(DATA_VERSION); }
    cWorldTerrain(const cWorldTerrain& s) : cDataRecord() { *this = s; }
    cWorldTerrain& operator=(const cWorldTerrain& s);
    void RegisterFields(uint32_t) override;

    int32_t m_nStored = 0;
    int32_t m_bImpassable = 0;
    int32_t m_nTile = 0;     // column tile mod 5, row tile / 5 of the terrain sheet
    std::string m_strName;
    std::string m_strText;
};

class cWorldStage : public cDataRecord {
public:
    cWorldStage();
    cWorldStage(const cWorldStage& s) : cDataRecord() { *this = s; }
    cWorldStage& operator=(const cWorldStage& s);
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    bool PointsIntoProgress() const;

    int32_t m_nKind = 0;       // 0 stage, 1 road, 2 wall
    int32_t m_nIcon = 0;
    int32_t m_nClearFlag = 0;
    int32_t m_bConfirmOnKey = 0;
    int32_t m_bReplayable = 0;
    int32_t m_nStored = 0;
    int32_t m_nRequiredFlag = 0;
    int32_t m_nVariable = 0;
    int32_t m_nValue = 0;
    int32_t m_nOperator = 0;
    int32_t m_nRequiredTotal = 0;   // from 209
    int32_t m_bVariation = 0;       // from 758
    int32_t m_nVariationKey1 = 1;
    int32_t m_nVariationKey2 = 0;
    std::string m_strText;
    std::string m_strStageFile;     // without the version suffix
};

class cWorld : public cDataRecord {
public:
    cWorld();
    cWorld(const cWorld& s) : cDataRecord() { *this = s; }
    cWorld& operator=(const cWorld& s);
    void RegisterFields(uint32_t) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    void Init();

    int32_t m_nX = 0;
    int32_t m_nY = 0;
    std::string m_strName;
    CheckedVector<cWorldStage> m_vStage;
};

class cWorldMapData : public cDataRecord {
public:
    cWorldMapData();
    cWorldMapData(const cWorldMapData&) = delete;
    cWorldMapData& operator=(const cWorldMapData&) = delete;

    void RegisterFields(uint32_t) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    void SetDefaults();
    int SetSize(int32_t width, int32_t height);
    void Fixup();
    cWorld* FindEntry(int32_t x, int32_t y);
    int FindStage(const std::string& name, int variation, int32_t key1, int32_t key2) const;
    // The terrain index of a cell inside the grid.
    int32_t& Cell(int32_t x, int32_t y) { return m_vGrid[x + (y << m_nPitchShift)]; }

    int32_t m_nWidth = 20;
    int32_t m_nHeight = 15;
    int32_t m_nPitch = 32;
    int32_t m_nPitchShift = 5;
    int32_t m_nStartX = 9;
    int32_t m_nStartY = 7;
    int32_t m_nBgColour = 16;
    int32_t m_bPictureShown = 0;
    std::string m_strName;
    std::string m_strPicture;
    CheckedVector<cWorldTerrain> m_vTerrain;
    CheckedVector<int32_t> m_vGrid;
    CheckedVector<cWorld> m_vNode;
    CheckedVector<cWorld> m_vGroup;

private:
    bool GridFits() const;
};

extern cWorldMapData g_WorldMapData;
