// Effect and picture instances of the running stage. An effect instance plays an animation of the
// effect list at a place of the stage (started by the effect command, or where an attack hits);
// a picture instance shows a picture of the picture list on the screen, on the stage or on a
// character, stretched or mirrored, for a while or until it is erased. The play scene keeps both
// in lists and draws them in two layers, behind and in front of the characters.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"
#include "base/Helpers.h"
#include "gfx/Surface.h"

class cHero;

class cEffectInst {
public:
    cEffectInst() = default;
    // A bad number goes through the checked-vector report and plays effect 0.
    cEffectInst(int number, double x, double y, int width, int height, int layer, int keepRunning);
    // The hit effect over the overlap of two boxes: scaled with the attacker's scale when the effect
    // is scalable, placed with a jitter of four dots (times the scale) on each axis.
    static cEffectInst SpawnAtOverlap(int number, const cHitRect& a, const cHitRect& b, int scale);
    // One drawn frame; 1 when the animation has ended (the owner removes the instance).
    int Draw(DDSURFACEDATA* target, int pause);

    int16_t m_nNumber = 0;
    double m_dX = 0;
    double m_dY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_bStretched = 0;
    int32_t m_nLayer = 0;
    int32_t m_bKeepRunning = 0;
    int32_t m_nDraws = 0;          // frames drawn
    int32_t m_bEnded = 0;          // ended in a frozen draw: removed by the next unfrozen one
    cAnimPattern m_Anim;

private:
    void StartAnimation();
};

class cPictureInst {
public:
    cPictureInst() = default;
    cPictureInst(int number, int posMode, int unit, int x, int y, int offsetX, int offsetY, int width, int height,
                 int keepPosition, int layer, int stretch, int separateY, int stretchY, int mirrorX, int mirrorY,
                 int displayMode, int displayTime, int stopsGame, int charaId, int useId, int id);
    // One drawn frame onto target from the picture's surface; 1 when a timed picture has run out.
    int Update(DDSURFACEDATA* target, DDSURFACEDATA* picture, int pause);
    // The followed character's centre minus half the drawn size, plus the offsets, in stage dots
    // (the last known centre while the character is gone).
    void FollowChara(int* x, int* y);
    // The picture's size and the drawn size that follows from it.
    void SetSize(int width, int height);
    // The top-left on the screen of this frame (after anchoring).
    void ScreenPosition(int* a, int* b);

    int32_t m_nNumber = 0;
    int32_t m_nPosMode = 0;
    int32_t m_nUnit = 0;
    int32_t m_nX = 0, m_nY = 0;
    int32_t m_nOffsetX = 0, m_nOffsetY = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_bKeepPosition = 0;
    int32_t m_nLayer = 0;
    int32_t m_nStretch = 100;
    int32_t m_bSeparateY = 0;
    int32_t m_nStretchY = 100;
    int32_t m_bMirrorX = 0, m_bMirrorY = 0;
    int32_t m_nDisplayMode = 0;
    int32_t m_nDisplayTime = 0;
    int32_t m_bStopsGame = 0;
    int32_t m_nCharaId = 0;
    int32_t m_bUseId = 0;
    int32_t m_nId = 0;
    int32_t m_nDrawWidth = 0, m_nDrawHeight = 0;
    int32_t m_bTransformed = 0;
    int32_t m_bStored = 0;
    int32_t m_nStoredX = 0, m_nStoredY = 0;
    int32_t m_nCentreX = 0, m_nCentreY = 0;   // the followed character's last centre, stage dots
    int32_t m_bEnded = 0;                     // ran out in a frozen draw: removed by the next unfrozen one
};

// The surfaces of the shown pictures and their file names, element i belonging to picture i of the
// play's picture list.
extern CheckedList<DDSURFACEDATA> g_lstPictureSurfaces;
extern CheckedList<std::string> g_lstPictureNames;
// DirectDraw: the lost picture surfaces reloaded from their files; 0 at the first that fails.
int RestorePictureSurfaces();

// The character effect now running on the hero and its mode and repeat switch, for the carry-over.
void HeroCharaEffect(const cHero& hero, int& effect, int& paramA, int& paramB);
