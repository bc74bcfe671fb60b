/*
 * Writes the sample project and altered versions of its files, and builds the commands and flows
 * that tests put into them. The helpers that take a change and write a file share one course: set
 * nDataVersion if it is still 0, load or build the record, run the change if there is one, save,
 * and return whether that worked. Where reading or saving consults a global list or map, a small
 * guard object holds the project's data there for the time of the call. Paths are relative, so the
 * working directory must be the project's folder.
 */
#include "TestProject.h"

#include <filesystem>
#include <memory>

#include "actors/FlowRun.h"
#include "records/CharaTemplate.h"
#include "records/CmdRecord.h"
#include "records/Database.h"
#include "records/KeyCond.h"
#include "records/LabelTables.h"
#include "records/StageData.h"
#include "records/WorldMapData.h"
#include "res/SampleKit.h"
#include "res/SampleProject.h"
#include "sysdata/Paths.h"
#include "sysdata/SaveData.h"
#include "sysdata/SaveSlots.h"
#include "sysdata/SystemData.h"

namespace testsupport {

namespace {

// The test program's own globals stand in for the game's while a file of the game is read or
// written, and are put back afterwards.
struct SampleMapInPlace {
    // Builds the sample map in the global. The destructor doesn't bring back an earlier map: it
    // leaves the defaults with an empty terrain list, whatever was there before.
    SampleMapInPlace() { res::MakeSampleWorldMap(g_WorldMapData); }
    ~SampleMapInPlace() {
        g_WorldMapData.SetDefaults();
        g_WorldMapData.m_vTerrain.clear();
    }
};

}  // namespace

bool WriteTestProject() { return res::WriteSampleProject(); }

// Starts from a fresh sample stage at each call, so changes made by an earlier call don't carry
// over.
bool WriteTestStage(const std::string& path, const std::function<void(cStageData&)>& change) {
    // Commands write the fields of the data version in use.
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    auto stage = std::make_unique<cStageData>();
    res::MakeSampleStage(*stage);
    if (change) change(*stage);
    return stage->SaveToFile(path) != 0;
}

// The kind's table row, from the item table when item is set, fixes how many parameters the
// command has. Those not given stay 0, so {7} for a kind with three parameters yields 7, 0, 0. The
// list must not be longer than that count.
cCmdRecord TestCommand(uint8_t kind, std::initializer_list<int32_t> params, bool item) {
    cCmdRecord cmd;
    cmd.Init();
    cmd.m_nFamily = item ? 1 : 0;
    cmd.m_nKind = kind;
    cmd.m_vParam.assign(static_cast<size_t>(item ? ItemCmdKindTable[kind].count : CmdKindTable[kind].count), 0);
    int i = 0;
    for (int32_t value : params) cmd.m_vParam[i++] = value;
    return cmd;
}

// The count of 1 is set before the callback runs, so set may replace it. Unlike the change
// callbacks elsewhere, set is called without a check and must not be empty.
cCmdRecord TestShotCommand(uint8_t kind, const std::function<void(cEdShot&)>& set) {
    cCmdRecord cmd = TestCommand(kind);
    NewEdShot(cmd.m_pShot);
    cmd.m_pShot->m_nCount = 1;
    set(*cmd.m_pShot);
    return cmd;
}

cCmdRecord TestMoveCommand(uint8_t kind, uint8_t targetSlot) {
    cCmdRecord cmd = TestCommand(kind);
    NewEdMove(cmd.m_pMove);
    cmd.m_pMove->m_nTargetSlot = targetSlot;
    return cmd;
}

// The returned reference points into the chara's own flow list; use it before another flow is
// added, which may move the elements.
cFlow& AddAlwaysFlow(cCharaTemplate& chara, const std::vector<cCmdRecord>& commands) {
    cFlow flow = DefaultTemplateFlow();
    flow.m_vCmd.assign(commands.begin(), commands.end());
    chara.m_vFlow.push_back(flow);
    return chara.m_vFlow.back();
}

// Expects the hero to be the first placed chara, as it takes index 0 without a search. The assigns
// replace any key conditions and commands of the default flow, leaving exactly one of each.
void GiveHeroButton4Command(cStageData& stage, uint8_t kind, std::initializer_list<int32_t> params) {
    constexpr int KEY_BUTTON4 = 14;
    cCmdRecord cmd = TestCommand(kind, params);
    cFlow flow = DefaultTemplateFlow();
    cKeyCond key;
    key.Init();
    key.m_bAnyHold = 1;
    key.m_vKeyState[KEY_BUTTON4] = 1;
    flow.m_vKeyCond.assign(1, key);
    flow.m_vCmd.assign(1, cmd);
    stage.m_vPlacedChara[0].m_vFlow.push_back(flow);
}

// Works as a chain: at stage start the added chara's code sets its own hp to 0, its death triggers
// the second flow, and that clears the stage. The stage must already hold a hero, because the
// chara is placed relative to it.
void EndStageAtItsStart(cStageData& stage) {
    constexpr uint8_t KIND_STAGE_CLEAR = 17, KIND_CODE = 37;
    stage.m_bStartDisp1 = 0;
    stage.m_bStartDisp2 = 1;
    stage.m_bClearDisp = 1;
    stage.m_bAutoEnd = 0;
    // A stage-start flow runs only its commands marked to run at once.
    cCmdRecord fall = res::kit::Command(KIND_CODE, 0);
    fall.m_strText = "my.hp = 0";
    fall.m_bSimultaneous = 1;
    cCmdRecord clear = res::kit::Command(KIND_STAGE_CLEAR, 0);
    clear.m_bSimultaneous = 1;
    cCharaTemplate chara = res::kit::Chara("fall", 16, OPERATOR_COMPUTER, 1);
    chara.m_vFlow.push_back(res::kit::Flow(TRIGGER_STAGE_START, {fall}));
    chara.m_vFlow.push_back(res::kit::Flow(TRIGGER_DEATH, {clear}));
    const cCharaTemplate& hero = stage.m_vPlacedChara[stage.FindHero()];
    res::kit::PlaceChara(stage, chara, hero.m_sPosX + 3, hero.m_sPosY);
}

bool ChangeTestSystemData(const std::function<void(cSystemData&)>& change) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    auto system = std::make_unique<cSystemData>();
    if (!system->LoadFromFile(PathTable[PATH_SYSTEM_DAT])) return false;
    if (change) change(*system);
    // Saving checks the screen music against the Bgm list: the game's, meanwhile.
    struct BgmListInPlace {
        // Copied when the guard is made, so the guard must stand ahead of LoadDbList; after it,
        // the copy would be the project's list and the test's own would be lost.
        CheckedVector<cDbBgm> saved = g_Database.m_vBgm;
        ~BgmListInPlace() { g_Database.m_vBgm = saved; }
    } bgmInPlace;
    LoadDbList(g_Database.m_vBgm, "data\\database\\Bgm.dat");
    return system->SaveToFile(PathTable[PATH_SYSTEM_DAT]) != 0;
}

bool ChangeTestEffects(const std::function<void(CheckedVector<cDbEffect>&)>& change) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    constexpr const char* kPath = "data\\database\\Effect.dat";
    CheckedVector<cDbEffect> effects;
    if (!LoadDbList(effects, kPath)) return false;
    if (change) change(effects);
    return WriteDataFile(kPath, [&effects](FILE* fp) { return WriteList(fp, effects); }) != 0;
}

// The sound list goes in before the palette is read, not just before the save, since loading
// clamps as well. Each early return still restores the old list through the guard's destructor.
bool ChangeTestCommonPalette(const std::function<void(cPalette&)>& change) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    // Reading and saving clamp sound numbers to the Sound list: the game's, meanwhile.
    struct SoundListInPlace {
        CheckedVector<cDbSound> saved = g_Database.m_vSound;
        ~SoundListInPlace() { g_Database.m_vSound = saved; }
    } soundInPlace;
    if (!LoadDbList(g_Database.m_vSound, "data\\database\\Sound.dat")) return false;
    auto palette = std::make_unique<cPalette>();
    if (!palette->LoadFromFile(PathTable[PATH_COMMON_PALETTE])) return false;
    if (change) change(*palette);
    return palette->SaveToFile(PathTable[PATH_COMMON_PALETTE]) != 0;
}

// Builds the sample map anew and doesn't read the file, so a second call drops the first one's
// changes. The global map isn't touched.
bool ChangeTestWorldMap(const std::function<void(cWorldMapData&)>& change) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    auto map = std::make_unique<cWorldMapData>();
    res::MakeSampleWorldMap(*map);
    if (change) change(*map);
    return map->SaveToFile(PathTable[PATH_WORLD_MAP]) != 0;
}

bool WriteTestStorySlot(int slot, const std::function<void(cSaveData&)>& change) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    SampleMapInPlace map;
    auto progress = std::make_unique<cSaveData>();
    progress->m_nMapX = res::SAMPLE_MAP_START_X;
    progress->m_nMapY = res::SAMPLE_MAP_START_Y;
    // SYSTEMTIME puts the day of the week between month and day, so the first 3 is Wednesday and
    // the 2 after it is the day.
    progress->m_stSaved = SYSTEMTIME{2030, 1, 3, 2, 3, 4, 5, 0};
    if (change) change(*progress);
    std::string path;
    BuildSlotPath(path, slot);
    return progress->SaveToFile(path) != 0;
}

// Needs the same map in place as the writer; nDataVersion is left as it is.
bool ReadTestStorySlot(int slot, cSaveData& out) {
    SampleMapInPlace map;
    std::string path;
    BuildSlotPath(path, slot);
    return out.LoadFromFile(path) != 0;
}

void KeepOnlyFirstSampleStages() {
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop and a failed removal is passed
    // over without a throw. Names must match in full, and subfolders are kept.
    for (const auto& entry : std::filesystem::directory_iterator("data/lvd7", ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "stage1.lvd7_1010" && name != "stage2.lvd7_1010")
            std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace testsupport
