#include "records/RuntimeTables.h"

#include "base/Timing.h"
#include "records/Database.h"

namespace {

// Entry 0 (the none entry) shows its frames one tick each, endlessly and without interruption;
// every other pattern runs once and then yields ANIM_NO_FRAMES, which its users take as the end.
AnimFrame Terminator(int entry) {
    return entry == 0 ? AnimFrame{ANIM_RESTART, 0, 1} : AnimFrame{ANIM_NO_FRAMES, 0, 0};
}

}  // namespace

void BuildAnimeTable(AnimPatternTable& table) {
    const auto& animes = g_Database.m_vAnime;
    table.clear();
    table.resize(animes.size());
    for (int i = 0; i < static_cast<int>(animes.size()); ++i) {
        const auto& frames = animes[i].m_vFrame;
        auto& pattern = table[i];
        pattern.assign(frames.size() + 1, AnimFrame{});
        int held = 0;
        for (int j = 0; j < static_cast<int>(frames.size()); ++j) {
            AnimFrame& f = pattern[j];
            f.nValue = frames[j].m_nCell;
            if (i == 0) {
                f.nDuration = 0;
                f.bHold = 1;
            } else {
                f.nDuration = frames[j].m_nTime * FRAMES_PER_TENTH;
                // The first frame with the flag opens the held part, which lasts to the end.
                if (frames[j].m_nHold) held = 1;
                f.bHold = held;
            }
        }
        pattern[static_cast<int>(frames.size())] = Terminator(i);
    }
}

void BuildEffectTable(AnimPatternTable& table) {
    const auto& effects = g_Database.m_vEffect;
    table.clear();
    table.resize(effects.size());
    for (int i = 0; i < static_cast<int>(effects.size()); ++i) {
        const auto& frames = effects[i].m_vFrame;
        auto& pattern = table[i];
        pattern.assign(frames.size() + 1, AnimFrame{});
        for (int j = 0; j < static_cast<int>(frames.size()); ++j) {
            AnimFrame& f = pattern[j];
            f.nValue = frames[j].m_nFirst;
            f.nDuration = i == 0 ? 0 : frames[j].m_nSecond * FRAMES_PER_TENTH;
            f.bHold = i == 0 ? 1 : 0;
        }
        pattern[static_cast<int>(frames.size())] = Terminator(i);
    }
}
