// The replay record, its file, the file names, the automatic save, the hot keys and the replay list
// steps of playback.
#include "scenes/Replay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "PlayTestEnv.h"
#include "RecordBytes.h"
#include "ReplayBytes.h"
#include "SaveDataBytes.h"
#include "StageBytes.h"
#include "app/DialogTestEnv.h"
#include "app/GameDialogs.h"
#include "base/FileUtil.h"
#include "platform/Clock.h"

namespace {

// A small stage with a hero, as a file of the version writes it.
stagebytes::Stage SmallStage(uint32_t version, const std::string& name) {
    // The default member table is assigned first because that replaces the whole container; the
    // two sizes are then patched in by index. The single placed character ends up at index 0,
    // which is the index ExpectStateKept expects FindHero to return after such a stage has been
    // loaded.
    stagebytes::Stage s;
    s.members = stagebytes::StageDefaults();
    s.members[1] = 30;  // width
    s.members[4] = 20;  // height
    s.name = name;
    s.placed.charas = {stagebytes::CharaEntry(version, {{13, 1}, {26, 0}}, stagebytes::Head{"主人公", 2, 17}, -1)};
    return s;
}

// A whole replay file: the stage (with its version word), the record and, from 173, the progress.
std::string ReplayFile(uint32_t version, const RecordFields& record, const SaveFile& progress,
                       const std::string& stageName = "記録面") {
    // One version goes to both the stage and the file as a whole, while the record carries its own
    // version as its first field. Callers therefore build the record and the progress with the
    // same version they pass here.
    return ReplayFileBytes(version, SmallStage(version, stageName), record, progress);
}

TEST(ReplayRecord, AnIdlePlayIsOneRunPerWordAndPlaybackStopsAtTheFirstExhaustedStream) {
    cReplayData r;
    cInputState pad;
    // Equal frames lengthen the last run instead of adding entries, so 500 idle frames end as one
    // value with a run of 500 in both streams.
    for (int i = 0; i < 500; ++i) r.RecordFrame(pad);
    EXPECT_EQ(r.m_vKeys0, (CheckedVector<int16_t>{0}));
    EXPECT_EQ(r.m_vRuns0, (CheckedVector<int32_t>{500}));
    EXPECT_EQ(r.m_vKeys1, (CheckedVector<int16_t>{0}));
    EXPECT_EQ(r.m_vRuns1, (CheckedVector<int32_t>{500}));

    // Each word keeps its own runs; a word above 0x7FFF comes back whole.
    r.Clear();
    // Read by column, the directions 1, 1, 2, 2, 2 give the runs 2 and 3, and the buttons 0,
    // 0x8001, 0x8001, 0x8001, 4 give the runs 1, 3 and 1. The values are stored as signed 16-bit
    // numbers, so 0x8001 sits in the list as a negative one and has to come back as the same
    // unsigned word.
    const uint16_t frames[][2] = {{1, 0}, {1, 0x8001}, {2, 0x8001}, {2, 0x8001}, {2, 4}};
    for (const auto& f : frames) {
        pad.m_wDirection = f[0];
        pad.m_wButtons = f[1];
        r.RecordFrame(pad);
    }
    EXPECT_EQ(r.m_vRuns0, (CheckedVector<int32_t>{2, 3}));
    EXPECT_EQ(r.m_vRuns1, (CheckedVector<int32_t>{1, 3, 1}));
    cInputState out;
    for (const auto& f : frames) {
        ASSERT_EQ(r.PlayFrame(out), 0);
        EXPECT_EQ(out.m_wDirection, f[0]);
        EXPECT_EQ(out.m_wButtons, f[1]);
    }
    // PlayFrame returns 0 when it delivered a frame and 1 when there was none left, so the sixth
    // call after five recorded frames reports the end.
    EXPECT_EQ(r.PlayFrame(out), 1);

    // The button stream runs out first: playback ends although the direction stream has frames.
    r.Clear();
    // The lists are filled by hand because RecordFrame adds a frame to both streams at once and so
    // cannot give them different lengths. Here the directions last 10 frames and the buttons 3, so
    // the fourth call ends playback with seven direction frames unused.
    r.m_vKeys0 = {1};
    r.m_vRuns0 = {10};
    r.m_vKeys1 = {2};
    r.m_vRuns1 = {3};
    int played = 0;
    while (!r.PlayFrame(out)) ++played;
    EXPECT_EQ(played, 3);
}

TEST(ReplayRecord, ChoicesAnswerInOrderThenZeroAndAssignKeepsThePlaybackPlace) {
    cReplayData r;
    r.AddChoice(2);
    // A recorded answer of 0 sits between two others to show that it is an ordinary entry: the 1
    // after it must still be returned. The zeros returned after that 1 come from the exhausted
    // list.
    r.AddChoice(0);
    r.AddChoice(1);
    EXPECT_EQ(r.NextChoice(), 2);
    EXPECT_EQ(r.NextChoice(), 0);
    EXPECT_EQ(r.NextChoice(), 1);
    EXPECT_EQ(r.NextChoice(), 0);
    EXPECT_EQ(r.NextChoice(), 0);

    cReplayData copy;
    // The place is set to a value of its own before the assignment, while r has already been read
    // to its end. Still finding 1 afterwards shows that Assign takes over the recorded data but
    // not the reading position; Clear, in contrast, puts the position back to 0.
    copy.m_nChoicePos = 1;
    r.m_nSeed = 99;
    r.m_bCleared = 1;
    copy.Assign(r);
    EXPECT_EQ(copy.m_vChoices, r.m_vChoices);
    EXPECT_EQ(copy.m_nSeed, 99);
    EXPECT_EQ(copy.m_bCleared, 1);
    EXPECT_EQ(copy.m_nChoicePos, 1);
    copy.Clear();
    EXPECT_TRUE(copy.m_vChoices.empty());
    EXPECT_EQ(copy.m_nSeed, 0);
    EXPECT_EQ(copy.m_nChoicePos, 0);
}

TEST(ReplayRecord, TheRecordSectionHoldsItsListsInFileOrder) {
    nDataVersion = DATA_VERSION;
    cReplayData r;
    r.m_nSeed = 123456;
    r.m_bCleared = 1;
    r.m_vKeys0 = {1, -2};
    r.m_vKeys1 = {3};
    r.m_vChoices = {4, 5, 6};
    r.m_vRuns0 = {7, 8};
    r.m_vRuns1 = {15};
    FilePtr out = ScratchFile();
    ASSERT_EQ(r.Save(out.get()), 1);
    // The fields after the version are the seed, the cleared flag, the direction values, the
    // button values, the choices, the direction runs and the button runs. Both streams describe
    // the same 15 frames: 7 + 8 for the two direction values, 15 for the one button value.
    RecordFields want{DATA_VERSION, 123456, 1, {1, -2}, {3}, {4, 5, 6}, {7, 8}, {15}};
    EXPECT_EQ(FileBytes(out.get()), want.Bytes());

    nFileVersion = DATA_VERSION;
    cReplayData back;
    // Loading starts from the independently built bytes and not from what Save wrote, so an error
    // made alike in Save and Load would still show.
    FilePtr in = MemoryFile(want.Bytes());
    ASSERT_EQ(back.Load(in.get()), 1);
    EXPECT_EQ(back.m_vKeys0, r.m_vKeys0);
    EXPECT_EQ(back.m_vChoices, r.m_vChoices);
    EXPECT_EQ(back.m_vRuns1, r.m_vRuns1);
    EXPECT_EQ(back.m_bCleared, 1);

    // A huge count is refused before anything is allocated for it.
    RecordBytes huge;
    // The count claims 2147483647 entries, yet a single 16-bit value follows it. A reader that
    // reserved memory from the count alone would ask for gigabytes before noticing that the data
    // ends.
    huge.I32(2).I32(1).I32(1).I32(0).I32(0x7FFFFFFF).I16(1);
    FilePtr bad = MemoryFile(huge.Bytes());
    EXPECT_EQ(cReplayData().Load(bad.get()), 0);
}

// The fixture for reading and writing whole replay files. FillState gives the globals known
// values, Read stores bytes as a file and loads them into those globals, and ExpectStateKept then
// tells whether a refused read touched any of them. FillState has to run again before each refused
// read, since a successful one overwrites the same globals.
class ReplayFileTest : public PlayTest {
protected:
    // The current replay, the stages and the progress as a refused read must leave them.
    void FillState() {
        g_CurReplay.Clear();
        g_CurReplay.m_nSeed = 5;
        g_CurReplay.m_bCleared = 1;
        g_CurReplay.m_vChoices = {9, 9};
        g_CurReplay.m_vKeys0 = {8};
        g_CurReplay.m_vRuns0 = {4};
        g_CurReplay.m_vKeys1 = {8};
        g_CurReplay.m_vRuns1 = {4};
        g_StageData.m_strName = "今の面";
        g_StageSettings.m_strName = "今の面";
        g_SaveData.m_nScore = 4321;
        g_SaveData.m_strStageBase = "now.";
    }
    void ExpectStateKept() {
        EXPECT_EQ(g_CurReplay.m_nSeed, 5);
        EXPECT_EQ(g_CurReplay.m_vChoices, (CheckedVector<int32_t>{9, 9}));
        EXPECT_EQ(g_CurReplay.m_vKeys0, (CheckedVector<int16_t>{8}));
        EXPECT_EQ(g_StageData.m_strName, "今の面");
        EXPECT_EQ(g_StageSettings.m_strName, "今の面");
        // FillState does not set the placed characters, so this looks at the contents of the stage
        // beyond its name. The expected 0 has to hold both for the stage the fixture starts with
        // and for SmallStage, which an earlier successful Read may have left in place.
        EXPECT_EQ(g_StageData.FindHero(), 0);
        EXPECT_EQ(g_SaveData.m_nScore, 4321);
        EXPECT_EQ(g_SaveData.m_strStageBase, "now.");
    }
    // Returns the result of ReadReplayFile, 1 for a file that was read and 0 for a refused one.
    // The file name is the same on each call, so a later call replaces the earlier file. Tests
    // that go on to SetupStage set m_strPath themselves afterwards, because the setup may have to
    // find the file again.
    int Read(const std::string& bytes) {
        m_folder.WriteFile("user_data/rcd7/r.rcd7_1010", bytes);
        return ReadReplayFile(g_CurReplay, "user_data\\rcd7\\r.rcd7_1010", g_StageData, g_StageSettings, g_SaveData);
    }
};

TEST_F(ReplayFileTest, WrittenFilesReadBackAndAreReadOnly) {
    RecordFrames(30, 2, 1);
    RecordFrames(12, 0, 0);
    g_CurReplay.m_nSeed = 777;
    g_CurReplay.m_bCleared = 1;
    g_CurReplay.AddChoice(1);
    g_CurReplayProgress.m_nScore = 50;
    const std::string path = "user_data\\rcd7\\w.rcd7_1010";
    ASSERT_EQ(WriteReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_CurReplayProgress), 1);
    EXPECT_TRUE(platform::IsProjectFileReadOnly(path));

    // The copy is taken before Clear because the file is read back into the same global. The stage
    // name and the score are changed as well, so the values checked below can come from the file
    // alone: the score of 50 was written from g_CurReplayProgress and arrives in g_SaveData.
    const cReplayData written = g_CurReplay;
    g_CurReplay.Clear();
    g_StageData.m_strName = "別";
    g_SaveData.m_nScore = 0;
    ASSERT_EQ(ReadReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_SaveData), 1);
    EXPECT_EQ(g_CurReplay.m_vKeys0, written.m_vKeys0);
    EXPECT_EQ(g_CurReplay.m_vRuns0, written.m_vRuns0);
    EXPECT_EQ(g_CurReplay.m_vRuns1, written.m_vRuns1);
    EXPECT_EQ(g_CurReplay.m_vChoices, written.m_vChoices);
    EXPECT_EQ(g_CurReplay.m_nSeed, 777);
    EXPECT_EQ(g_CurReplay.m_bCleared, 1);
    EXPECT_EQ(g_StageData.m_strName, "はじまりの草原");
    EXPECT_EQ(g_StageSettings.m_strName, "はじまりの草原");
    EXPECT_TRUE(g_StageSettings.m_vPlacedChara.empty()) << "the play copy holds no definitions";
    EXPECT_EQ(g_StageData.m_vPlacedChara.size(), 4u);
    EXPECT_EQ(g_SaveData.m_nScore, 50);
    EXPECT_EQ(ReplayFileVersion(), DATA_VERSION);
}

TEST_F(ReplayFileTest, OlderVersionsReadWhatTheyHoldAndNothingOfTheReplayBefore) {
    struct Case {
        uint32_t version;
        int wantCleared;
        CheckedVector<int32_t> wantChoices;
        bool progressRead;
    };
    // The same record, cleared and with the choices 1 and 0, is offered in every version, and the
    // wanted columns show what is left of it. The cleared flag counts from 931, the choices from
    // 974 and the progress from 173. Where a version has no choices the list must end up empty,
    // not keep the two nines that FillState put there.
    const Case kCases[] = {
        {930, 0, {}, true},     // no cleared flag: plays back as not cleared
        {931, 1, {}, true},
        {973, 1, {}, true},     // no choices yet
        {974, 1, {1, 0}, true},
        {174, 0, {}, true},
        {173, 0, {}, true},     // the first with the progress, after the stage's end marker
        {172, 0, {}, false},    // no end marker and no progress: the player's own stays
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        FillState();
        RecordFields rec{c.version, 31, 1, {4, 0}, {0}, {1, 0}, {10, 5}, {15}};
        SaveFile progress(c.version);
        progress.Set("m_nScore", 250).SetString("m_strStageBase", "recorded.");
        ASSERT_EQ(Read(ReplayFile(c.version, rec, progress)), 1);
        EXPECT_EQ(g_CurReplay.m_nSeed, 31);
        EXPECT_EQ(g_CurReplay.m_bCleared, c.wantCleared);
        EXPECT_EQ(g_CurReplay.m_vChoices, c.wantChoices);
        EXPECT_EQ(g_CurReplay.m_vKeys0, (CheckedVector<int16_t>{4, 0}));
        EXPECT_EQ(g_StageData.m_strName, "記録面");
        EXPECT_EQ(g_SaveData.m_nScore, c.progressRead ? 250 : 4321);
        EXPECT_EQ(ReplayFileVersion(), c.version);
    }
}

TEST_F(ReplayFileTest, RefusedFilesChangeNeitherReplayStageNorProgress) {
    SaveFile progress(DATA_VERSION);
    progress.Set("m_nScore", 250);
    struct Case {
        const char* what;
        RecordFields rec;
    };
    // Each stream needs exactly as many runs as values, and each run has to last at least one
    // frame. In the first row the direction stream has the values 1 and 2 but one run of 3; in the
    // second the button stream has one value but two runs.
    const Case kCases[] = {
        {"a key without its run", {DATA_VERSION, 1, 0, {1, 2}, {0}, {}, {3}, {4}}},
        {"a run without its key", {DATA_VERSION, 1, 0, {1}, {0}, {}, {3}, {4, 4}}},
        {"a run of no frames", {DATA_VERSION, 1, 0, {1, 2}, {0}, {}, {3, 0}, {4}}},
        {"a negative run", {DATA_VERSION, 1, 0, {1}, {0}, {}, {3}, {-4}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        FillState();
        EXPECT_EQ(Read(ReplayFile(DATA_VERSION, c.rec, progress)), 0);
        ExpectStateKept();
    }

    // Cut anywhere, a good file is refused whole: at every byte of the record and the progress, and
    // through the stage (whose own reader is tested byte by byte elsewhere).
    const RecordFields record{DATA_VERSION, 1, 0, {1}, {2}, {0}, {3}, {3}};
    const std::string good = ReplayFile(DATA_VERSION, record, progress);
    // A replay file ends with the record followed by the progress. The progress is stored there
    // without the 4-byte version word that it has as a file of its own, hence the 4 taken off its
    // size before counting back from the end.
    const size_t recordStart = good.size() - record.Bytes().size() - (progress.Bytes().size() - 4);
    FillState();
    ASSERT_EQ(Read(good), 1);
    // Cuts advance by 7 bytes while they lie in the stage and by single bytes once they are past
    // its end. The length of the whole file is excluded, because that file is good and was read
    // just above.
    for (size_t cut = 0; cut < good.size(); cut += cut < recordStart ? 7 : 1) {
        FillState();
        ASSERT_EQ(Read(good.substr(0, cut)), 0) << cut;
        ExpectStateKept();
    }
    FillState();
    // The version is the first 4 bytes of the file, so dropping them and putting DATA_VERSION + 1
    // in front leaves the rest unchanged. The refusal can then have no other cause than the
    // version.
    EXPECT_EQ(Read(RecordBytes().U32(DATA_VERSION + 1).Bytes() + good.substr(4)), 0) << "a newer file";
    ExpectStateKept();
}

// A replay's progress holds the totals its play started with, as a stage played on from the one
// before has them: chosen on the list, it is set up with them. A replay too old to hold a progress
// starts from none, not from the player's own.
TEST_F(ReplayFileTest, PlaybackStartsFromTheTotalsItsProgressHolds) {
    struct Case {
        uint32_t version;
        int32_t score, clearTime;
    };
    // For version 172 the read leaves the player's own score of 4321 in place, as the test of
    // older versions shows. The expected zeros therefore have to come from the reset and setup
    // below, which must not let the player's totals into the playback.
    const Case kCases[] = {{DATA_VERSION, 250, 900}, {173, 250, 900}, {172, 0, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        FillState();
        g_SaveData.m_nClearTimeTotal = 77;
        SaveFile progress(c.version);
        progress.Set("m_nScore", 250).Set("m_nClearTimeTotal", 900);
        ASSERT_EQ(Read(ReplayFile(c.version, {c.version, 8, 0, {0}, {0}, {}, {100}, {100}}, progress)), 1);
        g_StageData.m_strPath = "user_data\\rcd7\\r.rcd7_1010";
        g_SceneManager.m_nPlayMode = 4;
        g_SceneManager.m_bRanking = 0;
        // As the play scene enters from the list.
        play->ResetStageState();
        ASSERT_EQ(play->SetupStage(0, 1), 1);
        EXPECT_EQ(g_SaveData.m_nScore, c.score);
        EXPECT_EQ(g_SaveData.m_nScoreSnapshot, c.score) << "the tally counts extra lives from it";
        EXPECT_EQ(g_SaveData.m_nClearTimeTotal, c.clearTime);
    }
}

TEST_F(ReplayFileTest, TheVersionOfTheReplayGoesToThePlayAndNotThatOfARankingFileReadAtSetup) {
    // Version 778 differs from DATA_VERSION, so the two files read in this test can be told apart
    // by their versions.
    SaveFile progress(778);
    ASSERT_EQ(Read(ReplayFile(778, {778, 8, 0, {0}, {0}, {}, {100}, {100}}, progress)), 1);
    g_StageData.m_strPath = "user_data\\rcd7\\r.rcd7_1010";
    g_SceneManager.m_nPlayMode = 4;
    g_SceneManager.m_nPlayKind = 0;
    // With ranking on, the reset looks for a ranking file named after m_strStageBase, here
    // ranked.rkg. Reading it overwrites the global nFileVersion, which is why the play has to take
    // its version from what was kept for the replay.
    g_SceneManager.m_bRanking = 1;
    g_SaveData.m_strStageBase = "ranked.";
    m_folder.WriteFile("user_data/story/ranked.rkg", RecordBytes().U32(DATA_VERSION).I32(0).I32(0).I32(0).Bytes());
    // As the play scene enters: the stage's reset reads its ranking file, then the setup.
    play->ResetStageState();
    play->SetupStage(0, 1);
    EXPECT_EQ(nFileVersion, DATA_VERSION) << "the ranking file was read last";
    EXPECT_EQ(play->m_nReplayDataVersion, 778);
    EXPECT_EQ(play->m_nRandSeed, 8);
    EXPECT_EQ(g_bClosing, 0);
}

// The playback of a replay starts over (a retry, or the repeat order) by reading its file again: a
// file damaged since it was chosen is told, and the play leaves for where replays are chosen with
// the play before as it stood.
TEST_F(ReplayFileTest, AReplayThatCannotBeReadAgainIsToldAndThePlayLeavesForTheChoice) {
    struct Case {
        const char* what;
        int fileDialogs;
        int wantScene;
    };
    // The file dialog setting decides where the play goes after the failure: back to the replay
    // list when that is where replays are chosen, otherwise to the title.
    const Case kCases[] = {{"chosen from the list", 0, SCENE_REPLAYLIST}, {"chosen by the file dialog", 1, SCENE_TITLE}};
    const std::string good = ReplayFile(DATA_VERSION, {DATA_VERSION, 8, 0, {0}, {0}, {}, {100}, {100}}, SaveFile(DATA_VERSION));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        g_SystemData.m_bFileDialogLists = c.fileDialogs;
        ASSERT_EQ(Read(good), 1);
        g_StageData.m_strPath = "user_data\\rcd7\\r.rcd7_1010";
        g_SceneManager.m_nPlayMode = 4;
        g_SceneManager.m_nNextScene = SCENE_PLAY;
        ASSERT_EQ(play->SetupStage(0, 1), 1);
        play->m_nPhase = PLAY_PHASE_PLAY;
        // The file still exists but has lost its end, so it is the reading that fails and not the
        // search for the file. The first setup worked with the replay already in memory, and the
        // second one has to go back to the file.
        m_folder.WriteFile("user_data/rcd7/r.rcd7_1010", good.substr(0, good.size() - 271));
        EXPECT_EQ(play->SetupStage(1, 0), 0);
        EXPECT_EQ(boxes, std::vector<std::string>{U8(u8"user_data\\rcd7\\r.rcd7_1010 の読み込みに失敗しました！")});
        EXPECT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE);
        EXPECT_EQ(g_SceneManager.m_nNextScene, c.wantScene);
        // The seed and the stage name are still those of the good read, so the failed second read
        // has replaced nothing.
        EXPECT_EQ(g_CurReplay.m_nSeed, 8);
        EXPECT_EQ(g_StageData.m_strName, "記録面");
        EXPECT_EQ(g_bClosing, 0);
    }
}

// A replay that clears its stage moves on through the stage end: the play scene enters again, and
// its setup finds the next file damaged.
TEST_F(ReplayFileTest, AClearedReplayWhoseNextFileCannotBeReadLeavesForTheList) {
    const std::string good = ReplayFile(DATA_VERSION, {DATA_VERSION, 8, 1, {0}, {0}, {}, {100}, {100}}, SaveFile(DATA_VERSION));
    ASSERT_EQ(Read(good), 1);
    m_folder.WriteFile("user_data/rcd7/s.rcd7_1010", good.substr(0, good.size() - 271));
    // The playback stands at entry 0, the good file, and entry 1 is the damaged one that it moves
    // on to. The record's cleared flag is set, matching a replay whose stage was cleared.
    g_vReplayList = {{"user_data\\rcd7\\r.rcd7_1010", "r.rcd7_1010"}, {"user_data\\rcd7\\s.rcd7_1010", "s.rcd7_1010"}};
    g_ReplaySettings.m_nReplayIndex = 0;
    g_StageData.m_strPath = "user_data\\rcd7\\r.rcd7_1010";
    g_SceneManager.m_nPlayMode = 4;
    g_SceneManager.m_nPlayKind = 3;
    ASSERT_EQ(play->SetupStage(0, 1), 1);
    g_StageData.m_bAutoEnd = 1;
    g_StageData.m_bClearDisp = 0;
    g_SceneManager.m_nScene = SCENE_PLAY;
    play->m_nPhase = PLAY_PHASE_STAGE_END;
    play->m_nPhaseStep = 0;
    // The number of updates is bounded so that a stage end which never leaves fails the next
    // assertion instead of hanging the test. Automatic end and no clear display let it finish
    // without a key.
    for (int i = 0; i < 10 && play->m_nPhase != PLAY_PHASE_LEAVE; ++i) play->Update();
    ASSERT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE);
    ASSERT_EQ(g_SceneManager.m_nNextScene, SCENE_PLAY);
    EXPECT_TRUE(boxes.empty()) << "the next file is read as the scene enters again";
    // The hand-over at the end of the fade-out (no display fades here): the scene follows itself.
    g_SceneManager.m_nReturnScene = SCENE_PLAY;
    // Phase -1 makes the next Update go through the entry of the scene, and the entry is where the
    // damaged file is read.
    play->m_nPhase = -1;
    play->Update();
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE) << "the entry sent the scene on, without a fade-in";
    EXPECT_EQ(g_SceneManager.m_nNextScene, SCENE_REPLAYLIST);
    EXPECT_EQ(g_bClosing, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{U8(u8"user_data\\rcd7\\s.rcd7_1010 の読み込みに失敗しました！")});
    EXPECT_EQ(g_ReplaySettings.m_strReplayFile, "s.rcd7_1010") << "the list shows the file told of";
}

// ---- file names -------------------------------------------------------------------------------

class ReplayNameTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The clock is fixed at 5 March 2024, 07:08:09, so each name in these tests begins with
        // 2024_0305_070809. TearDown has to remove it again, as the clock is shared by the whole
        // process.
        platform::SetLocalTimeForTest([] {
            SYSTEMTIME t;
            t.wYear = 2024;
            t.wMonth = 3;
            t.wDay = 5;
            t.wHour = 7;
            t.wMinute = 8;
            t.wSecond = 9;
            return t;
        });
        ASSERT_TRUE(platform::GetCurrentProjectFolder(m_game));
    }
    void TearDown() override {
        platform::SetLocalTimeForTest(nullptr);
        PlayTest::TearDown();
    }
    // Returns the name without the replay folder. A path outside that folder comes back as a
    // message, so the caller's comparison fails and shows the path. The separator is added only
    // when the project folder does not already end with one, as the root of a drive does.
    std::string Name(const std::string& stagePath, int cleared) {
        std::string out;
        EXPECT_EQ(MakeReplayFileName(out, stagePath, cleared), 1);
        const std::string folder = m_game + (m_game.back() == '\\' ? "" : "\\") + "user_data\\rcd7\\";
        if (out.compare(0, folder.size(), folder) != 0) return "not in the replay folder: " + out;
        return out.substr(folder.size());
    }
    std::string m_game;
};

TEST_F(ReplayNameTest, NamesByModeVariationAndClear) {
    const std::string so = "\x83\x5C";  // ソ: its second byte is a backslash
    struct Case {
        const char* what;
        int mode;
        std::string stageName;
        int variation;
        int cleared;
        std::string want;
    };
    // Mode 0 names the file after the stage file and mode 1 after the stage name. Reserved and
    // control characters each become an underscore. A name made up of dots has each dot replaced,
    // so ".." gives two underscores after the one that follows the time. The bytes of a two-byte
    // character are left alone even where the second one equals a backslash.
    const Case kCases[] = {
        {"file name", 0, "", 0, 0, "2024_0305_070809_stage.rcd7_1010"},
        {"cleared", 0, "", 0, 1, "2024_0305_070809_stage_CLEAR_.rcd7_1010"},
        {"variation", 0, "", 1, 0, "2024_0305_070809_stage_c001_2.rcd7_1010"},
        {"stage name", 1, "草原", 0, 1, "2024_0305_070809_草原_CLEAR_.rcd7_1010"},
        {"separators and reserved characters", 1, "a\\b/c:d*e?f\"g<h>i|j\x01k", 0, 0,
         "2024_0305_070809_a_b_c_d_e_f_g_h_i_j_k.rcd7_1010"},
        {"a trail byte that is a backslash", 1, so + "\\" + so, 0, 0, "2024_0305_070809_" + so + "_" + so + ".rcd7_1010"},
        {"dot", 1, ".", 0, 0, "2024_0305_070809__.rcd7_1010"},
        {"dot dot", 1, "..", 0, 0, "2024_0305_070809___.rcd7_1010"},
        {"no name", 1, "", 0, 0, "2024_0305_070809_.rcd7_1010"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_SystemData.m_nReplayNameMode = c.mode;
        g_StageData.m_strName = c.stageName;
        g_SaveData.m_nVariation = c.variation;
        // The variable and its value are set in every case, but they reach the name only when the
        // variation is on: variable 1 with value 2 then gives _c001_2.
        g_SaveData.m_nVariationVar = 1;
        g_SaveData.m_nVariationValue = 2;
        EXPECT_EQ(platform::SjisToUtf8(Name("data\\lvd7\\stage.lvd7_1010", c.cleared)), platform::SjisToUtf8(c.want));
    }
    EXPECT_EQ(SafeReplayNamePart("..\\x"), ".._x") << "only a whole name of dots is a folder's name";

    // No stage: an empty name, made absolute as every name is.
    std::string out = "old";
    EXPECT_EQ(MakeReplayFileName(out, "", 1), 1);
    std::string folder;
    ASSERT_EQ(MakeFullPath(folder), 1);
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(out, folder);
}

TEST_F(ReplayNameTest, TwoMoreSavesInTheSameSecondAreNumbered) {
    const std::string first = Name("data\\lvd7\\stage.lvd7_1010", 1);
    EXPECT_EQ(first, "2024_0305_070809_stage_CLEAR_.rcd7_1010");
    // The name counts as taken once a file of that name exists, whatever it holds, so each name
    // has to be written before the next one is asked for. Numbering starts at 2 and goes in front
    // of the extension.
    m_folder.WriteFile("user_data/rcd7/" + first, "1");
    const std::string second = Name("data\\lvd7\\stage.lvd7_1010", 1);
    EXPECT_EQ(second, "2024_0305_070809_stage_CLEAR_ (2).rcd7_1010");
    m_folder.WriteFile("user_data/rcd7/" + second, "2");
    EXPECT_EQ(Name("data\\lvd7\\stage.lvd7_1010", 1), "2024_0305_070809_stage_CLEAR_ (3).rcd7_1010");
}

// ---- automatic save ---------------------------------------------------------------------------

class AutoSaveTest : public PlayTest {
protected:
    // Every switch starts in the position that lets a replay be saved, and 20 frames are recorded,
    // so a test changes just what it is about. The free space is read from m_nFree at each query,
    // which lets a test change it after this setup.
    void SetUp() override {
        PlayTest::SetUp();
        g_SystemData.m_bReplayOn = 1;
        g_StageData.m_bReplaySave = 1;
        g_OptionData.m_nReplayAutoSave = 2;
        SetReplayFreeSpaceForTest([this](const char*) { return m_nFree; });
        RecordFrames(20, 1, 0);
    }
    int ReplayFiles() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_folder.Path() + "/user_data/rcd7")) n += e.is_regular_file();
        return n;
    }
    int64_t m_nFree = 2147483647;
};

TEST_F(AutoSaveTest, SavesOnlyWhenEverySwitchAllowsIt) {
    struct Case {
        const char* what;
        int playMode, replayOn, testPlay, stageSwitch, replayOnKey, autoSave, cleared, frames;
        int want;
    };
    // The automatic save setting is 0 for none, 1 for cleared plays and 2 for all plays. A
    // Replay_On key of 0 in the table means that the key is not given; 2 overrides the stage's own
    // switch, while 1 leaves that switch in force. The row without frames is a cleared play with
    // everything on, so the empty recording alone prevents the save.
    const Case kCases[] = {
        {"every play", 3, 1, 0, 1, 0, 2, 0, 20, 1},
        {"replay playback", 4, 1, 0, 1, 0, 2, 0, 20, 0},
        {"recording off", 3, 0, 0, 1, 0, 2, 0, 20, 0},
        {"test play", 3, 1, 1, 1, 0, 2, 0, 20, 0},
        {"the stage saves no replay", 3, 1, 0, 0, 0, 2, 0, 20, 0},
        {"Replay_On=2 saves every stage", 3, 1, 0, 0, 2, 2, 0, 20, 1},
        {"Replay_On=1 does not", 3, 1, 0, 0, 1, 2, 0, 20, 0},
        {"never", 3, 1, 0, 1, 0, 0, 1, 20, 0},
        {"cleared plays only, not cleared", 3, 1, 0, 1, 0, 1, 0, 20, 0},
        {"cleared plays only, cleared", 3, 1, 0, 1, 0, 1, 1, 20, 1},
        {"no frames", 3, 1, 0, 1, 0, 2, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_SceneManager.m_nPlayMode = c.playMode;
        g_SystemData.m_bReplayOn = c.replayOn;
        g_bTestPlay = c.testPlay;
        g_StageData.m_bReplaySave = c.stageSwitch;
        g_SystemIni.m_bReplayOnGiven = c.replayOnKey != 0;
        g_SystemIni.m_nReplayOn = c.replayOnKey;
        g_OptionData.m_nReplayAutoSave = c.autoSave;
        g_CurReplay.Clear();
        g_CurReplay.m_bCleared = c.cleared;
        RecordFrames(c.frames, 1, 0);
        // The flag limits a stage play to one save, so it has to be reset before each case. The
        // files of earlier cases stay in the folder, which is why the difference in their number
        // is checked and not the total.
        play->m_bReplaySaved = 0;
        const int before = ReplayFiles();
        EXPECT_EQ(play->SaveReplayAtStageEnd(), c.want);
        EXPECT_EQ(ReplayFiles() - before, c.want);
        if (c.want) {
            EXPECT_EQ(play->SaveReplayAtStageEnd(), 0) << "once per stage play";
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AutoSaveTest, TooLittleFreeSpaceShowsTheBoxAndWritesNothing) {
    LogCapture log;
    // Exactly the minimum still counts as too little; one byte more, further down, is enough. This
    // pins the comparison at its limit.
    m_nFree = REPLAY_MIN_FREE_BYTES;
    EXPECT_EQ(play->SaveReplayAtStageEnd(), 0);
    EXPECT_EQ(ReplayFiles(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("100MB"), std::string::npos);
    EXPECT_NE(platform::SjisToUtf8(log.Contents()).find(U8(u8"ストレージを100MB以上空けてください")), std::string::npos);
    EXPECT_EQ(g_bClosing, 0);

    // Reset so that the second try counts as a new stage play, whatever the refused one left in
    // the flag.
    play->m_bReplaySaved = 0;
    m_nFree = REPLAY_MIN_FREE_BYTES + 1;
    EXPECT_EQ(play->SaveReplayAtStageEnd(), 1);
    EXPECT_EQ(ReplayFiles(), 1);
}

TEST_F(AutoSaveTest, AnUnwritableReplayFolderAtStageEndIsReportedAndTheClearIsKept) {
    LogCapture log;
    const std::string rcd7 = m_folder.Path() + "/user_data/rcd7";
    // Folder permissions do not bind the super-user: a file in the folder's place does.
    if (geteuid() == 0) {
        // This removes a directory only while it is empty, which holds here because no replay has
        // been saved yet in this test.
        std::filesystem::remove(rcd7);
        m_folder.WriteFile("user_data/rcd7", "not a folder");
    } else {
        ASSERT_EQ(chmod(rcd7.c_str(), 0555), 0);
    }
    g_SceneManager.m_nPlayMode = 0;  // story: the clear is kept in the progress
    g_SceneManager.m_nPlayKind = 0;
    g_SaveData.m_nStageNo = 3;
    g_StageData.m_bAutoEnd = 1;
    g_StageData.m_bClearDisp = 0;
    play->m_nPhase = PLAY_PHASE_STAGE_END;
    play->m_nPhaseStep = 0;
    play->Update();
    play->Update();
    // The permissions are restored before the checks, because a failing ASSERT returns from the
    // test at once and would leave the folder unwritable.
    if (geteuid() != 0) chmod(rcd7.c_str(), 0755);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE);
    EXPECT_EQ(g_SaveData.m_vStageCleared[3], 1) << "the stage's bookkeeping ran";
    EXPECT_EQ(g_bClosing, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(U8(u8"リプレイファイルの保存に失敗しました")), std::string::npos);
    EXPECT_NE(platform::SjisToUtf8(log.Contents()).find(U8(u8"の保存に失敗しました")), std::string::npos);
}

// ---- hot keys ---------------------------------------------------------------------------------

class HotKeyTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        g_SystemData.m_bReplayOn = 1;
        g_SystemData.m_bReplayManualSave = 1;
        g_SystemData.m_bFileDialogLists = 0;
        g_StageData.m_bReplaySave = 1;
    }
    // The simulated key states outlive the test, so both keys, F1 and the one after it, are
    // released here before the base class cleans up.
    void TearDown() override {
        platform::SetKeyDownForTest(platform::VK_F1, false);
        platform::SetKeyDownForTest(platform::VK_F1 + 1, false);
        PlayTest::TearDown();
    }
    // Collects the parameters of the requests with the given message in the order they were sent.
    // For the save messages 0 stands for the current play and 1 for the previous one.
    std::vector<platform::WPARAM> SaveRequests(uint32_t message) const {
        std::vector<platform::WPARAM> out;
        for (const SentRequest& r : requests)
            if (r.message == message) out.push_back(r.wParam);
        return out;
    }
};

TEST_F(HotKeyTest, NothingToSaveBuzzesOncePer60FramesWhileHeld) {
    for (int stageSwitch : {1, 0}) {
        SCOPED_TRACE(stageSwitch);
        g_StageData.m_bReplaySave = stageSwitch;
        if (!stageSwitch) RecordFrames(5);  // a recording the stage does not let be saved
        requests.clear();
        // Without this reset the second round would begin with about 50 frames of waiting left
        // from the first, and its 130 calls would hold two buzzes instead of three. Starting from
        // 0, the buzzes fall on calls 0, 60 and 120.
        play->m_nHotKeyCooldown = 0;
        platform::SetKeyDownForTest(platform::VK_F1, true);
        int shown = 0;
        for (int i = 0; i < 130; ++i) shown += play->HandleReplayHotKeys();
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(Sounds(), (std::vector<int>{SE_REFUSED, SE_REFUSED, SE_REFUSED}));
        EXPECT_TRUE(SaveRequests(WM_USER_REPLAY_SAVE).empty());
    }
}

TEST_F(HotKeyTest, F1SavesTheCurrentPlayAndF2ThePreviousOne) {
    RecordFrames(5);
    g_PrevReplay.Assign(g_CurReplay);
    platform::SetKeyDownForTest(platform::VK_F1, true);
    platform::SetKeyDownForTest(platform::VK_F1 + 1, true);
    // Both keys are down, yet one call makes one request and F1 goes first. After F1 is released
    // the next call saves the previous play at once, so a successful save does not start the wait
    // that a refusal does.
    EXPECT_EQ(play->HandleReplayHotKeys(), 1);
    platform::SetKeyDownForTest(platform::VK_F1, false);
    EXPECT_EQ(play->HandleReplayHotKeys(), 1);
    EXPECT_EQ(SaveRequests(WM_USER_REPLAY_SAVE), (std::vector<platform::WPARAM>{0, 1}));
    EXPECT_EQ(Sounds(), (std::vector<int>{SE_DECIDE, SE_DECIDE}));

    g_PrevReplay.Clear();
    requests.clear();
    EXPECT_EQ(play->HandleReplayHotKeys(), 0) << "no previous play";
    EXPECT_EQ(Sounds(), std::vector<int>{SE_REFUSED});

    requests.clear();
    g_SceneManager.m_nPlayMode = 4;
    platform::SetKeyDownForTest(platform::VK_F1, true);
    EXPECT_EQ(play->HandleReplayHotKeys(), 0) << "replay playback";
    EXPECT_TRUE(requests.empty());
}

TEST_F(HotKeyTest, WithFileDialogsTheGameThreadWaitsForTheWindowThreadsDialog) {
    g_SystemData.m_bFileDialogLists = 1;
    g_PrevReplay.m_vKeys0 = {0};
    g_PrevReplay.m_vRuns0 = {1};
    platform::SetKeyDownForTest(platform::VK_F1 + 1, true);
    // The value -1 means that the other thread has not returned yet, as the handler itself returns
    // 0 or 1. It is atomic because this thread reads it while the other one writes it.
    std::atomic<int> result{-1};
    std::thread game([&] { result = play->HandleReplayHotKeys(); });
    // This thread plays the part of the window thread. The game thread stays blocked inside the
    // handler until its dialog request has been served, so joining it before this loop would wait
    // forever.
    while (result == -1) {
        ProcessDialogRequests();
        platform::ServeWindowSends();
    }
    game.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(SaveRequests(WM_USER_SAVE_REPLAY_FILE), std::vector<platform::WPARAM>{1});
}

// ---- the replay list in playback --------------------------------------------------------------

TEST_F(PlayTest, PlaybackStepsThroughTheListSkippingMissingFiles) {
    g_SceneManager.m_nPlayMode = 4;
    // The files b and c exist but a does not, so a step that lands on entry 0 has to go on to
    // another one.
    m_folder.WriteFile("user_data/rcd7/b.rcd7_1010", "b");
    m_folder.WriteFile("user_data/rcd7/c.rcd7_1010", "c");
    g_vReplayList = {{"user_data\\rcd7\\a.rcd7_1010", "a.rcd7_1010"},
                     {"user_data\\rcd7\\b.rcd7_1010", "b.rcd7_1010"},
                     {"user_data\\rcd7\\c.rcd7_1010", "c.rcd7_1010"}};
    struct Case {
        const char* what;
        int index, manual, step, order;
        int wantIndex;
        const char* wantName;  // null: the same replay again
    };
    // Going on from index 2 wraps to 0, finds a missing and settles on 1, while a step of -1 from
    // index 0 wraps to 2. A manual step moves on even under the repeat order, which holds the
    // place only when a replay ends by itself.
    const Case kCases[] = {
        {"next in order", 1, 0, 0, 0, 2, "c.rcd7_1010"},
        {"past the end, a missing file skipped", 2, 0, 0, 1, 1, "b.rcd7_1010"},
        {"back below the start", 0, 1, -1, 0, 2, "c.rcd7_1010"},
        {"manual next", 1, 1, 1, 2, 2, "c.rcd7_1010"},
        {"repeat", 1, 0, 0, 2, 1, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_ReplaySettings.m_nReplayIndex = c.index;
        g_ReplaySettings.m_strReplayFile = "";
        g_OptionData.m_nReplayOrder = c.order;
        play->m_bReplayReadPending = 0;
        g_StageData.m_strPath = "user_data\\rcd7\\x.rcd7_1010";
        play->StepReplayList(c.manual, c.step);
        EXPECT_EQ(g_ReplaySettings.m_nReplayIndex, c.wantIndex);
        EXPECT_EQ(play->m_bReplayReadPending, c.wantName ? 1 : 0);
        if (c.wantName) {
            EXPECT_EQ(g_ReplaySettings.m_strReplayFile, c.wantName);
            EXPECT_EQ(g_StageData.m_strPath, std::string("user_data\\rcd7\\") + c.wantName);
        }
    }
    EXPECT_EQ(g_bClosing, 0);

    // Replays chosen by the file dialog are not stepped through.
    g_SystemData.m_bFileDialogLists = 1;
    // The pending flag is not reset before this call. It is still 0 because the last case of the
    // table, the repeat, leaves it so; a case added after that one would have to do the same.
    play->StepReplayList(1, 1);
    EXPECT_EQ(play->m_bReplayReadPending, 0);

    // No listed file exists any more: the program closes.
    g_SystemData.m_bFileDialogLists = 0;
    g_OptionData.m_nReplayOrder = 0;
    g_vReplayList = {{"user_data\\rcd7\\a.rcd7_1010", "a.rcd7_1010"}};
    play->StepReplayList(0, 0);
    EXPECT_EQ(g_bClosing, 1);
}

// ---- the dialogs ------------------------------------------------------------------------------

class ReplayDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        nDataVersion = DATA_VERSION;
        g_Database.SetDefaults();
        InstallPlayDialogHooks();
        // The stage comes first, since the settings are copied from it. The path is set afterwards
        // and supplies the word stage in the names of saved replays.
        res::MakeSampleStage(g_StageData);
        CopyPlaySettings(g_StageSettings, g_StageData);
        g_StageData.m_strPath = "data\\lvd7\\stage.lvd7_1010";
        g_SaveData.Reset(0);
        ClearReplayRecords();
    }
    void TearDown() override {
        ClearReplayRecords();
        g_StageData.Init();
        g_StageSettings.Init();
        DialogTest::TearDown();
    }
};

TEST_F(ReplayDialogTest, ADamagedReplayChosenToOpenIsRefusedAndChangesNothing) {
    SaveFile progress(DATA_VERSION);
    progress.Set("m_nScore", 1);
    // The button stream has one run fewer than it has values.
    const RecordFields damaged{DATA_VERSION, 1, 0, {1}, {2, 3}, {}, {5}, {5}};
    m_folder.WriteFile("user_data/rcd7/bad.rcd7_1010", ReplayFile(DATA_VERSION, damaged, progress));
    // These values differ from those in the damaged file, as does the score of 99, so a partial
    // read would be noticed.
    g_CurReplay.m_vKeys0 = {6};
    g_CurReplay.m_vRuns0 = {7};
    g_SaveData.m_nScore = 99;
    Script("dialog\nopen bad.rcd7_1010\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_OPEN_REPLAY, 0), 0);
    EXPECT_EQ(g_CurReplay.m_vKeys0, (CheckedVector<int16_t>{6}));
    EXPECT_EQ(g_StageData.m_strName, "はじまりの草原");
    EXPECT_EQ(g_StageData.m_strPath, "data\\lvd7\\stage.lvd7_1010");
    EXPECT_EQ(g_SaveData.m_nScore, 99);
    EXPECT_EQ(g_bClosing, 0);
    ASSERT_EQ(m_boxes.size(), 1u);

    // A sound file is read and becomes the stage path.
    const RecordFields good{DATA_VERSION, 1, 0, {1}, {2}, {}, {5}, {5}};
    m_folder.WriteFile("user_data/rcd7/good.rcd7_1010", ReplayFile(DATA_VERSION, good, progress));
    Script("dialog\nopen good.rcd7_1010\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_OPEN_REPLAY, 0), 1);
    EXPECT_EQ(g_StageData.m_strPath, "user_data\\rcd7\\good.rcd7_1010");
    EXPECT_EQ(g_SaveData.m_nScore, 1);
}

TEST_F(ReplayDialogTest, TheSaveDialogWritesTheChosenPlayWithItsOwnProgress) {
    // The previous play and its progress are filled while the current ones stay cleared. The
    // request's second argument, 1, selects the previous play, so a save of the wrong one would
    // miss the run of 3, the cleared mark in the name or the score of 70.
    g_PrevReplay.m_vKeys0 = {1};
    g_PrevReplay.m_vRuns0 = {3};
    g_PrevReplay.m_vKeys1 = {0};
    g_PrevReplay.m_vRuns1 = {3};
    g_PrevReplay.m_bCleared = 1;
    g_PrevReplayProgress.m_nScore = 70;
    m_folder.MakeFolder("user_data/rcd7");
    g_SystemData.m_nReplayNameMode = 0;
    // The return key accepts the name that the dialog proposes, so the file also shows how that
    // name is made. The clock is not fixed here, which is why the check below looks for the part
    // after the time.
    Script("dialog\nkey Return\n");
    EXPECT_EQ(RunFileSelectRequest(FILESEL_SAVE_REPLAY, 1), 1);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_folder.Path() + "/user_data/rcd7"))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].find("_stage_CLEAR_.rcd7_1010"), std::string::npos) << names[0];
    ASSERT_EQ(ReadReplayFile(g_CurReplay, "user_data\\rcd7\\" + names[0], g_StageData, g_StageSettings, g_SaveData), 1);
    EXPECT_EQ(g_CurReplay.m_vRuns0, (CheckedVector<int32_t>{3}));
    EXPECT_EQ(g_SaveData.m_nScore, 70);
}

}  // namespace
