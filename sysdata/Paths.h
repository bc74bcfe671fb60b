// Every file and folder name of the player, relative to the game folder, and the folders made at
// every start. The table is shared with the editor, so it also names files only the editor uses.
#pragma once

#include "platform/Win.h"

enum PathIndex {
    PATH_DATA = 0,                  // "data\"
    PATH_DEFAULT = 1,               // "default\"
    PATH_STAGE_FOLDER = 2,          // "data\lvd7\"
    PATH_STAGE_OLD_FOLDER = 3,
    PATH_WORK_FOLDER = 4,
    PATH_DATA_BACKUP = 5,
    PATH_EDITOR_DATA = 6,
    PATH_EDITOR_SHEET_SIZE = 7,
    PATH_EDITOR_CONFIG = 8,
    PATH_EDITOR_DATA_BACKUP = 9,
    PATH_PROJECT_OPTION = 10,       // and its factory twin at 11
    PATH_COMMON_PALETTE = 12,       // "data\CommonPalette.cpal7"
    PATH_GVAL_INFO = 14,
    PATH_DEFAULT_STAGE = 16,
    PATH_WORLD_MAP = 18,            // "data\WorldMap.dat"
    PATH_DATABASE_FIRST = 20,       // database file k at 20 + 2k, its factory twin at 21 + 2k
    PATH_DATABASE_COUNT = 10,
    PATH_SYSTEM_DAT = 40,           // "data\System.dat"
    PATH_CHALLENGE_STAGE_PREFIX = 42,
    PATH_STORY_FOLDER = 43,         // ranking folders by play kind: 43 + kind
    PATH_CHALLENGE_FOLDER = 44,
    PATH_FREE_FOLDER = 45,
    PATH_REPLAY_FOLDER = 46,
    PATH_STORY_SLOT_PREFIX = 47,
    PATH_CHALLENGE_DAT = 48,
    PATH_FREE_DAT = 49,
    PATH_REPLAY_DAT = 50,
    PATH_OPTION_DAT = 51,
    PATH_USER_DATA = 52,
    PATH_KEY_CONFIG = 53,
    PATH_BOOT_DAT = 54,
    PATH_WINDOW_DAT = 55,
    PATH_COUNT = 56,
};

extern const char* const PathTable[PATH_COUNT];

// File-name extensions, without the dot.
enum ExtensionIndex {
    EXT_COMMON_PALETTE = 0,  // "cpal7"
    EXT_STAGE = 1,           // "lvd7"
    EXT_STAGE_PALETTE = 2,   // "pal7"
    EXT_REPLAY = 3,          // "rcd7"
    EXT_RANKING = 4,         // "rkg"
    EXT_COUNT = 5,
};

extern const char* const ExtensionTable[EXT_COUNT];

constexpr int DATA_FOLDER_COUNT = 22;
// The folders made at every start, parents first, ended by a null entry.
extern const char* const DataFolders[DATA_FOLDER_COUNT + 1];

// Where the copy of default\ is assembled before it becomes data\; never trusted as project data.
extern const char* const DATA_COPY_FOLDER;

// 1 when data\ is usable; otherwise offers to make it from default\ and returns 1 when it was made.
// The owner window is kept for the callers' sake; boxes have no owner here.
int CheckDataFolder(HWND hWnd);

// Creates every folder of DataFolders that is missing; an existing one (in any letter case) stays.
void CreateDataFolders();

// Tests: the copy of default\ fails after this many files (negative: never).
void SetDataCopyFailureForTest(int filesBeforeFailure);
