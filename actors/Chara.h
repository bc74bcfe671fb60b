// A character of the running stage: what the database records rely on.
#pragma once

class cChara {
public:
    // Builds the character's own patterns from animation set n of the database: one per state
    // animation, every frame {cell, time x 6, held}, ended by a held restart.
    void SetAnimeSet(int n, int force);
    // The base cell plus each offset of the animation set whose state flag is set.
    int GetCell();
    // Steps the running animations (copies of AnimeTable patterns); one that yields the end code is
    // removed. Returns the cell to show.
    int UpdateAnimes(int pause);
};
