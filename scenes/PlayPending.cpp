#include "scenes/PlayPending.h"

#include "actors/Hero.h"
#include "actors/MessageCmd.h"
#include "scenes/ScenePlay.h"

int RunMessageModal(int, int, int, int, ChoiceListPtr, int32_t*) { return 0; }
