#include "scenes/PlayPending.h"

#include "scenes/ScenePlay.h"

void RestoreProgress(int) {}
void ResetFlaggedValues(int) {}
void StoreCarriedState() {}
void SaveStorySlot(int) {}
void RecordStageResult() {}
void NextRun() {}
void SetStageName(const std::string&) {}
void ClearPlayTotals() {}
void SnapshotProgress() {}

int ReplayPlayFrame(cInputState&) { return 0; }
void ReplayRecordFrame(const cInputState&) {}
void ClearReplayRecords() {}
void MarkReplayCleared() {}
int ReplayListEmpty() { return 1; }

int FindRankPos(int, int) { return -1; }
void DrawRankingScreen(int, int, const CheckedVector<int>&) {}

void cScenePlay::DrawFrame(int) { ++m_nFramesDrawn; }
void cScenePlay::DrawFrameWithoutHint() { ++m_nFramesDrawn; }
void cScenePlay::ResetSubStep() {}
void cScenePlay::ClearPictures() {}
void cScenePlay::ClearEffects() {}
int cScenePlay::DefeatChara(cStageChara*) { return STEP_GO_ON; }
int cScenePlay::ResolveDefeats() { return STEP_GO_ON; }
void cScenePlay::FollowRiddenChara(cChara*) {}
int cScenePlay::CollideBlocksX(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlocksY(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlockCharas(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlocksXAgain(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlocksYAgain(cChara*) { return STEP_GO_ON; }
int cScenePlay::KeepInScreenX(cChara*) { return STEP_GO_ON; }
int cScenePlay::KeepInScreenY(cChara*) { return STEP_GO_ON; }
int cScenePlay::ApplyFloorEffect() { return STEP_GO_ON; }
int cScenePlay::RunFloorItem() { return STEP_GO_ON; }
int cScenePlay::ProcessHits() { return STEP_GO_ON; }
int cScenePlay::TouchItems() { return STEP_GO_ON; }
void cScenePlay::TallyScore() {}
int cScenePlay::HandleReplayHotKeys() { return 0; }
void cScenePlay::SaveReplayAtStageEnd() {}
void cScenePlay::StepReplayList(int, int) {}
void EnterRanking(cScenePlay&) {}
