/*
 * Produces System.dat and option file bytes for tests in two separate ways. SystemDatFile collects
 * values by field name and Bytes writes them out by hand, with kFields deciding which body fields
 * a version has and in what order, and with version checks in Bytes doing the same for the lists.
 * ChangedProjectSystemDat instead lets cSystemData save itself, so its bytes follow the program's
 * own writer at DATA_VERSION. OptionDatBytes has a small field table of its own, and
 * ZeroedSystemDat makes a file that is blank after the version word.
 */
#include "support/SystemDatBytes.h"

#include <stdexcept>

#include "sysdata/SystemData.h"

namespace {

// One body field. A row with two values is stored from that version on as four bytes; a one-byte
// field has to spell out until to reach width. The rows' order is the file's order and not that of
// the versions (m_nD3DDepth, from 670, follows rows from 986), so a new row belongs at its place
// in the layout.
struct FieldRow {
    const char* name;
    uint32_t from;          // first version storing it
    uint32_t until = 9999;  // last version storing it
    int width = 4;
};

// The body of System.dat, in file order.
const FieldRow kFields[] = {
    {"m_bExtraLife", 185}, {"m_nExtraLifeScore", 0}, {"m_bPauseEnabled", 838}, {"m_bHideWhilePaused", 0},
    {"m_bFontSwitch", 0}, {"m_nFontIndex", 205}, {"m_nTextDecoration", 966}, {"m_nFontOption", 170},
    {"m_nMinDamageAdd", 989}, {"m_nMinDamagePercent", 989}, {"m_nMinImpactAdd", 991},
    {"m_nMinImpactPercent", 991}, {"m_bKeepMarkedFlows", 113}, {"m_bSoftCharaDraw", 855}, {"m_bReplayOn", 184},
    {"m_bReplayManualSave", 943}, {"m_nReplayNameMode", 933}, {"m_bFileDialogLists", 943},
    {"m_bTitleMenuPicture", 157}, {"m_nSaveMode", 821}, {"m_bOptionHelp", 932}, {"m_bCarryLives", 0},
    {"m_bMissPrompt", 191}, {"m_bShowLives", 191}, {"m_bStageClearResultOne", 915}, {"m_nChallengeStages", 0},
    {"m_bChallengeAllOpen", 0}, {"m_bMapShowBest", 167}, {"m_bSaveShowTotal", 167},
    {"m_bRetryRestoreStory", 188}, {"m_bPauseRetryStory", 224}, {"m_bSelectShowBest", 167},
    {"m_bSelectShowTotal", 167}, {"m_bRetryRestoreChallenge", 188}, {"m_bPauseRetryChallenge", 224},
    {"m_bRetryRestoreFree", 188}, {"m_bRetryRestoreDirect", 192}, {"m_nColorMode", 187},
    {"m_byTransR", 187, 9999, 1}, {"m_byTransG", 187, 9999, 1}, {"m_byTransB", 187, 9999, 1},
    {"m_bNoScrollCarry", 214}, {"(dropped)", 221, 259}, {"m_bScaleKeepsFeet", 261}, {"m_bKeepDefeated", 272},
    {"m_bSwitch287", 287}, {"m_nPaletteAnimStep", 515}, {"m_bPaletteAnim", 289}, {"m_bPauseMapStory", 757},
    {"m_bFlowNoFrameLimit", 525}, {"m_bLightningNoGap", 555}, {"m_bProtectAlways", 637},
    {"m_bKeySeqAllowOverlap", 669}, {"m_bLandWhileRising", 677}, {"m_bMoveAllowNegativeTime", 695},
    {"m_bSwitch696", 696}, {"m_bStartTriggersFirst", 697}, {"m_bWarpFlyOnly", 721}, {"m_bChargeAngleFromY", 728},
    {"m_bContactMargin", 733}, {"m_bFlowTryOncePerFrame", 744}, {"m_bSwitch749", 749}, {"m_bSwitch752", 752},
    {"m_bHitTriggersAtOnce", 763}, {"m_bEmptyShotsPass", 763}, {"m_bGroupOffsetCurrentOnly", 768},
    {"m_bStraightIgnoreNoAxis", 773}, {"m_bCeilingKeepsImpact", 781}, {"m_bDistanceNoRefresh", 782},
    {"m_bStraightTurnAllModes", 783}, {"m_bGroundStickByGravity", 793}, {"m_bGroundTurnIgnoreSign", 805},
    {"m_bPushDownKeepsImpact", 808}, {"m_bNudgeAllContacts", 818}, {"m_bSwitch818B", 818}, {"m_bSwitch819", 819},
    {"m_bWarpStageBlocks", 822}, {"m_bStageOwnHero", 827}, {"m_bGiantNoStop", 831}, {"m_bPictureNoFit", 833},
    {"m_bMarkPassingCharas", 837}, {"m_bBlockCharaTopRule", 839}, {"m_bImpactYForce", 841},
    {"m_bSwitch845A", 845}, {"m_bSwitch845B", 845}, {"m_bJumpDamping", 845}, {"m_bRideFollowYLimited", 845},
    {"m_bFlowTryBeforeConds", 861}, {"m_bKeyLatchSurvivesStop", 875}, {"m_bWarpFeetOffset", 894},
    {"m_bWarpStageBlocksStatus", 895}, {"m_bSwitch896", 896}, {"m_bImpactYLimit", 897}, {"m_bSwitch904", 904},
    {"m_bSimpleContact", 912}, {"m_bNoScreenRectUpdate", 913}, {"m_bResultClearsB", 981},
    {"m_bDbGraphicRow16", 986}, {"m_nD3DDepth", 670}, {"m_nDDDepth", 670}, {"m_bFreeStageThenTitle", 880},
};

// Both ends are inclusive: "(dropped)", 221 to 259, is written at 259 and gone at 260, while
// m_bScaleKeepsFeet only starts at 261. FieldCount and Bytes both ask here, which keeps the count
// written in step with the fields that follow it.
bool Stored(const FieldRow& row, uint32_t version) { return version >= row.from && version <= row.until; }

void ByteList(RecordBytes& b, const std::vector<uint8_t>& list) {
    b.I32(static_cast<int32_t>(list.size()));
    for (uint8_t v : list) b.U8(v);
}

void IntList(RecordBytes& b, const std::vector<int32_t>& list) {
    b.I32(static_cast<int32_t>(list.size()));
    for (int32_t v : list) b.I32(v);
}

void StringList(RecordBytes& b, const std::vector<std::string>& list) {
    b.I32(static_cast<int32_t>(list.size()));
    for (const std::string& s : list) b.Str(s);
}

// Each entry is a count of numbers, the numbers, a count of strings, the strings; here one of
// each.
void MenuList(RecordBytes& b, const std::vector<SysDatMenuEntry>& list) {
    b.I32(static_cast<int32_t>(list.size()));
    for (const SysDatMenuEntry& e : list) b.I32(1).I32(e.enable).I32(1).Str(e.label);
}

}  // namespace

SystemDatFile::SystemDatFile(uint32_t v) : version(v) {}

// Checks the name against the whole table, not against the version. A field the version doesn't
// store is therefore accepted, kept in m_values and left out by Bytes; only a name without a row
// throws.
SystemDatFile& SystemDatFile::Set(const std::string& member, int32_t value) {
    for (const FieldRow& row : kFields) {
        if (member == row.name) {
            m_values[member] = value;
            return *this;
        }
    }
    throw std::invalid_argument("no System.dat field " + member);
}

// Fills in rows of all versions, and the selection happens in Bytes. With 300, a four-byte field
// holds 300 and the one-byte m_byTransR holds 44 (300 - 256).
SystemDatFile& SystemDatFile::SetAllFields(int32_t value) {
    for (const FieldRow& row : kFields) m_values[row.name] = value;
    return *this;
}

// The index advances over unstored rows too, so a field has the same value at every version. With
// base 1000, m_bExtraLife is 1000 and m_nExtraLifeScore 1001; at version 184 the first is not
// stored and the body starts with 1001.
SystemDatFile& SystemDatFile::SetDistinctFields(int32_t base) {
    int32_t i = 0;
    for (const FieldRow& row : kFields) m_values[row.name] = base + i++;
    return *this;
}

int SystemDatFile::FieldCount() const {
    int n = 0;
    for (const FieldRow& row : kFields) n += Stored(row, version) ? 1 : 0;
    return n;
}

std::string SystemDatFile::Bytes() const {
    RecordBytes b;
    // The field count goes ahead of the fields, so it has to be known before the loop runs.
    b.U32(version).I32(FieldCount());
    for (const FieldRow& row : kFields) {
        if (!Stored(row, version)) continue;
        // Looked up without operator[], which this const method couldn't use; a field never set is
        // written as 0.
        auto it = m_values.find(row.name);
        int32_t value = it == m_values.end() ? 0 : it->second;
        if (row.width == 1) b.U8(static_cast<uint8_t>(value));
        else b.I32(value);
    }
    // The strings of the body, again with their count first: the option help joins the title from
    // 932 on. Below that, optionHelp is ignored.
    if (version >= 932) b.I32(2).Str(gameTitle).Str(optionHelp);
    else b.I32(1).Str(gameTitle);

    ByteList(b, carryGroups);                                   // L1
    if (version >= 501) ByteList(b, carryResetOnMiss);          // L2
    b.I32(static_cast<int32_t>(statusItems.size()));            // L3
    for (const SysDatStatusItem& s : statusItems) {
        // The count must match the numbers written below it: 3 before version 204, 4 from 204 and
        // 6 from 587, when the two low-value fields come in together. Change the conditions here
        // and below as a pair.
        int fields = 3 + (version >= 204 ? 1 : 0) + (version >= 587 ? 2 : 0);
        b.I32(fields).I32(s.show).I32(s.icon).I32(s.digits);
        if (version >= 204) b.I32(s.showValue);
        if (version >= 587) b.I32(s.lowThreshold).I32(s.lowPercent);
        b.I32(1).Str(s.label);
    }
    IntList(b, startLives);                                     // L4
    if (version >= 191) IntList(b, infiniteLives);              // L5
    if (version >= 186) {                                       // L6
        b.I32(static_cast<int32_t>(rankConfigs.size()));
        for (const SysDatRankConfig& r : rankConfigs) {
            // One number, then 0 where the other entries have their string count: a rank config
            // has no strings, and its byte list follows directly.
            b.I32(1).I32(r.enable).I32(0);
            ByteList(b, r.lists);
        }
    }
    StringList(b, texts);                                       // L7
    StringList(b, systemSounds);                                // L8
    IntList(b, screenBgm);                                      // L9
    if (version >= 202) ByteList(b, screenBgmLoop);             // L10
    MenuList(b, titleMenu);                                     // L11
    MenuList(b, saveMenu);                                      // L12
    MenuList(b, optionMenu);                                    // L13
    if (version >= 674) StringList(b, rankRegLabels);           // L14
    if (version >= 961) StringList(b, replaySaveLabels);        // L15
    if (version >= 961) StringList(b, replayOrderLabels);       // L16
    b.I32(static_cast<int32_t>(iniKeys.size()));                // L17
    // Two numbers and two strings, each pair behind its count.
    for (const SysDatIniKey& k : iniKeys) b.I32(2).I32(k.type).I32(k.value).I32(2).Str(k.key).Str(k.text);
    return b.Bytes();
}

std::string OptionDatBytes(uint32_t version, const std::map<std::string, int32_t>& values,
                           const std::string& fixedName) {
    auto value = [&](const char* name) {
        auto it = values.find(name);
        return it == values.end() ? 0 : it->second;
    };
    RecordBytes b;
    b.U32(version);
    const char* const numeric[] = {"m_bJoyScan", "m_nHbtNo", "m_nBgmVolume", "m_nSeVolume", "m_nRankEntryMode",
                                   "m_nReplayAutoSave", "m_nReplayOrder", "m_nMessageWait"};
    // First version of each name above, index by index, so both arrays must change together, along
    // with the 8 in the loops. Version 931 gives a count of 4, version 932 gives 6 with the two
    // replay fields, and 952 gives all 8.
    const uint32_t from[] = {952, 0, 0, 0, 0, 932, 932, 934};
    int count = 0;
    for (int i = 0; i < 8; ++i) count += version >= from[i] ? 1 : 0;
    b.I32(count);
    for (int i = 0; i < 8; ++i) {
        if (version >= from[i]) b.I32(value(numeric[i]));
    }
    b.I32(1).Str(fixedName);
    return b.Bytes();
}

std::string NewProjectSystemDat(const std::string& gameTitle) {
    return ChangedProjectSystemDat([&](cSystemData& sd) { sd.m_strGameTitle = gameTitle; });
}

// Switches the global nDataVersion to DATA_VERSION before the cSystemData is made and until it is
// saved, then puts the caller's version back. The version word is written here, ahead of what Save
// adds. If the scratch file, the word or the save fails, the result is an empty string, so a test
// should check for that.
std::string ChangedProjectSystemDat(const std::function<void(cSystemData&)>& change) {
    const uint32_t version = nDataVersion;
    nDataVersion = DATA_VERSION;
    cSystemData sd;
    change(sd);
    FilePtr fp = ScratchFile();
    bool ok = fp && WriteU32(fp.get(), DATA_VERSION) && sd.Save(fp.get());
    nDataVersion = version;
    return ok ? FileBytes(fp.get()) : std::string();
}

std::string ZeroedSystemDat(uint32_t version, size_t zeroBytes) {
    return RecordBytes().U32(version).Raw(std::string(zeroBytes, '\0')).Bytes();
}
