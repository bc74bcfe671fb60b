// Reading a stage file into the loaded stage: the versioned name search, the end-marker test, the
// read on the loader thread while the calling thread keeps its queue alive, and the hero check.
#pragma once
#include <string>

#include "records/StageData.h"

constexpr const char* STAGE_EXTENSION = "lvd7";

// 1 when the stage was loaded and has a hero; settings and hero copies may be null.
int LoadStageFile(const std::string& path, int versioned, cStageData* settings, cCharaTemplate* hero);
unsigned LoadStageThreadProc(void*);
// 0 when the file is damaged (reported, and the program closes), else 1.
int CheckStageTrailer(const std::string& path);
// The play copy takes the stage's fields, backgrounds, variable names, screen-out areas and ranking
// switches; its definition lists are emptied.
void CopyPlaySettings(cStageData& settings, cStageData& stage);
