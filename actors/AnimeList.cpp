// The character's list of running anime entries: the operations that end, pause and resume the
// entries of one flow or of one anime.
#include "actors/Chara.h"
#include "sysdata/SystemData.h"

void cChara::RemoveAnimes(int runId) {
    m_lstAnimes.remove_if([runId](const cAnimeEntry& e) { return e.m_nRunId == runId; });
}

void cChara::StopAnimes(int runId) {
    for (auto it = m_lstAnimes.begin(); it != m_lstAnimes.end();) {
        if (it->m_nRunId != runId) {
            ++it;
            continue;
        }
        if (g_SystemData.m_bSwitch904 && static_cast<int64_t>(it->m_nRemaining) + it->m_nExtraHold < 1) {
            it = m_lstAnimes.erase(it);
            continue;
        }
        it->m_bPaused = 1;
        ++it;
    }
}

void cChara::ResumeAnimes(int runId) {
    for (cAnimeEntry& e : m_lstAnimes) {
        if (e.m_nRunId == runId) e.m_bPaused = 0;
    }
}

void cChara::RemoveAnimeEntries(int anime) {
    m_lstAnimes.remove_if([anime](const cAnimeEntry& e) { return e.m_nAnime == anime; });
}
