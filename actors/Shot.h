// A shot or sword of the running stage, with its own copy of its shot definition.
//
// A shot lives in the play's shot list (which owns it) and in the shot list of its side, and is
// named in the back-reference lists of its owner and of its target. Each of those places is kept
// in the shot itself, so that a shot enters and leaves them in constant time however many shots
// are alive; a copy of a shot is listed nowhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "actors/GameObject.h"
#include "records/EdShot.h"
#include "scenes/ScrollAxis.h"

class cChara;
class cCmdRun;
class cShot;
struct DDSURFACEDATA;

// A shot's cell on the shot sheet, and its size at scale 1, in dots.
constexpr int SHOT_DOTS = 16;

// Command kinds that fire objects through FireShot.
constexpr int SHOT_KIND_SHOT = 11;
constexpr int SHOT_KIND_SWORD = 12;

// What a formation hands over for one element: a shot, or a summoned character, item or block.
// Speeds and velocities are dots per frame, positions stage dots.
struct cShotElement {
    int16_t m_nIndex = 0;       // volley number; becomes the object's clone value
    double m_dSpeed = 0;
    int32_t m_nAngle = 0;
    int32_t m_nRange = 0;       // half blocks
    int32_t m_nLifetime = 0;    // tenths of a second
    double m_dVX = 0, m_dVY = 0;
    int32_t m_nX = 0, m_nY = 0;
    int32_t m_nBaseX = 0, m_nBaseY = 0;
    int32_t m_nStepX = 0, m_nStepY = 0;
    int32_t m_nRowStepX = 0, m_nRowStepY = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_nOffsetX = 0, m_nOffsetY = 0;
    int32_t m_nDirection = 0;
};

// The nodes of the shot list (pool 0) and of the side lists (pool 1) come from pools of their own,
// for the same reason as the shots; a walk of one list reads none of the other's nodes.
void* TakeShotNode(int pool, std::size_t size);
void GiveShotNode(int pool, void* p, std::size_t size) noexcept;

template <typename T, int POOL>
struct cShotNodeAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = cShotNodeAllocator<U, POOL>;
    };
    cShotNodeAllocator() = default;
    template <typename U>
    cShotNodeAllocator(const cShotNodeAllocator<U, POOL>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeShotNode(POOL, n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { GiveShotNode(POOL, p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const cShotNodeAllocator<U, POOL>&) const {
        return true;
    }
};

// An entry of the play's shot list: the shot, and its edges as floats rounded outwards, which the
// shot keeps up to date while listed. The draw tests the view on these first, so that its walk over
// thousands of shots reads the list's nodes and only the shots that may be in view.
class cShotEntry {
public:
    cShotEntry(std::unique_ptr<cShot> shot);
    cShotEntry(cShotEntry&& other) noexcept;
    cShotEntry& operator=(cShotEntry&&) = delete;

    cShot* get() const { return m_pShot.get(); }
    cShot* operator->() const { return m_pShot.get(); }
    cShot& operator*() const { return *m_pShot; }
    explicit operator bool() const { return m_pShot != nullptr; }

    void RefreshX(double left, double right);
    void RefreshY(double top, double bottom);
    // False only where the shot's own view test is false for the same view position.
    bool MayBeInView(double camX, double camY) const;

    float m_fLeft = 0, m_fTop = 0, m_fRight = 0, m_fBottom = 0;

private:
    void Bind();
    std::unique_ptr<cShot> m_pShot;
};

// The play's shot list, which owns the shots in firing order, and a side's list of its shots.
using ShotList = std::list<cShotEntry, cShotNodeAllocator<cShotEntry, 0>>;
using SideShotList = std::list<cShot*, cShotNodeAllocator<cShot*, 1>>;

// A shot's link to its entry in a shot list; a copy starts unlinked.
struct cShotEntryLink {
    cShotEntryLink() = default;
    cShotEntryLink(const cShotEntryLink&) {}
    cShotEntryLink& operator=(const cShotEntryLink&) { return *this; }
    cShotEntry* m_p = nullptr;
};

// Where a shot is listed; a copy starts unlisted.
struct cShotPlaces {
    cShotPlaces() = default;
    cShotPlaces(const cShotPlaces&) {}
    cShotPlaces& operator=(const cShotPlaces&) { return *this; }

    int32_t m_nSide = -1;                     // the side list it is in, -1 none
    SideShotList::iterator m_itSide{};
    ShotList::iterator m_itShot{};            // its node in the play's shot list
    int32_t m_nTargetRef = -1;                // its entry in m_pTarget's shot references
    int32_t m_nOwnerRef = -1;                 // its entry in m_pOwner's shot references
};

class cShot : public cGameObject {
public:
    // A shot whose definition is an empty one of the current data version.
    cShot();
    // A shot built around its definition copy, which keeps no field descriptors.
    explicit cShot(const cEdShot& def) : m_Def(def) {}
    cShot(const cShot& other) = default;
    cShot& operator=(const cShot&) = delete;
    // Takes the shot out of its owner's and its target's references.
    ~cShot() override;
    // Shots come from a pool of their own, so that shots fired one after another lie side by side
    // as the shot list walks them.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    void ScaleHitBoxes(int k) override;
    void OnScaleY(int nNew, int nOld, int bAnchor) override;
    void UpdateHitBoxesX() override;
    void UpdateHitBoxesY() override;

    // One sub-step of movement logic; 1 when the object is to be removed.
    int Update();
    // Steps a sword through the frames of its sword type: placement, offsets and size times the
    // sword's scale; the next frame after time x 6 x sub-steps. 1 after the last frame or when its
    // owner is gone.
    int StepSword();
    void StepX();
    void StepY();
    // The shot's own horizontal clamp: 3 when it was held at the map edge, else 0. An object at
    // least as wide as the map border is never held.
    int ClampX();
    // 1 when a block stops the shot.
    int HitsBlock();
    // Swords stay with their owner wherever it goes.
    int IsRemovableOutside() const { return m_bIsShot; }
    // Points the acceleration of magnitude m_dAccel along (dx, dy).
    void SetAccelToward(double* ax, double* ay, double dx, double dy) const;
    // still: the current animation frame, without advancing it.
    void Draw(DDSURFACEDATA* target, int still);
    // The animation of a shot or sword, which leaves m_Anim unbuilt: the frame value now, and after
    // one more tick.
    int AnimValue() const;
    int AdvanceAnim();

    // The back references: the owner always, the target only for the kinds that aim at it.
    void RegisterRefs(int keepTarget);

    // Thousands of shots are walked several times a frame, so what the sub-step, the draw and hit
    // processing read of every shot follows the base's own such members: the removal flag, the hit
    // box and the animation share a cache line with the base's in-view flag, the movement takes the
    // next, what only some movement kinds read follows. The definition is placed so that the members
    // of it those walks read share one cache line too. The rest follows the definition.
    int32_t m_bRemoveFlag = 0;      // marked for removal while hit processing walks the shot lists
    int32_t m_bIsShot = 0;          // 1 shot, 0 sword
    int32_t m_bAccel = 0;
    // Its entry in the list that holds it, whose edges every clamp refreshes.
    cShotEntryLink m_Entry;
    double m_dHitLeft = 0, m_dHitTop = 0, m_dHitRight = 0, m_dHitBottom = 0;
    int32_t m_nAnimFrame = 0, m_nAnimTicks = 0;
    int32_t m_nLifeSteps = 0;
    int32_t m_nRangeSteps = 0;
    int32_t m_nHitOffsetX = 0, m_nHitOffsetY = 0, m_nHitWidth = 0, m_nHitHeight = 0;
    double m_dVX = 0, m_dVY = 0;
    int32_t m_nStepCount = 0;
    int32_t m_nTurnStep = 0;
    int32_t m_nHomingEnd = 0;
    int32_t m_bMoveDone = 0;
    double m_dAimSpeed = 0;
    double m_dAccel = 0;
    double m_dWavePhase = 0;
    double m_dWaveSin = 0, m_dWaveCos = 0;
    cChara* m_pTarget = nullptr;
    cChara* m_pOwner = nullptr;
    cEdShot m_Def;
    int32_t m_nOwnerId = 0;
    int32_t m_nBaseHitOffsetX = 0, m_nBaseHitOffsetY = 0, m_nBaseHitWidth = 0, m_nBaseHitHeight = 0;
    // Ids of the characters already hit: an id is never reused within a stage, an address may be.
    std::list<int32_t> m_lstHitCharas;
    int32_t m_nSwordFrame = 0;
    int32_t m_bOwnerTriggers = 0;
    uint8_t m_nAttackNo = 0;
    cShotPlaces m_Places;
};

// As cGameObject::IsInViewAxes(0, 0), on edges that lie at or outside the shot's own.
inline bool cShotEntry::MayBeInView(double camX, double camY) const {
    return m_fRight >= camX && camX + SCREEN_WIDTH > m_fLeft && m_fBottom >= camY && camY + SCREEN_HEIGHT > m_fTop;
}

// A new shot (kind 11) or sword (kind 12) of the shooter from one element, not yet on the stage.
// A definition of scale 0 is set to scale 1 first.
std::unique_ptr<cShot> FireShot(int id, cChara* shooter, int kind, cEdShot& def, const cShotElement& element);
