#include "scenes/PlayPending.h"

#include "actors/Hero.h"
#include "actors/MessageCmd.h"
#include "scenes/ScenePlay.h"
