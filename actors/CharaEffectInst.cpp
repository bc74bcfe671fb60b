/*
 * Prepares effect instances from database records and steps a running copy of one. Init fills a
 * table entry, Start copies an entry over the running instance and then sets mode and repeat, and
 * Step advances it until it either reports the end or copies a fresh entry to go round again. The
 * tables must be filled before Start, which only clears the instance when its table is empty.
 */
#include "actors/CharaEffectInst.h"

#include <cmath>
#include <utility>

#include "base/Timing.h"
#include "records/Database.h"

CheckedVector<cCharaEffectInst> CharaEffectTable;
CheckedVector<cCharaEffectInst> CharaEffectTableRev;

namespace {

constexpr int KIND_BLINK = 6;
constexpr int KIND_HALF_CLEAR = 14;

bool HasValueChange(int kind) {
    return (kind >= 1 && kind <= 5) || (kind >= 7 && kind <= 13) || kind == 15 || kind == 16;
}

}  // namespace

void cCharaEffectInst::Init(int index, int variant) {
    cDbCharaEffect& record = variant ? g_Database.m_vCharaEffectRev[index] : g_Database.m_vCharaEffect[index];
    // The blink kinds hold an interval, not an end value: nothing to reverse.
    if (variant && record.m_nKind != KIND_BLINK && record.m_nKind != KIND_HALF_CLEAR)
        std::swap(record.m_nParam[1], record.m_nParam[2]);
    *this = cCharaEffectInst();
    m_nNumber = static_cast<int16_t>(index);
    m_nKind = record.m_nKind;
    for (int i = 0; i < 5; ++i) m_nParam[i] = record.m_nParam[i];
    m_nDirection = variant ? 1 : 0;
    m_nDuration = EffectDuration(record.m_nParam[0]);
    if (HasValueChange(m_nKind)) {
        m_nStart = record.m_nParam[1];
        m_nEnd = record.m_nParam[2];
        // Spreads the distance over the running time: 100 to 20 in 8 tenths gives 10 per tenth.
        // The step carries no sign; Step picks the direction by comparing the two ends.
        m_dStep = std::fabs(static_cast<double>(m_nEnd - m_nStart)) / (m_nDuration * static_cast<double>(FRAMES_PER_TENTH));
    } else {
        m_nStart = 0;
        m_nEnd = m_nDuration;
        m_dStep = 1.0 / FRAMES_PER_TENTH;
    }
    m_dValue = m_nStart;
    // Equal ends would give a step of 0, and the value would never pass its end, so time is
    // counted instead.
    if (m_nStart == m_nEnd) {
        m_bTimeOnly = 1;
        m_dElapsed = 0;
        m_dStep = 1.0 / FRAMES_PER_TENTH;
    }
}

void cCharaEffectInst::Start(int index, int mode, int repeat) {
    const CheckedVector<cCharaEffectInst>& table = mode == 1 ? CharaEffectTableRev : CharaEffectTable;
    // No effect records at all: there is nothing to run.
    if (table.empty()) {
        Clear();
        return;
    }
    *this = table[static_cast<int16_t>(index)];
    m_nMode = mode;
    m_bLoop = repeat;
}

int cCharaEffectInst::Step() {
    bool running;
    if (m_bTimeOnly) {
        m_dElapsed += m_dStep;
        running = m_dElapsed <= m_nDuration;
    } else if (m_nEnd < m_nStart) {
        m_dValue -= m_dStep;
        running = m_dValue >= m_nEnd;
    } else {
        m_dValue += m_dStep;
        running = m_dValue <= m_nEnd;
    }
    if (running) return 0;
    if (!m_bLoop && !(m_nMode == 2 && m_nDirection == 0)) return 1;
    const int direction = m_nMode == 2 ? 1 - m_nDirection : m_nDirection;
    // The table copy below overwrites the whole instance, so whatever must outlive a restart is
    // saved first.
    const int16_t number = m_nNumber;
    const int mode = m_nMode, loop = m_bLoop;
    const CheckedVector<cCharaEffectInst>& table = direction ? CharaEffectTableRev : CharaEffectTable;
    *this = table[number];
    m_nMode = mode;
    m_bLoop = loop;
    m_nDirection = direction;
    return 0;
}
