/*
 * Loads, saves and upgrades the project's system data and answers a few questions about it. The
 * scalar fields go through the field list registered for a data version; the lists follow in one
 * fixed order that Load and Save share. Load reads the lists an older file has, lets
 * ApplyMigrations bring the object up to the present layout, and last clamps the screen music
 * against g_Database, whose music table therefore has to be filled first. HasEveryNumberedEntry
 * then tells whether the lists are long enough to be read by number.
 */
#include "sysdata/SystemData.h"

#include <algorithm>

#include "records/Database.h"
#include "sysdata/SystemDataDefaults.h"

namespace {

// A string of the record format through the writer's 5120-byte buffer.
constexpr size_t kStringBuffer = 5120;
// Even an empty string takes the four bytes of its length, so the bytes left divided by this give
// the highest string count a file can really hold.
constexpr size_t kMinStoredString = 4;

// The stored length counts the closing NUL: "abc" is length 4 and four bytes. Length 1 is the
// empty string, with no bytes after it, and a length of 0 or less is refused as damage.
bool ReadStoredString(FILE* fp, std::string& out) {
    int32_t length;
    if (!ReadI32(fp, length) || length < 1) return false;
    out.clear();
    if (length == 1) return true;
    // Checked before the resize, so a damaged length cannot ask for up to 2 GB of memory.
    if (length > DataBytesLeft(fp)) return false;
    out.resize(static_cast<size_t>(length));
    if (!ReadData(fp, out.data(), out.size())) return false;
    // Cuts off the stored terminator, and with it whatever follows an earlier NUL inside the text.
    size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
    return true;
}

// The text ends at its first NUL, at its size or at 5119 bytes, whichever comes first; find gives
// npos when there is no NUL, so min then ignores it. An empty text is written as length 1 alone,
// just as ReadStoredString expects it.
bool WriteStoredString(FILE* fp, const std::string& text) {
    size_t n = std::min({text.find('\0'), text.size(), kStringBuffer - 1});
    if (!WriteI32(fp, static_cast<int32_t>(n + 1))) return false;
    if (n == 0) return true;
    // The one byte taken from "" is its NUL, the terminator that n + 1 has already counted.
    return WriteData(fp, text.data(), n) && WriteData(fp, "", 1);
}

// Byte and int32 lists: a count of 0 or less leaves the list as it is.
template <typename T>
bool ReadValueList(FILE* fp, CheckedVector<T>& list) {
    int32_t count;
    if (!ReadI32(fp, count)) return false;
    if (count <= 0) return true;
    // Divides the bytes left instead of multiplying the count, which could overflow. With 19 bytes
    // left, an int32 list can have at most 4 entries, so a count of 5 is refused before any memory
    // is taken.
    if (static_cast<size_t>(count) > static_cast<size_t>(DataBytesLeft(fp)) / sizeof(T)) return false;
    // Read into a separate list and swapped in at the end, so a failed read leaves the caller's
    // list untouched.
    CheckedVector<T> values(static_cast<size_t>(count), T{});
    if (!ReadData(fp, values.data(), values.size() * sizeof(T))) return false;
    list.swap(values);
    return true;
}

template <typename T>
bool WriteValueList(FILE* fp, const CheckedVector<T>& list) {
    return WriteI32(fp, static_cast<int32_t>(list.size())) && WriteData(fp, list.data(), list.size() * sizeof(T));
}

// String lists take exactly the file's count; 0 empties them.
bool ReadStringList(FILE* fp, CheckedVector<std::string>& list) {
    // Unlike the value lists, a negative count is an error here and 0 replaces the list with an
    // empty one.
    int32_t count;
    if (!ReadI32(fp, count) || count < 0) return false;
    if (static_cast<size_t>(count) > static_cast<size_t>(DataBytesLeft(fp)) / kMinStoredString) return false;
    CheckedVector<std::string> texts(static_cast<size_t>(count));
    for (std::string& text : texts) {
        if (!ReadStoredString(fp, text)) return false;
    }
    list.swap(texts);
    return true;
}

bool WriteStringList(FILE* fp, const CheckedVector<std::string>& list) {
    if (!WriteI32(fp, static_cast<int32_t>(list.size()))) return false;
    for (const std::string& text : list) {
        if (!WriteStoredString(fp, text)) return false;
    }
    return true;
}

template <typename T>
bool ReadRecordList(FILE* fp, CheckedVector<T>& list) {
    return ReadListReplace(fp, list, T());
}

// A fixed-size list takes T at k: the entries from k move up one place and the last one drops out.
template <typename T>
void InsertFixed(CheckedVector<T>& list, int k, const T& value) {
    // The list keeps its length: X put at 1 into {a, b, c, d} gives {a, X, b, c}. An empty list
    // stays empty, so the migrations call ResizeTo first. The value must not be a reference into
    // the same list, whose entries move during the call.
    if (list.empty()) return;
    list.pop_back();
    list.InsertAt(static_cast<unsigned>(k), value);
}

// Lengthens a short list with fill and cuts a long one, so that the fixed positions used by the
// migrations exist whatever count the file had.
template <typename T>
void ResizeTo(CheckedVector<T>& list, int n, const T& fill = T()) {
    list.resize(static_cast<size_t>(n), fill);
}

cCmd MakeCmd(const char* label, int enable) {
    cCmd c;
    c.m_strLabel = label;
    c.m_bEnable = enable;
    return c;
}

SystemIniEntry IntKey(const char* key, int32_t value) {
    SystemIniEntry e;
    e.SetInt(key, value);
    return e;
}

}  // namespace

cSystemData::cSystemData() { SetSystemDataDefaults(*this); }

// The calls stand in the order of the file, not of age: a later version put its new field between
// old ones. Moving a line or changing its version number shifts every field after it in existing
// files. A field with 0 is in each version.
void cSystemData::RegisterFields(uint32_t version) {
    ClearFields();
    auto field = [&](auto* member, uint32_t from) {
        if (version >= from) AddField(member);
    };
    field(&m_bExtraLife, 185);
    field(&m_nExtraLifeScore, 0);
    field(&m_bPauseEnabled, 838);
    field(&m_bHideWhilePaused, 0);
    field(&m_bFontSwitch, 0);
    field(&m_nFontIndex, 205);
    field(&m_nTextDecoration, 966);
    field(&m_nFontOption, 170);
    field(&m_nMinDamageAdd, 989);
    field(&m_nMinDamagePercent, 989);
    field(&m_nMinImpactAdd, 991);
    field(&m_nMinImpactPercent, 991);
    field(&m_bKeepMarkedFlows, 113);
    field(&m_bSoftCharaDraw, 855);
    field(&m_bReplayOn, 184);
    field(&m_bReplayManualSave, 943);
    field(&m_nReplayNameMode, 933);
    field(&m_bFileDialogLists, 943);
    field(&m_bTitleMenuPicture, 157);
    field(&m_nSaveMode, 821);
    field(&m_bOptionHelp, 932);
    field(&m_bCarryLives, 0);
    field(&m_bMissPrompt, 191);
    field(&m_bShowLives, 191);
    field(&m_bStageClearResultOne, 915);
    field(&m_nChallengeStages, 0);
    field(&m_bChallengeAllOpen, 0);
    field(&m_bMapShowBest, 167);
    field(&m_bSaveShowTotal, 167);
    field(&m_bRetryRestoreStory, 188);
    field(&m_bPauseRetryStory, 224);
    field(&m_bSelectShowBest, 167);
    field(&m_bSelectShowTotal, 167);
    field(&m_bRetryRestoreChallenge, 188);
    field(&m_bPauseRetryChallenge, 224);
    field(&m_bRetryRestoreFree, 188);
    field(&m_bRetryRestoreDirect, 192);
    field(&m_nColorMode, 187);
    field(&m_byTransR, 187);
    field(&m_byTransG, 187);
    field(&m_byTransB, 187);
    field(&m_bNoScrollCarry, 214);
    // Files of 221 to 259 have this value in the middle of their fields. It is registered for them
    // only to be read past; without it all later fields would be taken from the wrong place.
    if (version >= 221 && version <= 259) AddField(&m_nDropped221);
    field(&m_bScaleKeepsFeet, 261);
    field(&m_bKeepDefeated, 272);
    field(&m_bSwitch287, 287);
    field(&m_nPaletteAnimStep, 515);
    field(&m_bPaletteAnim, 289);
    field(&m_bPauseMapStory, 757);
    field(&m_bFlowNoFrameLimit, 525);
    field(&m_bLightningNoGap, 555);
    field(&m_bProtectAlways, 637);
    field(&m_bKeySeqAllowOverlap, 669);
    field(&m_bLandWhileRising, 677);
    field(&m_bMoveAllowNegativeTime, 695);
    field(&m_bSwitch696, 696);
    field(&m_bStartTriggersFirst, 697);
    field(&m_bWarpFlyOnly, 721);
    field(&m_bChargeAngleFromY, 728);
    field(&m_bContactMargin, 733);
    field(&m_bFlowTryOncePerFrame, 744);
    field(&m_bSwitch749, 749);
    field(&m_bSwitch752, 752);
    field(&m_bHitTriggersAtOnce, 763);
    field(&m_bEmptyShotsPass, 763);
    field(&m_bGroupOffsetCurrentOnly, 768);
    field(&m_bStraightIgnoreNoAxis, 773);
    field(&m_bCeilingKeepsImpact, 781);
    field(&m_bDistanceNoRefresh, 782);
    field(&m_bStraightTurnAllModes, 783);
    field(&m_bGroundStickByGravity, 793);
    field(&m_bGroundTurnIgnoreSign, 805);
    field(&m_bPushDownKeepsImpact, 808);
    field(&m_bNudgeAllContacts, 818);
    field(&m_bSwitch818B, 818);
    field(&m_bSwitch819, 819);
    field(&m_bWarpStageBlocks, 822);
    field(&m_bStageOwnHero, 827);
    field(&m_bGiantNoStop, 831);
    field(&m_bPictureNoFit, 833);
    field(&m_bMarkPassingCharas, 837);
    field(&m_bBlockCharaTopRule, 839);
    field(&m_bImpactYForce, 841);
    field(&m_bSwitch845A, 845);
    field(&m_bSwitch845B, 845);
    field(&m_bJumpDamping, 845);
    field(&m_bRideFollowYLimited, 845);
    field(&m_bFlowTryBeforeConds, 861);
    field(&m_bKeyLatchSurvivesStop, 875);
    field(&m_bWarpFeetOffset, 894);
    field(&m_bWarpStageBlocksStatus, 895);
    field(&m_bSwitch896, 896);
    field(&m_bImpactYLimit, 897);
    field(&m_bSwitch904, 904);
    field(&m_bSimpleContact, 912);
    field(&m_bNoScreenRectUpdate, 913);
    field(&m_bResultClearsB, 981);
    field(&m_bDbGraphicRow16, 986);
    field(&m_nD3DDepth, 670);
    field(&m_nDDDepth, 670);
    field(&m_bFreeStageThenTitle, 880);
    AddStringField(&m_strGameTitle);
    if (version >= 932) AddStringField(&m_strOptionHelp);
}

int cSystemData::Load(FILE* fp) {
    const uint32_t v = nFileVersion;
    if (!cDataRecord::Load(fp)) return 0;
    // The order of this chain is the file format, and && stops at the first list that fails. A
    // list the file's version lacks keeps what the object held before, in a new object the
    // constructor's defaults. That is how the label lists of files before 674 and 961 get their
    // texts, as no migration fills them.
    bool ok = ReadValueList(fp, m_vCarryGroups) && (v < 501 || ReadValueList(fp, m_vCarryResetOnMiss)) &&
              ReadRecordList(fp, m_vStatusItems) && ReadValueList(fp, m_vStartLives) &&
              (v < 191 || ReadValueList(fp, m_vInfiniteLives)) && (v < 186 || ReadRecordList(fp, m_vRankConfigs)) &&
              ReadStringList(fp, m_vTexts) && ReadStringList(fp, m_vSystemSounds) &&
              ReadValueList(fp, m_vScreenBgm) && (v < 202 || ReadValueList(fp, m_vScreenBgmLoop)) &&
              ReadRecordList(fp, m_vTitleMenu) && ReadRecordList(fp, m_vSaveMenu) &&
              ReadRecordList(fp, m_vOptionMenu) && (v < 674 || ReadStringList(fp, m_vRankRegLabels)) &&
              (v < 961 || ReadStringList(fp, m_vReplaySaveLabels)) &&
              (v < 961 || ReadStringList(fp, m_vReplayOrderLabels)) && ReadRecordList(fp, m_vIniKeys);
    // Lists read before the failing one have already been replaced, so after a 0 the object may be
    // a mix of old and new contents.
    if (!ok) return 0;
    // Runs after all lists are in, because the steps insert into them and overwrite entries by
    // position.
    if (v < DATA_VERSION) ApplyMigrations(v);
    // Comes last so that the music numbers copied by the migrations are checked too.
    ClampScreenBgm(ScreenBgmLimit());
    return 1;
}

// Writes every list without a version check, so the result is in the newest layout whatever
// version was loaded. The lists must stay in the order in which Load reads them. The clamp changes
// the object itself, not just the file.
int cSystemData::Save(FILE* fp) {
    ClampScreenBgm(ScreenBgmLimit());
    if (!cDataRecord::Save(fp)) return 0;
    bool ok = WriteValueList(fp, m_vCarryGroups) && WriteValueList(fp, m_vCarryResetOnMiss) &&
              WriteList(fp, m_vStatusItems) && WriteValueList(fp, m_vStartLives) &&
              WriteValueList(fp, m_vInfiniteLives) && WriteList(fp, m_vRankConfigs) &&
              WriteStringList(fp, m_vTexts) && WriteStringList(fp, m_vSystemSounds) &&
              WriteValueList(fp, m_vScreenBgm) && WriteValueList(fp, m_vScreenBgmLoop) &&
              WriteList(fp, m_vTitleMenu) && WriteList(fp, m_vSaveMenu) && WriteList(fp, m_vOptionMenu) &&
              WriteStringList(fp, m_vRankRegLabels) && WriteStringList(fp, m_vReplaySaveLabels) &&
              WriteStringList(fp, m_vReplayOrderLabels) && WriteList(fp, m_vIniKeys);
    return ok ? 1 : 0;
}

// Each step takes the object from the layout before version N to that of N, and v stays the file's
// version throughout. The steps must run in rising order: list positions are those of their own
// version, and some steps read values set by earlier ones. Many switches get 1 here although
// SetSystemDataDefaults does not turn them on, so older projects and new ones differ on purpose.
void cSystemData::ApplyMigrations(uint32_t v) {
    if (v < 113) m_bKeepMarkedFlows = 0;
    if (v < 157) m_bTitleMenuPicture = 0;
    if (v < 167) m_bMapShowBest = m_bSaveShowTotal = m_bSelectShowBest = m_bSelectShowTotal = 1;
    if (v < 168) {
        // A file's list that is shorter than this gets filler at its end, and the filler is what
        // InsertFixed then drops, rather than an entry of the project.
        ResizeTo(m_vCarryGroups, CARRY_GROUP_COUNT);
        // Position 16 counts in the layout of version 168. The insertions for 201 at 14 and for
        // 210 at 9 move this entry on to 17 and then 18.
        InsertFixed<uint8_t>(m_vCarryGroups, 16, 1);
    }
    if (v < 169) {
        ResizeTo(m_vSaveMenu, SAVE_MENU_COUNT);
        InsertFixed(m_vSaveMenu, 1, MakeCmd("オートセーブ", 1));
        ResizeTo(m_vTexts, SYSTEM_TEXT_COUNT);
        // Three insertions at the same place end up in reverse order: ON at 12, OFF at 13 and this
        // message at 14. The two texts put in at 8 and 9 for version 181 move them to 14, 15 and
        // 16, where kTexts has them.
        InsertFixed<std::string>(m_vTexts, 12, "保存先が不明です！一度は「セーブ」して下さい！");
        InsertFixed<std::string>(m_vTexts, 12, "オートセーブＯＦＦ");
        InsertFixed<std::string>(m_vTexts, 12, "オートセーブＯＮ");
    }
    if (v < 170) m_nFontOption = 0;
    // Files this old have no ranking list of their own (it starts at version 186), so in a new
    // object these are the constructor's four entries, and the step turns off the last two of
    // their five lists.
    if (v < 181) {
        for (int i = 0; i < PLAY_KIND_COUNT; ++i) {
            cRankConfig& rc = m_vRankConfigs[i];
            rc.m_vLists.resize(RANK_LIST_COUNT, 0);
            rc.m_vLists[3] = 0;
            rc.m_vLists[4] = 0;
        }
        ResizeTo(m_vTexts, SYSTEM_TEXT_COUNT);
        InsertFixed<std::string>(m_vTexts, 8, "残りHP");
        InsertFixed<std::string>(m_vTexts, 9, "残りSP");
    }
    if (v < 184) m_bReplayOn = 1;
    if (v < 185) m_bExtraLife = 1;
    if (v < 187) {
        m_nColorMode = 0;
        m_byTransR = 0;
        m_byTransG = 177;
        m_byTransB = 0;
    }
    if (v < 188) m_bRetryRestoreStory = m_bRetryRestoreChallenge = m_bRetryRestoreFree = 1;
    if (v < 191) {
        // Only play kind 3, the replays, gets the flag; a new project has it for all four kinds.
        m_vInfiniteLives.assign({0, 0, 0, 1});
        m_bMissPrompt = 0;
        m_bShowLives = 0;
    }
    if (v < 192) m_bRetryRestoreDirect = 1;
    if (v < 193) {
        ResizeTo(m_vTexts, SYSTEM_TEXT_COUNT);
        // These two travel further in later steps: to 23 and 24 with the text inserted for 756, to
        // 25 and 26 with the two for 932, and to 26 and 27 with the one for 943. Those are their
        // places in kTexts.
        InsertFixed<std::string>(m_vTexts, 22, "リトライ");
        InsertFixed<std::string>(m_vTexts, 23, "マップへ戻る");
    }
    if (v < 201) {
        ResizeTo(m_vCarryGroups, CARRY_GROUP_COUNT);
        InsertFixed<uint8_t>(m_vCarryGroups, 14, 0);
    }
    if (v < 202) m_vScreenBgmLoop.assign(SCREEN_BGM_COUNT, 1);
    if (v < 205) m_nFontIndex = DEFAULT_FONT_INDEX;
    if (v < 210) {
        ResizeTo(m_vCarryGroups, CARRY_GROUP_COUNT);
        InsertFixed<uint8_t>(m_vCarryGroups, 9, 0);
    }
    if (v < 214) m_bNoScrollCarry = 1;
    if (v < 224) m_bPauseRetryStory = m_bPauseRetryChallenge = 0;
    if (v < 261) m_bScaleKeepsFeet = 1;
    if (v < 272) m_bKeepDefeated = 0;
    if (v < 286) {
        ResizeTo(m_vIniKeys, SYSTEM_INI_KEY_COUNT);
        InsertFixed(m_vIniKeys, 0, IntKey("Direct3D", 1));
        // Index 3 counts after the insertion above, so this is the entry the file had at 2.
        // Swapping the two lines would change the wrong key.
        if (m_vIniKeys[3].m_nValue >= 3) m_vIniKeys[3].m_nValue = 2;
    }
    if (v < 287) m_bSwitch287 = 0;
    // Reads the colour mode, which files before 187 do not store and the step for 187 has set to
    // 0, so those files get 1 here.
    if (v < 289) m_bPaletteAnim = m_nColorMode == 0 ? 1 : 0;
    if (v < 501) m_vCarryResetOnMiss.assign(CARRY_GROUP_COUNT, 0);
    if (v < 515) m_nPaletteAnimStep = DEFAULT_PALETTE_ANIM_STEP;
    if (v < 525) m_bFlowNoFrameLimit = 1;
    if (v < 555) m_bLightningNoGap = 1;
    if (v < 567) {
        ResizeTo(m_vIniKeys, SYSTEM_INI_KEY_COUNT);
        InsertFixed(m_vIniKeys, 4, IntKey("DD_VideoStretch", 0));
    }
    if (v < 568) {
        ResizeTo(m_vIniKeys, SYSTEM_INI_KEY_COUNT);
        // Together with the step for 567, three keys go in ahead of the file's entry 4: the two
        // font cache keys at 4 and 5 and DD_VideoStretch, pushed on to 6. The old entry 4 ends at
        // 7.
        InsertFixed(m_vIniKeys, 4, IntKey("D3D_FontCache", 0));
        InsertFixed(m_vIniKeys, 5, IntKey("DD_FontCache", 1));
    }
    if (v < 587) {
        ResizeTo(m_vStatusItems, STATUS_ITEM_COUNT);
        // The HP and SP items, STATUS_ITEM_HP and STATUS_ITEM_SP: low at 33 percent of the maximum
        // or less.
        for (int i : {2, 3}) {
            m_vStatusItems[i].m_nLowThreshold = 33;
            m_vStatusItems[i].m_bLowPercent = 1;
        }
    }
    // Files up to 616 get 1 and those of 617 to 636 get 0; from 637 on the file stores its own
    // value.
    if (v < 637) m_bProtectAlways = v <= 616 ? 1 : 0;
    if (v < 669) m_bKeySeqAllowOverlap = 1;
    if (v < 670) {
        m_nD3DDepth = 0;
        m_nDDDepth = 2;
    }
    if (v < 672) {
        ResizeTo(m_vIniKeys, SYSTEM_INI_KEY_COUNT);
        // Overwrites entry 9 instead of inserting, so the other keys keep their places. The step
        // for 842 does the same with entry 10.
        m_vIniKeys[9] = IntKey("English", 0);
    }
    if (v < 677) m_bLandWhileRising = 1;
    if (v < 695) m_bMoveAllowNegativeTime = 1;
    if (v < 696) m_bSwitch696 = 1;
    if (v < 697) m_bStartTriggersFirst = 1;
    if (v < 721) m_bWarpFlyOnly = 1;
    if (v < 728) m_bChargeAngleFromY = 1;
    if (v < 733) m_bContactMargin = 1;
    if (v < 744) m_bFlowTryOncePerFrame = 1;
    if (v < 749) m_bSwitch749 = 1;
    if (v < 752) m_bSwitch752 = 1;
    if (v < 756) {
        ResizeTo(m_vTexts, SYSTEM_TEXT_COUNT);
        InsertFixed<std::string>(m_vTexts, 22, "マップへ戻る");
    }
    if (v < 757) m_bPauseMapStory = 0;
    if (v < 763) m_bHitTriggersAtOnce = m_bEmptyShotsPass = 1;
    if (v < 768) m_bGroupOffsetCurrentOnly = 1;
    if (v < 773) m_bStraightIgnoreNoAxis = 1;
    if (v < 781) m_bCeilingKeepsImpact = 1;
    if (v < 782) m_bDistanceNoRefresh = 1;
    if (v < 783) m_bStraightTurnAllModes = 1;
    if (v < 793) m_bGroundStickByGravity = 1;
    if (v < 805) m_bGroundTurnIgnoreSign = 1;
    if (v < 808) m_bPushDownKeepsImpact = 1;
    if (v < 818) m_bNudgeAllContacts = m_bSwitch818B = 1;
    if (v < 819) m_bSwitch819 = 1;
    if (v < 821) m_nSaveMode = 0;
    if (v < 822) m_bWarpStageBlocks = 1;
    if (v < 827) m_bStageOwnHero = 1;
    if (v < 831) m_bGiantNoStop = 1;
    // Only files of 817 to 832 get the switch; older ones keep the value they came with. The steps
    // for 894 and 896 are bounded below in the same way, and the one for 981 applies to version
    // 980 alone.
    if (v < 833 && v >= 817) m_bPictureNoFit = 1;
    if (v < 837) m_bMarkPassingCharas = 1;
    if (v < 838) m_bPauseEnabled = 1;
    if (v < 839) m_bBlockCharaTopRule = 1;
    if (v < 841) m_bImpactYForce = 1;
    if (v < 842) {
        ResizeTo(m_vIniKeys, SYSTEM_INI_KEY_COUNT);
        m_vIniKeys[10] = IntKey("Midi_DirectMusic", 1);
    }
    if (v < 845) {
        m_bSwitch845A = m_bSwitch845B = m_bJumpDamping = 1;
        // 1 for files of 656 to 844, 0 for older ones.
        m_bRideFollowYLimited = v >= 656 ? 1 : 0;
    }
    if (v < 855) m_bSoftCharaDraw = 1;
    if (v < 861) m_bFlowTryBeforeConds = 1;
    if (v < 875) m_bKeyLatchSurvivesStop = 1;
    if (v < 894 && v >= 822) m_bWarpFeetOffset = 1;
    if (v < 895) m_bWarpStageBlocksStatus = 1;
    if (v < 896 && v >= 890) m_bSwitch896 = 1;
    if (v < 897) m_bImpactYLimit = 1;
    if (v < 904) m_bSwitch904 = 1;
    if (v < 912) m_bSimpleContact = 1;
    if (v < 913) m_bNoScreenRectUpdate = 1;
    if (v < 932) {
        ResizeTo(m_vOptionMenu, OPTION_MENU_COUNT);
        // Both entries go in switched off. With the one for 934 at 7 and the gamepad entry for 952
        // at 1, they end at 6, 7 and 8, the positions named by the OPTION_MENU_ constants that
        // start-up uses.
        InsertFixed(m_vOptionMenu, 5, MakeCmd("リプレイ自動保存", 0));
        InsertFixed(m_vOptionMenu, 6, MakeCmd("リプレイ再生順", 0));
        ResizeTo(m_vTexts, SYSTEM_TEXT_COUNT);
        InsertFixed<std::string>(m_vTexts, 23, "次のリプレイへ");
        InsertFixed<std::string>(m_vTexts, 24, "前のリプレイへ");
        m_bOptionHelp = 0;
        m_strOptionHelp = OPTION_HELP_TEXT;
    }
    if (v < 934) {
        ResizeTo(m_vOptionMenu, OPTION_MENU_COUNT);
        InsertFixed(m_vOptionMenu, 7, MakeCmd("リプレイのメッセージ自動進行秒数", 0));
    }
    if (v < 942) {
        ResizeTo(m_vScreenBgm, SCREEN_BGM_COUNT);
        ResizeTo<uint8_t>(m_vScreenBgmLoop, SCREEN_BGM_COUNT);
        // The list and option screens take over the music and loop flag of the files screen, entry
        // 3. For files before 202 the loop flags come from the earlier step.
        m_vScreenBgm[4] = m_vScreenBgm[5] = m_vScreenBgm[3];
        m_vScreenBgmLoop[4] = m_vScreenBgmLoop[5] = m_vScreenBgmLoop[3];
    }
    if (v < 943) {
        // Relies on m_bReplayOn being settled: files before 184 do not store it and got 1 above.
        m_bReplayManualSave = m_bReplayOn;
        m_bFileDialogLists = 1;
        ResizeTo(m_vTexts, SYSTEM_TEXT_COUNT);
        InsertFixed<std::string>(m_vTexts, 25, "リプレイの選択へ");
        const char* const replayListTexts[] = {"Cキー：ソートの切り替え", "Vキー：エクスプローラーで開く",
                                               "Aキー：ファイル情報の更新", "更新日時順↓（推奨）", "更新日時順↑",
                                               "ファイル名順↓", "ファイル名順↑"};
        // Fills 32 to 38, the last seven of the 39 texts, by overwriting. It must follow the
        // insertion at 25, which would push them one place on and drop the last.
        for (int i = 0; i < 7; ++i) m_vTexts[32 + i] = replayListTexts[i];
    }
    if (v < 952) {
        ResizeTo(m_vOptionMenu, OPTION_MENU_COUNT);
        InsertFixed(m_vOptionMenu, 1, MakeCmd("ゲームパッド", 1));
    }
    if (v < 966) m_nTextDecoration = 0;
    if (v == 980) m_bResultClearsB = 1;
    if (v < 986) m_bDbGraphicRow16 = 1;
    if (v < 990) {
        ResizeTo(m_vSystemSounds, SYSTEM_SOUND_COUNT);
        // Entry 8 starts as a double of entry 7. The copy is needed because InsertFixed takes its
        // value by reference while it moves the entries of that same list.
        std::string copy = m_vSystemSounds[7];
        InsertFixed(m_vSystemSounds, 8, copy);
    }
}

void cSystemData::ClampScreenBgm(size_t bgmEntries) {
    for (int32_t& n : m_vScreenBgm) {
        // The cast turns a negative number into a huge one, -1 into 4294967295, so one comparison
        // catches both ends. With no entries at all every number becomes 0.
        if (static_cast<uint32_t>(n) >= bgmEntries) n = 0;
    }
}

// The threshold itself counts as low. With 33 percent, 33 of 100 is low and 34 is not; 1 of 3 is
// 33.33 percent and not low either. A m_bLowPercent other than 0 or 1 never reports low.
int cSystemData::IsStatusLow(int item, int value, int maximum) const {
    const cStatusItem& s = m_vStatusItems[item];
    if (s.m_bLowPercent == 0) return s.m_nLowThreshold >= value ? 1 : 0;
    if (s.m_bLowPercent == 1) {
        // Floating point on purpose: a maximum of 0 gives no low value of 0 or more.
        double percent = static_cast<double>(value) * 100.0 / static_cast<double>(maximum);
        return s.m_nLowThreshold >= percent ? 1 : 0;
    }
    return 0;
}

// A play kind that is switched off counts 0 whatever its list flags say; otherwise flags of 1, 1,
// 1, 0, 0 give 3.
int cSystemData::CountEnabledChoices(int playKind) const {
    const cRankConfig& rc = m_vRankConfigs[playKind];
    if (rc.m_bEnable == 0) return 0;
    return static_cast<int>(std::count_if(rc.m_vLists.begin(), rc.m_vLists.end(), [](uint8_t b) { return b != 0; }));
}

// Longer lists pass too, as only a missing entry would stop a read by number.
bool cSystemData::HasEveryNumberedEntry() const {
    auto atLeast = [](const auto& list, int count) { return list.size() >= static_cast<size_t>(count); };
    // The value labels are left out: the options screen shows nothing for a value past their end.
    const bool lists = atLeast(m_vCarryGroups, CARRY_GROUP_COUNT) && atLeast(m_vCarryResetOnMiss, CARRY_GROUP_COUNT) &&
                       atLeast(m_vStatusItems, STATUS_ITEM_COUNT) && atLeast(m_vStartLives, PLAY_KIND_COUNT) &&
                       atLeast(m_vInfiniteLives, PLAY_KIND_COUNT) && atLeast(m_vRankConfigs, PLAY_KIND_COUNT) &&
                       atLeast(m_vTexts, SYSTEM_TEXT_COUNT) && atLeast(m_vSystemSounds, SYSTEM_SOUND_COUNT) &&
                       atLeast(m_vScreenBgm, SCREEN_BGM_COUNT) && atLeast(m_vScreenBgmLoop, SCREEN_BGM_COUNT) &&
                       atLeast(m_vTitleMenu, TITLE_MENU_COUNT) && atLeast(m_vSaveMenu, SAVE_MENU_COUNT) &&
                       atLeast(m_vOptionMenu, OPTION_MENU_COUNT) && atLeast(m_vIniKeys, SYSTEM_INI_KEY_COUNT);
    // Must come before the loop, which reads m_vRankConfigs by number and needs its four entries
    // to exist.
    if (!lists) return false;
    for (int kind = 0; kind < PLAY_KIND_COUNT; ++kind)
        if (!atLeast(m_vRankConfigs[kind].m_vLists, RANK_LIST_COUNT)) return false;
    return true;
}

// While the music table is empty this is 0, and a load or save then sets every screen music number
// to 0.
size_t ScreenBgmLimit() { return g_Database.m_vBgm.size(); }

// 0 turns off replays, their manual saving and the title menu entry together; 1 and 2 both turn
// all three on. Other values leave them as the project set them. The title menu must already have
// its replay entry.
void ApplyReplayOnKey(cSystemData& sd, int value) {
    if (value == 0) {
        sd.m_bReplayOn = 0;
        sd.m_bReplayManualSave = 0;
        sd.m_vTitleMenu[TITLE_MENU_REPLAY].m_bEnable = 0;
    } else if (value == 1 || value == 2) {
        sd.m_bReplayOn = 1;
        sd.m_bReplayManualSave = 1;
        sd.m_vTitleMenu[TITLE_MENU_REPLAY].m_bEnable = 1;
    }
    // Runs for every value, even one ignored above: wherever replays are on, the file dialog lists
    // are turned off.
    if (sd.m_bReplayOn) sd.m_bFileDialogLists = 0;
}
