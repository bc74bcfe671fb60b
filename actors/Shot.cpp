// Shots and swords: firing, the per-sub-step movement, the block test, the sword's frames and the
// drawing. Replays depend on every bit of these results, so the formulas keep their written order
// and every double-to-int conversion goes through DoubleToInt.
#include "actors/Shot.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <deque>
#include <new>
#include <vector>

#include "actors/Chara.h"
#include "actors/Formation.h"
#include "actors/GraphicSource.h"
#include "app/SystemIni.h"
#include "base/Timing.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "platform/Memory.h"
#include "records/BlockData.h"
#include "records/Database.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "scenes/StageImages.h"
#include "sysdata/SystemData.h"

namespace {

// The shot sheet for facing 0 and its mirrored copy for facing 1; 30 shots a column pair.
constexpr int SLOT_SHOT = 20;
constexpr int SHOTS_PER_COLUMN = 30;
constexpr int SWORD_SHEETS = 4;
constexpr int SWORD_COPY = 2;
constexpr int SWORD_FRONT = 0, SWORD_BEHIND = 1, SWORD_ABOVE = 2, SWORD_BELOW = 3;

// Pattern 0 (swords) runs once and holds; pattern 1 (shots) alternates two frames.
const int kSwordFrames[] = {0, 7, 0, 1, 7, 0, 2, 7, 0, ANIM_HOLD_LAST, 0, 0};
const int kShotFrames[] = {0, 8, 0, 1, 8, 0, ANIM_RESTART, 0, 0};
const int* const kShotPatterns[] = {kSwordFrames, kShotFrames, nullptr};

// The frames of a sword (0) or shot (1): every shot steps through the same table, which it does
// not copy.
const int* AnimFrames(int shot) { return kShotPatterns[shot ? 1 : 0]; }

// Takes one entry out of a character's shot references: the last entry moves into its place, and
// the shot named there learns its new position.
void DropRef(cChara* chara, int32_t& index, cShot* shot, int32_t kind) {
    CheckedVector<ShotRef>& refs = chara->m_vShotRefs;
    const int n = static_cast<int>(refs.size());
    const ShotRef mine(shot, kind);
    if (index < 0 || index >= n || !PairEquals(refs[index], mine)) {
        // Listed by hand (tests) or never listed: look for it.
        index = -1;
        for (int i = 0; i < n; ++i) {
            if (PairEquals(refs[i], mine)) {
                index = i;
                break;
            }
        }
        if (index < 0) return;
    }
    const ShotRef last = refs[n - 1];
    refs[index] = last;
    if (last.first && index != n - 1) {
        if (last.second == 0) last.first->m_Places.m_nTargetRef = index;
        else if (last.second == REF_OWNER) last.first->m_Places.m_nOwnerRef = index;
    }
    refs.pop_back();
    index = -1;
}

// Whether the display draws a stretched blit from the sheet itself rather than from its
// system-memory copy.
bool StretchesFromSheet() { return lpDDCon == nullptr || g_SystemIni.m_nDDVideoStretch; }

// Shots and the nodes of the shot lists live in aligned chunks of slots. A new one takes the lowest
// free slot of the chunk being filled; a full chunk is followed by one that is at least half free, or
// by a new one. Shots fired one after another so lie side by side, in the order the shot lists walk
// them, however many left in between, and a slot is handed out without reading memory that left the
// cache long ago. At most half of the slots of the chunks in use stand empty. The game thread alone
// makes and destroys shots.
template <size_t SLOT_BYTES, size_t SLOT_ALIGN>
class cSlotPool {
public:
    void* Take() {
        if (!m_pFilling || m_pFilling->m_nFree == 0) NextChunk();
        Chunk& c = *m_pFilling;
        int word = c.m_nLowWord;
        while (c.m_Free[word] == 0) ++word;
        c.m_nLowWord = word;
        const int bit = __builtin_ctzll(c.m_Free[word]);
        c.m_Free[word] &= c.m_Free[word] - 1;
        --c.m_nFree;
        return c.Slot(word * 64 + bit);
    }
    void Give(void* p) {
        Chunk& c = *reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~(CHUNK_BYTES - 1));
        const int i = static_cast<int>((static_cast<unsigned char*>(p) - c.Slot(0)) / SLOT_BYTES);
        c.m_Free[i / 64] |= uint64_t{1} << (i % 64);
        if (i / 64 < c.m_nLowWord) c.m_nLowWord = i / 64;
        ++c.m_nFree;
        if (c.m_nFree == SLOTS / 2 && &c != m_pFilling) m_Reusable.push_back(&c);
    }

private:
    static constexpr uintptr_t CHUNK_BYTES = 64 * 1024;
    static constexpr int WORDS = static_cast<int>((CHUNK_BYTES / SLOT_BYTES + 63) / 64);
    struct Header {
        int32_t m_nFree;
        int32_t m_nLowWord;     // no free slot lies in a word below it
        uint64_t m_Free[WORDS]; // a bit for every free slot
    };
    static constexpr size_t SLOTS_OFFSET = (sizeof(Header) + SLOT_ALIGN - 1) / SLOT_ALIGN * SLOT_ALIGN;
    static constexpr int SLOTS = static_cast<int>((CHUNK_BYTES - SLOTS_OFFSET) / SLOT_BYTES);
    static_assert(SLOTS >= 2 && SLOTS <= 64 * WORDS);
    struct Chunk : Header {
        unsigned char* Slot(int i) {
            return reinterpret_cast<unsigned char*>(this) + SLOTS_OFFSET + static_cast<size_t>(i) * SLOT_BYTES;
        }
    };
    // Chunks are cut from arenas of one large page each.
    static constexpr size_t ARENA_BYTES = 2 * 1024 * 1024;
    struct FreeArena {
        void operator()(unsigned char* p) const { ::operator delete(p, std::align_val_t{ARENA_BYTES}); }
    };

    void NextChunk() {
        // A chunk listed as reusable is filled only once it is taken from the list, so it is still
        // at least half free.
        if (!m_Reusable.empty()) {
            m_pFilling = m_Reusable.front();
            m_Reusable.pop_front();
            return;
        }
        if (m_nArenaLeft == 0) {
            m_Arenas.emplace_back(static_cast<unsigned char*>(::operator new(ARENA_BYTES, std::align_val_t{ARENA_BYTES})));
            m_pArena = m_Arenas.back().get();
            platform::AdviseLargePages(m_pArena, ARENA_BYTES);
            m_nArenaLeft = ARENA_BYTES / CHUNK_BYTES;
        }
        auto* c = new (m_pArena) Chunk;
        m_pArena += CHUNK_BYTES;
        --m_nArenaLeft;
        for (uint64_t& w : c->m_Free) w = 0;
        for (int i = 0; i < SLOTS; ++i) c->m_Free[i / 64] |= uint64_t{1} << (i % 64);
        c->m_nFree = SLOTS;
        c->m_nLowWord = 0;
        m_pFilling = c;
    }

    std::vector<std::unique_ptr<unsigned char, FreeArena>> m_Arenas;
    unsigned char* m_pArena = nullptr;     // the next chunk of the newest arena
    size_t m_nArenaLeft = 0;
    std::deque<Chunk*> m_Reusable;
    Chunk* m_pFilling = nullptr;
};

// Every shot starts a cache line, so that the members the hot loops read lie in the lines the
// member order intends.
constexpr size_t CACHE_LINE = 64;
constexpr size_t SHOT_SLOT = (sizeof(cShot) + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE;
cSlotPool<SHOT_SLOT, CACHE_LINE>& ShotPool() {
    static cSlotPool<SHOT_SLOT, CACHE_LINE> pool;
    return pool;
}

// A node of the shot list: two links and an entry; of a side list: two links and a pointer.
constexpr size_t NODE_BYTES[2] = {16 + sizeof(cShotEntry), 24};
template <int POOL>
cSlotPool<NODE_BYTES[POOL], alignof(void*)>& NodePool() {
    static cSlotPool<NODE_BYTES[POOL], alignof(void*)> pool;
    return pool;
}

// A float at or below v (at or above, FloatUp), for any double and a little outside it, in a few
// instructions: the clamps of every shot's sub-step refresh four of them. Beyond the floats' range,
// and for NaN, the widest value: the view test that follows decides those.
float FloatDown(double v) {
    const double d = v - (std::fabs(v) * 0x1p-20 + 1.0);
    return d > -FLT_MAX ? (d < FLT_MAX ? static_cast<float>(d) : FLT_MAX) : -INFINITY;
}

float FloatUp(double v) {
    const double d = v + (std::fabs(v) * 0x1p-20 + 1.0);
    return d < FLT_MAX ? (d > -FLT_MAX ? static_cast<float>(d) : -FLT_MAX) : INFINITY;
}

}  // namespace

// The address sanitizer sees a removed shot used only when its memory goes back to the heap.
#ifdef __SANITIZE_ADDRESS__
constexpr bool SHOT_POOL = false;
#else
constexpr bool SHOT_POOL = true;
#endif

void* TakeShotNode(int pool, std::size_t size) {
    if (!SHOT_POOL || size > NODE_BYTES[pool ? 1 : 0]) return ::operator new(size);
    return pool ? NodePool<1>().Take() : NodePool<0>().Take();
}

void GiveShotNode(int pool, void* p, std::size_t size) noexcept {
    if (!SHOT_POOL || size > NODE_BYTES[pool ? 1 : 0]) {
        ::operator delete(p);
        return;
    }
    if (pool) NodePool<1>().Give(p);
    else NodePool<0>().Give(p);
}

cShotEntry::cShotEntry(std::unique_ptr<cShot> shot) : m_pShot(std::move(shot)) { Bind(); }

// A list builds its entry in place from one made for the purpose, and never moves it after.
cShotEntry::cShotEntry(cShotEntry&& other) noexcept : m_pShot(std::move(other.m_pShot)) { Bind(); }

void cShotEntry::Bind() {
    if (!m_pShot) return;
    m_pShot->m_Entry.m_p = this;
    RefreshX(m_pShot->m_dX, m_pShot->m_dRight);
    RefreshY(m_pShot->m_dY, m_pShot->m_dBottom);
}

void cShotEntry::RefreshX(double left, double right) {
    m_fLeft = FloatDown(left);
    m_fRight = FloatUp(right);
}

void cShotEntry::RefreshY(double top, double bottom) {
    m_fTop = FloatDown(top);
    m_fBottom = FloatUp(bottom);
}

void* cShot::operator new(std::size_t size) {
    if (!SHOT_POOL || size != sizeof(cShot)) return ::operator new(size);
    return ShotPool().Take();
}

void cShot::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!SHOT_POOL || size != sizeof(cShot)) {
        ::operator delete(p);
        return;
    }
    ShotPool().Give(p);
}

cShot::cShot() : m_Def(MakeShotDefCopy(DATA_VERSION)) {}

cShot::~cShot() {
    if (m_pTarget) DropRef(m_pTarget, m_Places.m_nTargetRef, this, 0);
    if (m_pOwner) DropRef(m_pOwner, m_Places.m_nOwnerRef, this, REF_OWNER);
    m_pTarget = m_pOwner = nullptr;
}

void cShot::RegisterRefs(int keepTarget) {
    if (!keepTarget) m_pTarget = nullptr;
    // A new shot is in no list yet, so nothing needs to be looked up before it is added.
    if (m_pTarget) {
        m_Places.m_nTargetRef = static_cast<int32_t>(m_pTarget->m_vShotRefs.size());
        m_pTarget->m_vShotRefs.push_back(ShotRef(this, 0));
    }
    if (m_pOwner) {
        m_Places.m_nOwnerRef = static_cast<int32_t>(m_pOwner->m_vShotRefs.size());
        m_pOwner->m_vShotRefs.push_back(ShotRef(this, REF_OWNER));
    }
}

std::unique_ptr<cShot> FireShot(int id, cChara* shooter, int kind, cEdShot& def, const cShotElement& e) {
    if (def.m_nScale == 0) def.m_nScale = 1;
    auto shot = std::make_unique<cShot>(def);
    cShot& s = *shot;
    const double n = g_StageData.m_dSubSteps;
    const int facing = e.m_dVX > 0 ? 1 : e.m_dVX < 0 ? 0 : shooter->m_nDir;
    int width = SHOT_DOTS, height = SHOT_DOTS;
    if (kind == SHOT_KIND_SWORD) {
        const cDbSwordFrame& first = g_Database.m_vSwordType[def.m_nMoveKind].m_vFrame[0];
        width = first.m_nWidth;
        height = first.m_nHeight;
        s.m_bIsShot = 0;
    } else {
        s.m_bIsShot = 1;
    }
    s.m_nOwnerId = shooter->m_nId;
    s.Init(id, shooter->m_nKind, shooter->m_nPlayerNo, def.m_nSide, def.m_nGraphic, nullptr, 0, 0, 0, width, height,
           SHOT_DOTS, SHOT_DOTS, facing, 1, e.m_nIndex);
    s.m_nAnimFrame = s.m_nAnimTicks = 0;
    if (def.m_bOwnerSide) {
        s.m_nSide = shooter->m_Def.m_cSide;
        s.m_Def.m_nSide = static_cast<uint8_t>(shooter->m_Def.m_cSide);
    }
    if (!s.m_bIsShot) {
        s.m_nHitOffsetX = s.m_nBaseHitOffsetX = 0;
        s.m_nHitOffsetY = s.m_nBaseHitOffsetY = 0;
        s.m_nHitWidth = s.m_nBaseHitWidth = width;
        s.m_nHitHeight = s.m_nBaseHitHeight = height;
    } else {
        const bool byHero = shooter->m_nKind == KIND_HERO;
        const int w = g_StageData.m_nAttackBox[byHero ? 0 : 4];
        const int h = g_StageData.m_nAttackBox[byHero ? 1 : 5];
        s.m_nHitOffsetX = s.m_nBaseHitOffsetX = 8 - (w >> 1);
        s.m_nHitOffsetY = s.m_nBaseHitOffsetY = 8 - (h >> 1);
        s.m_nHitWidth = s.m_nBaseHitWidth = w;
        s.m_nHitHeight = s.m_nBaseHitHeight = h;
    }
    s.SetScale(s.m_Def.m_nScale, 1, 1);
    s.m_dX = e.m_nX;
    s.ClampX();
    s.m_dY = e.m_nY;
    s.ClampToStageY(CLAMP_MAP);
    s.m_dVX = e.m_dVX / n;
    s.m_dVY = e.m_dVY / n;
    if (def.m_bAccel) {
        s.m_bAccel = 1;
        s.m_dAccel = (def.m_nAccel + def.m_nAccelStep * s.m_sCloneValue) * 0.1 / n;
        s.SetAccelToward(&s.m_dAccelX, &s.m_dAccelY, e.m_dVX, e.m_dVY);
    } else {
        s.m_dAccelX = s.m_dAccelY = 0;
        s.m_dAccel = 0;
        s.m_bAccel = 0;
    }
    s.m_dSpeedX = s.m_dSpeedY = 0;
    s.m_bScrollSync = s.m_Def.m_bScrollCarry;
    if (def.m_bLifetime) s.m_nLifeSteps = DoubleToInt(e.m_nLifetime * n * FRAMES_PER_TENTH);
    if (def.m_bRange) {
        double d = e.m_nRange * 16 - s.m_nWidth;
        if (d < 0) d = 0;
        const double sp = std::fabs(e.m_dSpeed / n);
        if (d > 0 && sp > 0) {
            s.m_nRangeSteps = DoubleToInt(d / sp);
        } else {
            s.m_nRangeSteps = DoubleToInt(n);
            if (DoubleToInt(n * sp) > s.m_nWidth) s.m_nRangeSteps = DoubleToInt(s.m_nWidth / sp);
        }
        const double sum = std::fabs(e.m_dVX) + std::fabs(e.m_dVY);
        // The distance is covered in exactly one frame; a shot without velocity has none to cover.
        if (s.m_nRangeSteps < n && sum != 0) {
            s.m_dVX = (d / n) * e.m_dVX / sum;
            s.m_dVY = (d / n) * e.m_dVY / sum;
            s.m_nRangeSteps = DoubleToInt(n);
        } else if (s.m_nRangeSteps < n) {
            s.m_nRangeSteps = DoubleToInt(n);
        }
    }
    s.m_nStepCount = s.m_nSwordFrame = s.m_nTurnStep = s.m_nHomingEnd = s.m_bMoveDone = 0;
    s.m_pTarget = shooter->m_vTargets[def.m_nTargetSlot];
    s.m_pOwner = shooter;
    s.m_bOwnerTriggers = def.m_bOwnerTriggers;
    s.m_nAttackNo = def.m_nAttackNo;
    return shot;
}

void cShot::SetAccelToward(double* ax, double* ay, double dx, double dy) const {
    const double a = m_dAccel;
    auto c = [](double v) { return ToSubStepRate(v); };
    if (dx != 0 && dy != 0) {
        const double L = std::sqrt(dx * dx + dy * dy);
        *ax = c(dx / L * a);
        *ay = c(dy / L * a);
    } else if (dx != 0) {
        *ax = dx >= 0 ? c(a) : -c(a);
        *ay = 0;
    } else {
        *ax = 0;
        *ay = dy > 0 ? c(a) : dy < 0 ? -c(a) : 0;
    }
}

void cShot::ScaleHitBoxes(int k) {
    m_nHitOffsetX = k * m_nBaseHitOffsetX;
    m_nHitOffsetY = k * m_nBaseHitOffsetY;
    m_nHitWidth = k * m_nBaseHitWidth;
    m_nHitHeight = k * m_nBaseHitHeight;
    ClampX();
    ClampToStageY(CLAMP_MAP);
}

void cShot::OnScaleY(int nNew, int nOld, int) {
    if (nNew == nOld) return;
    m_dY -= (nNew - nOld) * (m_nBaseHeight >> 1);
    ClampToStageY(CLAMP_MAP);
}

// Every clamp ends here once it has refreshed the edges, so the list entry follows them.
void cShot::UpdateHitBoxesX() {
    m_dHitLeft = DoubleToInt(m_dX) + m_nHitOffsetX;
    m_dHitRight = m_dHitLeft + m_nHitWidth - 1;
    if (m_Entry.m_p) m_Entry.m_p->RefreshX(m_dX, m_dRight);
}

void cShot::UpdateHitBoxesY() {
    m_dHitTop = DoubleToInt(m_dY) + m_nHitOffsetY;
    m_dHitBottom = m_dHitTop + m_nHitHeight - 1;
    if (m_Entry.m_p) m_Entry.m_p->RefreshY(m_dY, m_dBottom);
}

int cShot::ClampX() {
    const cScrollAxis& a = g_pScenePlay->m_ScrollX;
    const int w = m_nWidth;
    const int M = a.m_nExtent;
    const int E = a.m_nBorder * BLOCK_DOTS;
    int code = 0;
    if (m_dX >= 0) {
        if (m_dX + w - 1 >= M && w < E) {
            m_dX = M - w;
            code = 3;
        }
    } else if (w < E) {
        m_dX = 0;
        code = 3;
    }
    m_dRight = m_dX + w - 1;
    UpdateHitBoxesX();
    m_nLeftCol = DoubleToInt(m_dX) >> BLOCK_SHIFT;
    m_nRightCol = DoubleToInt(m_dRight) >> BLOCK_SHIFT;
    return code;
}

void cShot::StepX() {
    if (m_dAccelX != 0) m_dSpeedX += m_dAccelX;
    if (m_dSpeedX == 0) return;
    m_dSpeedX = LimitSpeed(m_dSpeedX);
    m_dX += m_dSpeedX;
    ClampX();
}

void cShot::StepY() {
    if (m_dAccelY != 0) m_dSpeedY += m_dAccelY;
    if (m_dSpeedY == 0) return;
    cGameObject::StepY(CLAMP_MAP);
    ClampToStageY(CLAMP_MAP);
}

int cShot::Update() {
    if (!m_bIsShot) return StepSword();
    const cScrollAxis& ax = g_pScenePlay->m_ScrollX;
    const cScrollAxis& ay = g_pScenePlay->m_ScrollY;
    if (!g_SystemData.m_bNoScrollCarry && m_bScrollSync) {
        m_dSpeedX = ax.m_bAtLimit ? 0 : ax.m_dAutoSpeed;
        if (m_bFlying) m_dSpeedY = ay.m_bAtLimit ? 0 : ay.m_dAutoSpeed;
    } else {
        m_dSpeedX = 0;
        if (m_bFlying) m_dSpeedY = 0;
    }
    RunShotMove(*this);
    if (m_bAccel) {
        m_dVX += m_dAccelX;
        if (m_bFlying) m_dVY += m_dAccelY;
        else m_dSpeedY += m_dAccelY;
    }
    m_dSpeedX += m_dVX;
    if (m_bFlying) m_dSpeedY += m_dVY;
    if (m_Def.m_bLifetime) {
        if (m_nLifeSteps <= 0) return 1;
        m_nLifeSteps -= 1;
    }
    if (m_dSpeedX != 0) m_nDir = m_dSpeedX >= 0 ? 1 : 0;
    if (m_Def.m_bRange) {
        if (m_nRangeSteps > 0) {
            m_nRangeSteps -= 1;
        } else if (!m_Def.m_bStopAtRange) {
            return 1;
        } else {
            m_dVX = m_dVY = 0;
            m_Def.m_nMoveKind = 0;
            if (m_bScrollSync) {
                if (!ax.m_bAtLimit) m_dSpeedX = ax.m_dAutoSpeed;
                if (m_bFlying && !ay.m_bAtLimit) m_dSpeedY = ay.m_dAutoSpeed;
            } else {
                m_dSpeedX = m_dSpeedY = 0;
            }
        }
    }
    return 0;
}

int cShot::HitsBlock() {
    if (m_Def.m_bPassBlocks == 1) return 0;
    cScenePlay& play = *g_pScenePlay;
    const int shift = play.m_ScrollX.m_nCellsShift;
    const int cols = 1 << shift;
    const int rows = play.m_ScrollY.m_nCells;
    // A shot at least as wide or tall as the border may lie partly outside the map: no block there.
    auto hits = [&](int col, int row) {
        if (col < 0 || col >= cols || row < 0 || row >= rows) return false;
        return play.HitKindAt(col + (row << shift), m_nSide) != 0;
    };
    if (m_nWidth > BLOCK_DOTS) {
        const int x = DoubleToInt(m_dX), y = DoubleToInt(m_dY);
        const int lastX = m_nWidth - 1, lastY = m_nHeight - 1;
        for (int dy = 0;; dy += BLOCK_DOTS) {
            const int oy = dy < lastY ? dy : lastY;
            for (int dx = 0;; dx += BLOCK_DOTS) {
                const int ox = dx < lastX ? dx : lastX;
                if (hits((x + ox) >> BLOCK_SHIFT, (y + oy) >> BLOCK_SHIFT)) return 1;
                if (dx >= lastX) break;
            }
            if (dy >= lastY) break;
        }
        return 0;
    }
    return hits(m_nLeftCol, m_nTopRow) || hits(m_nLeftCol, m_nBottomRow) || hits(m_nRightCol, m_nTopRow) ||
                   hits(m_nRightCol, m_nBottomRow)
               ? 1
               : 0;
}

int cShot::StepSword() {
    cChara* owner = FindCharaById(m_nOwnerId);
    if (!owner) return 1;
    owner->UpdateScreenRect();
    m_nDir = owner->m_nDir;
    const cDbSwordType& type = g_Database.m_vSwordType[m_Def.m_nMoveKind];
    const cDbSwordFrame& f = type.m_vFrame[m_nSwordFrame];
    const int scale = m_Def.m_nScale;
    if (m_nStepCount == 0) {
        m_nBaseBoxW = m_nBaseWidth = m_nBaseHitWidth = f.m_nWidth;
        m_nBaseBoxH = m_nBaseHeight = m_nBaseHitHeight = f.m_nHeight;
        m_nBoxW = m_nWidth = m_nHitWidth = scale * f.m_nWidth;
        m_nBoxH = m_nHeight = m_nHitHeight = scale * f.m_nHeight;
    }
    const int camX = DoubleToInt(g_pScenePlay->m_ScrollX.m_dPos), camY = DoubleToInt(g_pScenePlay->m_ScrollY.m_dPos);
    const int left = owner->m_rcScreen[0] + camX, top = owner->m_rcScreen[1] + camY;
    const int right = owner->m_rcScreen[2] + camX, bottom = owner->m_rcScreen[3] + camY;
    const int ow = owner->m_nBoxW, oh = owner->m_nBoxH;
    const int W = m_nBoxW, H = m_nBoxH;
    const bool ownerRight = owner->m_nDir != 0;
    double x = m_dX, y = m_dY;
    switch (f.m_nPosition) {
    case SWORD_FRONT:
        x = ownerRight ? right + 1 : left - W;
        y = top + (oh >> 1) - (H >> 1);
        break;
    case SWORD_BEHIND:
        m_nDir = m_nDir ? 0 : 1;
        x = ownerRight ? left - W : right + 1;
        y = top + (oh >> 1) - (H >> 1);
        break;
    case SWORD_ABOVE:
        x = left + (ow >> 1) - (W >> 1);
        y = top - H;
        break;
    case SWORD_BELOW:
        x = left + (ow >> 1) - (W >> 1);
        y = bottom + 1;
        break;
    default:
        break;
    }
    if (ownerRight) {
        if (f.m_nMirrorOffsetX) x -= scale * f.m_nOffsetX;
        else x += scale * f.m_nOffsetX;
        if (f.m_nMirrorOffsetY) y -= scale * f.m_nOffsetY;
        else y += scale * f.m_nOffsetY;
    } else {
        x += scale * f.m_nOffsetX;
        y += scale * f.m_nOffsetY;
    }
    m_dX = x;
    m_dY = y;
    ClampX();
    ClampToStageY(CLAMP_MAP);
    m_nStepCount += 1;
    if (static_cast<int64_t>(f.m_nTime) * FRAMES_PER_TENTH * g_StageData.m_nSubSteps >= m_nStepCount) return 0;
    m_nStepCount = 0;
    m_nSwordFrame += 1;
    return m_nSwordFrame >= static_cast<int>(type.m_vFrame.size()) ? 1 : 0;
}

int cShot::AnimValue() const { return AnimFrames(m_bIsShot)[3 * m_nAnimFrame]; }

// As cAnimPattern::Advance; the two tables jump to no other pattern.
int cShot::AdvanceAnim() {
    const int* frames = AnimFrames(m_bIsShot);
    const int* current = frames + 3 * m_nAnimFrame;
    if (current[0] < 0) return current[0];
    if (++m_nAnimTicks >= current[1]) {
        m_nAnimTicks = 0;
        ++m_nAnimFrame;
        const int next = frames[3 * m_nAnimFrame];
        if (next == ANIM_RESTART) m_nAnimFrame = 0;
        else if (next == ANIM_HOLD_LAST) --m_nAnimFrame;
    }
    return AnimValue();
}

void cShot::Draw(DDSURFACEDATA* target, int still) {
    if (m_Def.m_bHidden) return;
    const int x = m_rcScreen[0], y = m_rcScreen[1];
    const bool stretched = m_Def.m_nScale > 1;
    if (m_bIsShot) {
        const int a = still ? AnimValue() : AdvanceAnim();
        const int wantCopy = stretched && !StretchesFromSheet() ? 1 : 0;
        DDSURFACEDATA* src = &SurfaceSlots[ChooseSheetSlot(SLOT_SHOT + (m_nDir ? 1 : 0), wantCopy)];
        const int sx = (a + (m_nGraphic / SHOTS_PER_COLUMN) * 2) * SHOT_DOTS;
        const int sy = (m_nGraphic % SHOTS_PER_COLUMN) * SHOT_DOTS;
        if (stretched) DDBlt(target, x, y, m_nBoxW, m_nBoxH, src, sx, sy, m_nBaseBoxW, m_nBaseBoxH, DDBLT_FLAG_KEY);
        else DDBltFast(target, x, y, m_nBoxW, m_nBoxH, src, sx, sy, DDBLT_FLAG_KEY);
        return;
    }
    const cDbSwordType& type = g_Database.m_vSwordType[m_Def.m_nMoveKind];
    const cDbSwordFrame& f = type.m_vFrame[m_nSwordFrame];
    int sheet = SWORD_SHEETS * m_Def.m_nMoveKind + (m_nDir ? 1 : 0);
    if (stretched && !StretchesFromSheet()) sheet += SWORD_COPY;
    DDSURFACEDATA* src = &g_vSwordSurfaces[sheet];
    if (stretched) {
        DDBlt(target, x, y, m_nBoxW, m_nBoxH, src, f.m_nSrcX, f.m_nSrcY, m_nBaseBoxW, m_nBaseBoxH, DDBLT_FLAG_KEY);
    } else {
        DDBltFast(target, x, y, m_nBoxW, m_nBoxH, src, f.m_nSrcX, f.m_nSrcY, DDBLT_FLAG_KEY);
    }
}
