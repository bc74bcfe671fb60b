// The project's system data (data\System.dat): titles, menus, texts, status bar, rankings, lives,
// system sounds, screen music, the System.ini keys, font and colour settings, and the behaviour
// switches that keep projects of older editors playing as they did. Read once at start-up and
// never written by the player.
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"
#include "sysdata/Cmd.h"
#include "sysdata/RankConfig.h"
#include "sysdata/StatusItem.h"
#include "sysdata/SystemIniEntry.h"

// Data versions at which the element records gained members.
constexpr uint32_t SYSDATA_V_SHOW_VALUE = 204;
constexpr uint32_t SYSDATA_V_LOW_THRESHOLD = 587;

// Default list sizes.
constexpr int SYSTEM_TEXT_COUNT = 39;
constexpr int SYSTEM_SOUND_COUNT = 18;
constexpr int SCREEN_BGM_COUNT = 6;
constexpr int CARRY_GROUP_COUNT = 25;
constexpr int STATUS_ITEM_COUNT = 5;
constexpr int PLAY_KIND_COUNT = 4;
constexpr int TITLE_MENU_COUNT = 7;
constexpr int SAVE_MENU_COUNT = 4;
constexpr int OPTION_MENU_COUNT = 10;

// Entries that start-up switches by System.ini.
constexpr int TITLE_MENU_REPLAY = 4;
constexpr int OPTION_MENU_REPLAY_AUTOSAVE = 6;
constexpr int OPTION_MENU_REPLAY_ORDER = 7;
constexpr int OPTION_MENU_MESSAGE_WAIT = 8;

// Status items of the status bar that characters show as gauges too.
constexpr int STATUS_ITEM_HP = 2, STATUS_ITEM_SP = 3;

// The screens' music, entries of m_vScreenBgm and m_vScreenBgmLoop.
constexpr int TITLE_MUSIC = 0, MAP_MUSIC = 1, SELECT_MUSIC = 2, FILES_MUSIC = 3, LIST_MUSIC = 4, OPTION_MUSIC = 5;

class cSystemData : public cDataRecord {
public:
    cSystemData();
    void RegisterFields(uint32_t version) override;
    // The body, the lists present at the file's version, then the migrations of older files.
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    // Music numbers that name no Bgm database entry become 0 (no music).
    void ClampScreenBgm(size_t bgmEntries);
    // 1 when status item `item` (STATUS_ITEM_...) counts value (of maximum) as low.
    int IsStatusLow(int item, int value, int maximum) const;
    // Ranking lists in use for the play kind.
    int CountEnabledChoices(int playKind) const;
    // Whether every list the game reads by number holds the entries of a new object (and every play
    // kind its five ranking lists). Older files reach them through the migrations; a damaged file
    // that does not is refused at start-up, as the game would end at its first short list.
    bool HasEveryNumberedEntry() const;

    int32_t m_bExtraLife = 0;
    int32_t m_nExtraLifeScore = 0;
    int32_t m_bPauseEnabled = 0;
    int32_t m_bHideWhilePaused = 0;
    int32_t m_bFontSwitch = 0;
    int32_t m_nFontIndex = 0;
    int32_t m_nTextDecoration = 0;
    int32_t m_nFontOption = 0;
    int32_t m_nMinDamageAdd = 0;
    int32_t m_nMinDamagePercent = 0;
    int32_t m_nMinImpactAdd = 0;
    int32_t m_nMinImpactPercent = 0;
    int32_t m_bKeepMarkedFlows = 0;
    int32_t m_bSoftCharaDraw = 0;
    int32_t m_bReplayOn = 0;
    int32_t m_bReplayManualSave = 0;
    int32_t m_nReplayNameMode = 0;
    int32_t m_bFileDialogLists = 0;
    int32_t m_bTitleMenuPicture = 0;
    int32_t m_nSaveMode = 0;
    int32_t m_bOptionHelp = 0;
    int32_t m_bCarryLives = 0;
    int32_t m_bMissPrompt = 0;
    int32_t m_bShowLives = 0;
    int32_t m_bStageClearResultOne = 0;
    int32_t m_nChallengeStages = 0;
    int32_t m_bChallengeAllOpen = 0;
    int32_t m_bMapShowBest = 0;
    int32_t m_bSaveShowTotal = 0;
    int32_t m_bRetryRestoreStory = 0;
    int32_t m_bPauseRetryStory = 0;
    int32_t m_bSelectShowBest = 0;
    int32_t m_bSelectShowTotal = 0;
    int32_t m_bRetryRestoreChallenge = 0;
    int32_t m_bPauseRetryChallenge = 0;
    int32_t m_bRetryRestoreFree = 0;
    int32_t m_bRetryRestoreDirect = 0;
    int32_t m_nColorMode = 0;
    uint8_t m_byTransR = 0;
    uint8_t m_byTransG = 0;
    uint8_t m_byTransB = 0;
    int32_t m_bNoScrollCarry = 0;
    int32_t m_nDropped221 = 0;  // stored by versions 221-259 only, never used
    int32_t m_bScaleKeepsFeet = 0;
    int32_t m_bKeepDefeated = 0;
    int32_t m_bSwitch287 = 0;
    int32_t m_nPaletteAnimStep = 0;
    int32_t m_bPaletteAnim = 0;
    int32_t m_bPauseMapStory = 0;
    int32_t m_bFlowNoFrameLimit = 0;
    int32_t m_bLightningNoGap = 0;
    int32_t m_bProtectAlways = 0;
    int32_t m_bKeySeqAllowOverlap = 0;
    int32_t m_bLandWhileRising = 0;
    int32_t m_bMoveAllowNegativeTime = 0;
    int32_t m_bSwitch696 = 0;
    int32_t m_bStartTriggersFirst = 0;
    int32_t m_bWarpFlyOnly = 0;
    int32_t m_bChargeAngleFromY = 0;
    int32_t m_bContactMargin = 0;
    int32_t m_bFlowTryOncePerFrame = 0;
    int32_t m_bSwitch749 = 0;
    int32_t m_bSwitch752 = 0;
    int32_t m_bHitTriggersAtOnce = 0;
    int32_t m_bEmptyShotsPass = 0;
    int32_t m_bGroupOffsetCurrentOnly = 0;
    int32_t m_bStraightIgnoreNoAxis = 0;
    int32_t m_bCeilingKeepsImpact = 0;
    int32_t m_bDistanceNoRefresh = 0;
    int32_t m_bStraightTurnAllModes = 0;
    int32_t m_bGroundStickByGravity = 0;
    int32_t m_bGroundTurnIgnoreSign = 0;
    int32_t m_bPushDownKeepsImpact = 0;
    int32_t m_bNudgeAllContacts = 0;
    int32_t m_bSwitch818B = 0;
    int32_t m_bSwitch819 = 0;
    int32_t m_bWarpStageBlocks = 0;
    int32_t m_bStageOwnHero = 0;
    int32_t m_bGiantNoStop = 0;
    int32_t m_bPictureNoFit = 0;
    int32_t m_bMarkPassingCharas = 0;
    int32_t m_bBlockCharaTopRule = 0;
    int32_t m_bImpactYForce = 0;
    int32_t m_bSwitch845A = 0;
    int32_t m_bSwitch845B = 0;
    int32_t m_bJumpDamping = 0;
    int32_t m_bRideFollowYLimited = 0;
    int32_t m_bFlowTryBeforeConds = 0;
    int32_t m_bKeyLatchSurvivesStop = 0;
    int32_t m_bWarpFeetOffset = 0;
    int32_t m_bWarpStageBlocksStatus = 0;
    int32_t m_bSwitch896 = 0;
    int32_t m_bImpactYLimit = 0;
    int32_t m_bSwitch904 = 0;
    int32_t m_bSimpleContact = 0;
    int32_t m_bNoScreenRectUpdate = 0;
    int32_t m_bResultClearsB = 0;
    int32_t m_bDbGraphicRow16 = 0;
    int32_t m_nD3DDepth = 0;
    int32_t m_nDDDepth = 0;
    int32_t m_bFreeStageThenTitle = 0;

    std::string m_strGameTitle;
    std::string m_strOptionHelp;

    CheckedVector<uint8_t> m_vCarryGroups;
    CheckedVector<uint8_t> m_vCarryResetOnMiss;
    CheckedVector<cStatusItem> m_vStatusItems;
    CheckedVector<int32_t> m_vStartLives;
    CheckedVector<int32_t> m_vInfiniteLives;
    CheckedVector<cRankConfig> m_vRankConfigs;
    CheckedVector<std::string> m_vTexts;
    CheckedVector<std::string> m_vSystemSounds;
    CheckedVector<int32_t> m_vScreenBgm;  // by screen: TITLE_MUSIC...
    CheckedVector<uint8_t> m_vScreenBgmLoop;
    CheckedVector<cCmd> m_vTitleMenu;
    CheckedVector<cCmd> m_vSaveMenu;
    CheckedVector<cCmd> m_vOptionMenu;
    CheckedVector<std::string> m_vRankRegLabels;
    CheckedVector<std::string> m_vReplaySaveLabels;
    CheckedVector<std::string> m_vReplayOrderLabels;
    CheckedVector<SystemIniEntry> m_vIniKeys;

private:
    void ApplyMigrations(uint32_t fileVersion);
};

extern cSystemData g_SystemData;

// The number of Bgm database entries that screen music numbers are checked against.
size_t ScreenBgmLimit();

// The System.ini keys that reach into the system data, applied by start-up when the file gave them.
void ApplyReplayOnKey(cSystemData& sd, int value);
