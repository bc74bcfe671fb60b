/*
 * Plays animated effects and shows pictures over the running stage, one list for each in the play
 * scene. Each draw walks a list for one layer, lets every instance there advance and draw itself,
 * and drops those that report their end, unless the draw is frozen. Pictures also own a surface
 * and a file name in two global lists matched by position, so adding, removing and clearing must
 * change all three lists together. ShowPicture loads the surface and returns the index the picture
 * has in them.
 */
#include "scenes/EffectInst.h"

#include <algorithm>
#include <vector>

#include "actors/Chara.h"
#include "actors/FlowRun.h"
#include "actors/Hero.h"
#include "app/SystemIni.h"
#include "app/SystemReport.h"
#include "base/Log.h"
#include "gfx/Bitmap.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Restore.h"
#include "gfx/SpriteBatch.h"
#include "records/BlockData.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "scenes/ScenePlay.h"
#include "scenes/StageImages.h"
#include "sysdata/SystemData.h"

CheckedList<DDSURFACEDATA> g_lstPictureSurfaces;
CheckedList<std::string> g_lstPictureNames;

namespace {

constexpr int HIT_EFFECT_LAYER = 1;
constexpr int JITTER_DOTS = 4;
constexpr int PICTURE_TIMED = 2;

// Without a play the camera and border helpers give 0, so positions are left unshifted.
double CameraPosX() { return g_pScenePlay ? g_pScenePlay->m_ScrollX.m_dPos : 0; }
double CameraPosY() { return g_pScenePlay ? g_pScenePlay->m_ScrollY.m_dPos : 0; }
int BorderDotsX() { return g_pScenePlay ? g_pScenePlay->m_ScrollX.m_nBorder * BLOCK_DOTS : 0; }
int BorderDotsY() { return g_pScenePlay ? g_pScenePlay->m_ScrollY.m_nBorder * BLOCK_DOTS : 0; }

// These are the modes whose position ScreenPosition works out without the camera; the others
// subtract it.
bool IsScreenPlaced(int mode) { return mode == 0 || mode == 3 || mode == 4; }

// Neither a pause nor a loop waiting for a key lasts the same in a replay (a playback closes its
// windows by itself): their frames hold even an effect that keeps running while the game waits for it.
bool WaitingForThePlayer() {
    const cScenePlay* play = g_pScenePlay;
    return play && (play->m_nPhase == PLAY_PHASE_PAUSE || (play->m_bInModalLoop && play->m_ModalRequest.m_bWaitKey));
}

}  // namespace

cEffectInst::cEffectInst(int number, double x, double y, int width, int height, int layer, int keepRunning) {
    const auto& effects = g_Database.m_vEffect;
    // A bad number is reported by the checked vector and plays effect 0.
    const cDbEffect& record = effects[number];
    // The number is settled before StartAnimation, which looks up its frames by it; Draw later
    // uses it for the record and the surfaces.
    m_nNumber = static_cast<int16_t>(number >= 0 && static_cast<size_t>(number) < effects.size() ? number : 0);
    m_dX = x;
    m_dY = y;
    m_nWidth = width;
    m_nHeight = height;
    // Any size other than the cell's own sends Draw down the stretching path.
    m_bStretched = width != record.m_nCellWidth || height != record.m_nCellHeight;
    m_nLayer = layer;
    m_bKeepRunning = keepRunning;
    StartAnimation();
}

// Flattens the effect's frames into triples of value, duration and hold, the form the animation is
// built from, and starts the first pattern.
void cEffectInst::StartAnimation() {
    std::vector<int> triples;
    for (const AnimFrame& f : EffectTable[m_nNumber]) triples.insert(triples.end(), {f.nValue, f.nDuration, f.bHold});
    // An effect without frames gets a single end marker, so the animation still has a table to be
    // built from.
    if (triples.empty()) triples = {ANIM_NO_FRAMES, 0, 0};
    const int* tables[] = {triples.data(), nullptr};
    m_Anim.Build(tables);
    m_Anim.SetPattern(0, 1);
}

cEffectInst cEffectInst::SpawnAtOverlap(int number, const cHitRect& a, const cHitRect& b, int scale) {
    const cDbEffect& record = g_Database.m_vEffect[number];
    // Both the effect's switch and a scale above 1 are needed for a larger size.
    const bool grows = record.m_nScaleWithOwner && scale > 1;
    const int width = grows ? scale * record.m_nCellWidth : record.m_nCellWidth;
    const int height = grows ? scale * record.m_nCellHeight : record.m_nCellHeight;
    // When the boxes do not overlap the rectangle stays zero, and the effect lands around the
    // stage origin.
    int left = 0, top = 0, right = 0, bottom = 0;
    if (RectOverlaps(a, b)) {
        left = DoubleToInt(std::max(a.m_dLeft, b.m_dLeft));
        top = DoubleToInt(std::max(a.m_dTop, b.m_dTop));
        right = DoubleToInt(std::min(a.m_dRight, b.m_dRight));
        bottom = DoubleToInt(std::min(a.m_dBottom, b.m_dBottom));
    }
    // The edges count as inclusive: an overlap from 100 to 119 is 20 dots wide, its middle is 110,
    // and an effect 48 wide starts at 86 before the jitter.
    int x = left + (right - left + 1) / 2 - width / 2;
    int y = top + (bottom - top + 1) / 2 - height / 2;
    // Replays depend on the order of the two draws: x first.
    const int s = record.m_nScaleWithOwner ? scale : 1;
    x += RandRange(-JITTER_DOTS * s, JITTER_DOTS * s);
    y += RandRange(-JITTER_DOTS * s, JITTER_DOTS * s);
    cEffectInst e(number, x, y, width, height, HIT_EFFECT_LAYER, 0);
    e.m_bStretched = grows;
    return e;
}

int cEffectInst::Draw(DDSURFACEDATA* target, int pause) {
    const cDbEffect& record = g_Database.m_vEffect[m_nNumber];
    if (record.m_vFrame.empty()) return 1;
    int cell;
    // The animation advances when the game is not paused, or during a pause when the effect keeps
    // running and the game is not waiting for the player. Otherwise the current cell is drawn
    // again.
    if ((m_bKeepRunning && !WaitingForThePlayer()) || !pause) {
        cell = m_Anim.Advance();
        if (cell == ANIM_NO_FRAMES) return 1;
    } else {
        cell = m_Anim.CurrentValue();
    }
    // Counted before the surface check, so a frame with nothing to show counts too. That check
    // returns 0, which keeps the effect alive and its animation running.
    ++m_nDraws;
    // Effect 0 has no pictures of its own; before the stage's pictures are loaded there are none.
    if (m_nNumber < 1 || cell < 0 || static_cast<size_t>(2 * m_nNumber) > g_vEffectSurfaces.size()) return 0;
    const int x = DoubleToInt(m_dX) - CameraX();
    const int y = DoubleToInt(m_dY) - CameraY();
    const int w = record.m_nCellWidth, h = record.m_nCellHeight;
    if (!m_bStretched) {
        // Effect n owns surfaces 2n - 2 and 2n - 1: effect 3 uses 4 and 5. The cells lie side by
        // side in the surface, so cell 3 of width 32 is read from x 96.
        DDBltFast(target, x, y, w, h, &g_vEffectSurfaces[2 * m_nNumber - 2], cell * w, 0, DDBLT_FLAG_KEY);
        return 0;
    }
    // The stretched copy reads the first surface of the pair only under DirectDraw with the video
    // stretch setting on, and the second one otherwise.
    const bool fromVideo = lpDDCon && g_SystemIni.m_nDDVideoStretch;
    DDSURFACEDATA* source = &g_vEffectSurfaces[fromVideo ? 2 * m_nNumber - 2 : 2 * m_nNumber - 1];
    DDBlt(target, x, y, m_nWidth, m_nHeight, source, cell * w, 0, w, h, DDBLT_FLAG_KEY);
    return 0;
}

cPictureInst::cPictureInst(int number, int posMode, int unit, int x, int y, int offsetX, int offsetY, int width,
                           int height, int keepPosition, int layer, int stretch, int separateY, int stretchY,
                           int mirrorX, int mirrorY, int displayMode, int displayTime, int stopsGame, int charaId,
                           int useId, int id)
    : m_nNumber(number), m_nPosMode(posMode), m_nUnit(unit), m_nX(x), m_nY(y), m_nOffsetX(offsetX),
      m_nOffsetY(offsetY), m_nWidth(width), m_nHeight(height), m_bKeepPosition(keepPosition), m_nLayer(layer),
      m_nStretch(stretch), m_bSeparateY(separateY), m_nStretchY(stretchY), m_bMirrorX(mirrorX), m_bMirrorY(mirrorY),
      m_nDisplayMode(displayMode), m_nDisplayTime(displayTime), m_bStopsGame(stopsGame), m_nCharaId(charaId),
      m_bUseId(useId), m_nId(id) {
    // Needs the stretch members already set, and must come before FollowChara, which uses the
    // drawn size.
    SetSize(width, height);
    // A separate vertical stretch equal to the horizontal one changes nothing, so at 100 without
    // mirroring the picture keeps the plain copy.
    m_bTransformed = stretch != 100 || (separateY && stretchY != stretch) || mirrorX || mirrorY;
    // A picture on a character starts at the character's centre.
    if (posMode == 1 || posMode == 2) {
        // The position is thrown away; the call is made for the centre it stores, which serves if
        // the character is gone by the first draw. If no character is found here, the centre stays
        // 0.
        int unusedX, unusedY;
        FollowChara(&unusedX, &unusedY);
    }
}

// Runs in the constructor with the given size and again in ShowPicture with the size of the
// surface. Without a separate vertical stretch the horizontal one applies to both axes.
void cPictureInst::SetSize(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
    m_nDrawWidth = PercentOf(width, m_nStretch, 1);
    m_nDrawHeight = PercentOf(height, m_bSeparateY ? m_nStretchY : m_nStretch, 1);
}

void cPictureInst::FollowChara(int* x, int* y) {
    if (const cChara* c = FindCharaById(m_nCharaId)) {
        // The box's left edge is the position minus the box offset, and half the width is added to
        // it: position 200, offset 16 and width 32 give a centre of 200.
        m_nCentreX = DoubleToInt(c->m_dX) - c->m_nBoxX + (c->m_nBoxW >> 1);
        m_nCentreY = DoubleToInt(c->m_dY) - c->m_nBoxY + (c->m_nBoxH >> 1);
    }
    *x = m_nCentreX - m_nDrawWidth / 2 + m_nOffsetX;
    *y = m_nCentreY - m_nDrawHeight / 2 + m_nOffsetY;
}

// Works in two steps: the mode gives this frame's place, then the keep position switch may replace
// it with one anchored on the first frame.
void cPictureInst::ScreenPosition(int* a, int* b) {
    const int w = m_nDrawWidth, h = m_nDrawHeight;
    // Unit 0 counts in blocks, any other in dots. The half block moves the centred modes 4 and 6
    // from a block's corner to its middle, so it is 0 for dots.
    const int u = m_nUnit == 0 ? BLOCK_DOTS : 1;
    const int half = m_nUnit == 0 ? HALF_BLOCK_DOTS : 0;
    const int X = m_nX * u, Y = m_nY * u;
    switch (m_nPosMode) {
        // Centred on the screen; m_nX and m_nY play no part here.
        case 0:
            *a = m_nOffsetX - w / 2 + SCREEN_CENTRE_X;
            *b = m_nOffsetY - h / 2 + SCREEN_CENTRE_Y;
            break;
        case 1:
        case 2:
            // With the switch on, the place is worked out afresh from the character each frame.
            // Otherwise m_nX and m_nY are used as a finished top-left in stage dots, without unit
            // or offsets.
            if (g_SystemData.m_bPictureNoFit) {
                int sx, sy;
                FollowChara(&sx, &sy);
                *a = sx - CameraX();
                *b = sy - CameraY();
            } else {
                *a = m_nX - CameraX();
                *b = m_nY - CameraY();
            }
            break;
        case 3:
            *a = X + m_nOffsetX;
            *b = Y + m_nOffsetY;
            break;
        case 4:
            *a = X + half + m_nOffsetX - w / 2;
            *b = Y + half + m_nOffsetY - h / 2;
            break;
        // Stage positions are counted from inside the map's border, so the border's dots are added
        // before the camera is taken off.
        case 5:
            *a = X + m_nOffsetX + BorderDotsX() - CameraX();
            *b = Y + m_nOffsetY + BorderDotsY() - CameraY();
            break;
        case 6:
            *a = X + half + m_nOffsetX + BorderDotsX() - CameraX() - w / 2;
            *b = Y + half + m_nOffsetY + BorderDotsY() - CameraY() - h / 2;
            break;
        default:
            *a = *b = 0;
            break;
    }
    // Screen-placed pictures scroll with the stage, stage-placed ones stay on the screen, unless
    // keep position says otherwise: the first frame's place is remembered.
    if (IsScreenPlaced(m_nPosMode) != (m_bKeepPosition != 0)) {
        // Reached by screen modes without keep position and by stage modes with it. A screen place
        // is stored in stage dots: 100 with the camera at 500 becomes about 600, and with the
        // camera at 520 it is drawn near 80.
        if (IsScreenPlaced(m_nPosMode)) {
            if (!m_bStored) {
                m_nStoredX = DoubleToInt(*a + CameraPosX() + 0.5);
                m_nStoredY = DoubleToInt(*b + CameraPosY() + 0.5);
                m_bStored = 1;
            }
            *a = m_nStoredX - CameraX();
            *b = m_nStoredY - CameraY();
        } else {
            // The first frame's screen place is repeated as it was, so later camera movement no
            // longer shifts the picture.
            if (!m_bStored) {
                m_nStoredX = *a;
                m_nStoredY = *b;
                m_bStored = 1;
            }
            *a = m_nStoredX;
            *b = m_nStoredY;
        }
    }
}

int cPictureInst::Update(DDSURFACEDATA* target, DDSURFACEDATA* picture, int pause) {
    int ended = 0;
    // A picture that stops the game counts down during a pause as well; if it did not, its time
    // would stand still for as long as the pause lasts. A time of 2 gives 1, 0 and -1, so it is
    // shown in three updates and the third reports the end.
    if (m_nDisplayMode == PICTURE_TIMED && (m_bStopsGame || !pause)) {
        --m_nDisplayTime;
        // The frame on which the time runs out is still shown.
        ended = m_nDisplayTime < 0;
    }
    int a, b;
    // Done before the surface check, so the anchor is taken on the first update even when there is
    // nothing to draw.
    ScreenPosition(&a, &b);
    if (!picture) return ended;
    if (!m_bTransformed) {
        DDBltFast(target, a, b, m_nWidth, m_nHeight, picture, 0, 0, DDBLT_FLAG_KEY);
        return ended;
    }
    // The whole surface is the source. Mirrored, one 64 wide is read from x 64 with a width of
    // -64.
    int sx = 0, sy = 0, sw = picture->nWidth, sh = picture->nHeight;
    // Only Direct3D mirrors: a negative source size read from the far edge.
    if (lpDTCon && m_bMirrorX) {
        sx = sw;
        sw = -sw;
    }
    if (lpDTCon && m_bMirrorY) {
        sy = sh;
        sh = -sh;
    }
    DDBlt(target, a, b, m_nDrawWidth, m_nDrawHeight, picture, sx, sy, sw, sh, DDBLT_FLAG_KEY);
    return ended;
}

int RestorePictureSurfaces() {
    for (DDSURFACEDATA& sd : g_lstPictureSurfaces) {
        if (!DDRestoreDescriptor(&sd)) return 0;
    }
    return 1;
}

void HeroCharaEffect(const cHero& hero, int& effect, int& paramA, int& paramB) {
    effect = hero.m_EffectInst.m_nNumber;
    paramA = hero.m_EffectInst.m_nMode;
    paramB = hero.m_EffectInst.m_bLoop;
}

// ---- the play's lists -------------------------------------------------------------------------

void cScenePlay::AddHitEffect(int effect, const cHitRect& a, const cHitRect& b, int scale) {
    m_lstEffects.push_back(cEffectInst::SpawnAtOverlap(effect, a, b, scale));
}

void cScenePlay::DrawEffects(DDSURFACEDATA* target, int front, int bFreeze) {
    // The blits of the loop fall between this and the flush at the end, so the loop must not be
    // left early.
    DDBeginSpriteBatch(0);
    // A frozen draw runs while the game thread may hold a list position: removal waits for the next
    // unfrozen draw.
    for (auto it = m_lstEffects.begin(); it != m_lstEffects.end();) {
        if (it->m_nLayer != front) {
            ++it;
            continue;
        }
        // An effect that ended in a frozen draw is not drawn again while it waits for removal;
        // another Draw call could advance an animation that is already over.
        if (!it->m_bEnded && it->Draw(target, bFreeze)) it->m_bEnded = 1;
        if (it->m_bEnded && !bFreeze) it = m_lstEffects.erase(it);
        else ++it;
    }
    DDFlushSpriteBatch();
}

void cScenePlay::DrawPictures(DDSURFACEDATA* target, int front, int bFreeze) {
    // The index counts pictures of both layers, since surfaces are found by position in the whole
    // list. Skipping a picture without counting it would pair later ones with the wrong surface.
    int index = 0;
    for (auto it = m_lstPictures.begin(); it != m_lstPictures.end();) {
        if (it->m_nLayer != front) {
            ++it;
            ++index;
            continue;
        }
        DDSURFACEDATA* surface =
            static_cast<size_t>(index) < g_lstPictureSurfaces.size() ? &*g_lstPictureSurfaces.NodeAt(index) : nullptr;
        // A frozen draw runs while a waiting picture command holds its index: removal waits for the next
        // unfrozen draw.
        if (!it->m_bEnded && it->Update(target, surface, bFreeze)) it->m_bEnded = 1;
        if (!it->m_bEnded || bFreeze) {
            ++it;
            ++index;
            continue;
        }
        RemovePictureAt(index);
        // The removal made the old iterator invalid, so it is fetched again. The index stays,
        // because the next picture has moved into that place.
        it = std::next(m_lstPictures.begin(), index);
    }
}

// Takes the picture out of all three lists so that the later ones still match. An index outside
// the picture list is ignored.
void cScenePlay::RemovePictureAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_lstPictures.size()) return;
    m_lstPictures.erase(std::next(m_lstPictures.begin(), index));
    if (static_cast<size_t>(index) < g_lstPictureSurfaces.size()) {
        auto node = g_lstPictureSurfaces.NodeAt(index);
        // The surface is released before its node goes, since the node holds the descriptor needed
        // for it.
        DDReleaseSurface(&*node);
        g_lstPictureSurfaces.erase(node);
    }
    g_lstPictureNames.EraseAt(index);
}

int cScenePlay::FindPictureById(int id) {
    int index = 0;
    for (const cPictureInst& p : m_lstPictures) {
        // Ids count only for pictures shown with one; the first match wins, and its index is valid
        // until a picture before it is removed.
        if (p.m_bUseId && p.m_nId == id) return index;
        ++index;
    }
    return -1;
}

int cScenePlay::ShowPicture(cPictureInst picture) {
    const int found = picture.m_bUseId ? FindPictureById(picture.m_nId) : -1;
    // An id already on show replaces that picture in place and keeps its loaded surface, so the
    // index does not change. The new instance brings its own time and takes its anchor afresh.
    if (found >= 0 && static_cast<size_t>(found) < g_lstPictureSurfaces.size()) {
        const DDSURFACEDATA& sd = *g_lstPictureSurfaces.NodeAt(found);
        picture.SetSize(sd.nWidth, sd.nHeight);
        *std::next(m_lstPictures.begin(), found) = picture;
        return found;
    }
    const cDbPicture& entry = g_Database.m_vPicture[picture.m_nNumber];
    int total = 0, free = 0;
    GetVideoMemoryMB(&total, &free);
    // Under DirectDraw with the video stretch setting, system memory is chosen for a stretched
    // picture or when less than a fifth of video memory is free: with 256 in all, 40 free gives
    // 200 and takes it, 60 gives 300 and does not.
    const bool system = lpDDCon && g_SystemIni.m_nDDVideoStretch && (picture.m_nStretch != 100 || free * 5 < total);
    // The surface is created inside its list node. The name and the picture are added only once
    // loading has worked, so a failure has just this node to take back.
    g_lstPictureSurfaces.push_back(DDSURFACEDATA{});
    DDSURFACEDATA& sd = g_lstPictureSurfaces.back();
    InitSurfaceData(&sd);
    const int result = DDCreateSurfaceFromFile(&sd, entry.m_strFile.c_str(), 1, g_nDDBpp,
                                               system ? DDMEMORY_SYSTEM : DDMEMORY_VIDEO, 0, 0, 0, 0, 0, 0);
    if (!DDSurfaceErrorName(result)) {
        DDReleaseSurface(&sd);
        g_lstPictureSurfaces.pop_back();
        ErrorBox("%s 読み込み失敗！", entry.m_strFile.c_str());
        DebugLog("%s 読み込み失敗！", entry.m_strFile.c_str());
        RequestClose();
        return -1;
    }
    g_lstPictureNames.push_back(entry.m_strFile);
    picture.SetSize(sd.nWidth, sd.nHeight);
    m_lstPictures.push_back(picture);
    return static_cast<int>(m_lstPictures.size()) - 1;
}

void cScenePlay::ClearPictures() {
    // Releases the surfaces while the list still holds their descriptors; clearing comes after.
    DDReleaseSurfaceList(g_lstPictureSurfaces);
    g_lstPictureSurfaces.clear();
    g_lstPictureNames.clear();
    m_lstPictures.clear();
}

void cScenePlay::ClearEffects() { m_lstEffects.clear(); }
