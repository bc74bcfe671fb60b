// Executors of the item-get, graphic, anime-set, anime, background, sound, music, code, arrange and
// loop commands. Each acts on every call (they are normally given time 0 and act once); the item
// commands run the same bodies with the command record alone.
#include "actors/CmdExec25.h"

#include <climits>
#include <memory>
#include <vector>

#include "actors/Chara.h"
#include "actors/CmdRun.h"
#include "actors/Expr.h"
#include "actors/Hero.h"
#include "actors/ItemCmds.h"
#include "actors/PlacedObject.h"
#include "base/Helpers.h"
#include "base/Timing.h"
#include "gfx/Display.h"
#include "records/BlockData.h"
#include "records/Database.h"
#include "records/Palette.h"
#include "records/RuntimeTables.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sound/Bgm.h"
#include "sysdata/SaveData.h"

namespace {

constexpr int ITEM_SOURCE_COMMON = 0;
constexpr int ITEM_SOURCE_STAGE = 1;
constexpr int BG_SHOW = 0, BG_HIDE = 1, BG_TOGGLE = 2;
constexpr int ARRANGE_PARAMS = 5;

// Half is added away from zero before the conversion, so the negative side mirrors the positive
// one: 2.5 goes to DoubleToInt as 3.0 and -2.5 as -3.0.
int RoundHalfAway(double v) { return DoubleToInt(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace

int DoGetItem(cChara*, const cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    const int source = cmd.m_vParam[0];
    // Only the two palettes name items; any other source gives nothing.
    if (!play || (source != ITEM_SOURCE_COMMON && source != ITEM_SOURCE_STAGE)) return 0;
    // The source test above has to come first: here whatever is not the common source is taken as
    // the stage's. p1 then indexes the item list of the chosen palette.
    const cPalette& palette = source == ITEM_SOURCE_COMMON ? CommonPaletteInUse() : StagePaletteInUse();
    const cItemData& def = palette.m_vItem[cmd.m_vParam[1]];
    cHero* hero = play->Hero();
    if (!hero) return 0;
    // A temporary object: its item commands and their pair of flow variables live as long as the
    // command runs.
    auto item = std::make_unique<cPlacedObject>();
    item->InitFromPalette(0, def, 0);
    item->m_bPresent = 1;
    // The pointer is only lent. The object is destroyed when this function returns, so nothing the
    // item commands start may keep it.
    const int result = RunItemCommands(hero, item.get());
    // A result of 0 is stored as well, while the early returns above leave the request as it was.
    play->m_nStageEndRequest = result;
    return result;
}

// Position modes of the effect and picture commands.
enum {
    POS_SCREEN_CENTRE = 0,
    POS_OWNER = 1,
    POS_HERO = 2,
    // The two TOP_LEFT modes put the corner of the box on the point p2, p3; the two AT modes put
    // its middle there.
    POS_SCREEN_TOP_LEFT = 3,
    POS_SCREEN_AT = 4,
    POS_STAGE_TOP_LEFT = 5,
    POS_STAGE_AT = 6,
};

namespace {

// The centre of a character's picture box in stage dots (the map's border included).
void CharaCentre(const cChara& c, int* x, int* y) {
    *x = static_cast<int>(c.m_dX - c.m_nBoxX) + (c.m_nBoxW >> 1);
    *y = static_cast<int>(c.m_dY - c.m_nBoxY) + (c.m_nBoxH >> 1);
}

}  // namespace

void EffectPosition(cChara* owner, const cCmdRecord& cmd, int w, int h, double* x, double* y) {
    *x = 0;
    *y = 0;
    cScenePlay* play = g_pScenePlay;
    if (!play) return;
    const int mode = cmd.m_vParam[1];
    const int px = cmd.m_vParam[2], py = cmd.m_vParam[3];
    const int offX = cmd.m_vParam[4], offY = cmd.m_vParam[5];
    // With p9 at 1 the point p2, p3 is in dots, otherwise in blocks. The offsets p4 and p5 are in
    // dots either way.
    const bool dots = cmd.m_vParam[9] == 1;
    // The screen modes add the scroll position, which turns a place on the screen into stage dots
    // at the moment of the call.
    const double cx = play->m_ScrollX.m_dPos, cy = play->m_ScrollY.m_dPos;
    // The border is counted in blocks. The stage modes add it so that p2, p3 count from inside the
    // border, while the results include it.
    const int ox = play->m_ScrollX.m_nBorder, oy = play->m_ScrollY.m_nBorder;
    switch (mode) {
    case POS_SCREEN_CENTRE:
        *x = cx + SCREEN_CENTRE_X - w / 2 + offX;
        *y = cy + SCREEN_CENTRE_Y - h / 2 + offY;
        break;
    case POS_OWNER:
    case POS_HERO: {
        const cChara* c = mode == POS_OWNER ? owner : play->Hero();
        // Without the character the box stays at (0, 0), and the offsets are not applied either.
        if (!c) break;
        int mx = 0, my = 0;
        CharaCentre(*c, &mx, &my);
        *x = mx - w / 2 + offX;
        *y = my - h / 2 + offY;
        break;
    }
    case POS_SCREEN_TOP_LEFT:
        *x = cx + (dots ? px : BLOCK_DOTS * px) + offX;
        *y = cy + (dots ? py : BLOCK_DOTS * py) + offY;
        break;
    case POS_SCREEN_AT:
        *x = cx + (dots ? px : BLOCK_DOTS * px + HALF_BLOCK_DOTS) - w / 2 + offX;
        *y = cy + (dots ? py : BLOCK_DOTS * py + HALF_BLOCK_DOTS) - h / 2 + offY;
        break;
    case POS_STAGE_TOP_LEFT:
    case POS_STAGE_AT: {
        // In blocks, p2 = 3 with a border of 2 gives 5 * BLOCK_DOTS; in dots it gives 3 + 2 *
        // BLOCK_DOTS. Only the border is scaled in the second case.
        int sx = dots ? px + BLOCK_DOTS * ox + offX : BLOCK_DOTS * (px + ox) + offX;
        int sy = dots ? py + BLOCK_DOTS * oy + offY : BLOCK_DOTS * (py + oy) + offY;
        if (mode == POS_STAGE_AT) {
            sx -= w / 2;
            sy -= h / 2;
            // A block position names a whole cell, so the box is centred on the cell's middle. A
            // dot position is already the exact point.
            if (!dots) {
                sx += HALF_BLOCK_DOTS;
                sy += HALF_BLOCK_DOTS;
            }
        }
        *x = sx;
        *y = sy;
        break;
    }
    default:
        // A damaged mode: the box stays at the origin rather than at an unset place.
        break;
    }
}

void EffectSize(const cCmdRecord& cmd, int* w, int* h) {
    const cDbEffect& e = g_Database.m_vEffect[cmd.m_vParam[0]];
    const int scale = cmd.m_vParam[7];
    *w = RoundHalfAway(static_cast<double>(scale) * e.m_nCellWidth * 0.01);
    *h = PercentOf(e.m_nCellHeight, scale, 1);
}

// The times are summed in 64 bits and limited to 0..INT32_MAX only at the end, so many long frames
// cannot wrap round. Frames of 3 and 5 tenths wait 8 * FRAMES_PER_TENTH; an effect without frames
// waits 0.
int EffectWaitFrames(const cCmdRecord& cmd) {
    int64_t tenths = 0;
    for (const cIntPairRecord& f : g_Database.m_vEffect[cmd.m_vParam[0]].m_vFrame) tenths += f.m_nSecond;
    const int64_t frames = tenths * FRAMES_PER_TENTH;
    return frames > INT32_MAX ? INT32_MAX : frames < 0 ? 0 : static_cast<int>(frames);
}

int PictureDisplayTime(const cCmdRecord& cmd) {
    if (cmd.m_vParam[18]) return 1;
    const int64_t frames = static_cast<int64_t>(cmd.m_vParam[13]) * FRAMES_PER_TENTH;
    // A negative p13 stays negative here, unlike the effect's wait, which stops at 0.
    return frames > INT32_MAX ? INT32_MAX : frames < INT32_MIN ? INT32_MIN : static_cast<int>(frames);
}

// Null stands both for a mode that refers to no character and for a hero that is not there;
// PictureArgs treats the two alike.
cChara* PictureRefChara(cChara* owner, const cCmdRecord& cmd) {
    const int mode = cmd.m_vParam[1];
    if (mode == POS_OWNER) return owner;
    if (mode == POS_HERO) return g_pScenePlay ? g_pScenePlay->Hero() : nullptr;
    return nullptr;
}

cPictureArgs PictureArgs(cChara* owner, const cCmdRecord& cmd, int width, int height) {
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const cChara* ref = PictureRefChara(owner, cmd);
    cPictureArgs a;
    // The constructor's order is not the record's: p19 comes third and p15 follows the size. p13
    // and p18 enter only through PictureDisplayTime, and a reference ID of -1 means no character.
    a.m_Picture = cPictureInst(p[0], p[1], p[19], p[2], p[3], p[4], p[5], width, height, p[15], p[6], p[7], p[8], p[9],
                               p[10], p[11], p[12], PictureDisplayTime(cmd), p[14], ref ? ref->m_nId : -1, p[16], p[17]);
    if (ref) {
        a.m_bHasRef = 1;
        // This has to follow the construction above, because it overwrites the centre that the
        // instance was given there.
        CharaCentre(*ref, &a.m_Picture.m_nCentreX, &a.m_Picture.m_nCentreY);
    }
    return a;
}

int DoChangeGraphic(cChara* owner, const cCmdRecord& cmd) {
    cCharaTemplate& d = owner->m_Def;
    d.m_cGraphicKind = static_cast<int8_t>(cmd.m_vParam[0]);
    d.m_sGraphic = static_cast<int16_t>(cmd.m_vParam[1]);
    // Taken from the narrowed 16-bit field rather than from p1, so the two graphic numbers always
    // agree after the command.
    owner->m_nGraphic = d.m_sGraphic;
    d.m_sGraphicColumn = static_cast<int16_t>(cmd.m_vParam[2]);
    return 0;
}

int DoRunAnime(cChara* owner, const cCmdRecord& cmd) {
    const int anime = cmd.m_vParam[0];
    // A non-zero p1 stops the anime. Starting does not look for an entry already listed, so one
    // number can be there several times, and stopping removes them all.
    if (cmd.m_vParam[1]) {
        owner->m_lstAnimes.remove_if([anime](const cAnimeEntry& e) { return e.m_nAnime == anime; });
        return 0;
    }
    const cScenePlay* play = g_pScenePlay;
    // -1 marks an anime started while no flow is running.
    const int runId = play && play->m_pCurFlow ? play->m_pCurFlow->m_nRunId : -1;
    cAnimeEntry e = MakeAnimeEntry(anime, runId, 0, 0, 0, 0);
    std::vector<int> triples;
    for (const AnimFrame& fr : AnimeTable[anime]) triples.insert(triples.end(), {fr.nValue, fr.nDuration, fr.bHold});
    // Build takes a null-ended list of tables, here a single one. It points into triples, which
    // must not grow between this line and the call.
    const int* tables[] = {triples.data(), nullptr};
    // An anime without frames is still listed, so that it can be stopped, but its animation is
    // left unbuilt.
    if (!triples.empty()) {
        e.m_Anim.Build(tables);
        e.m_Anim.SetPattern(0, 1);
    }
    owner->m_lstAnimes.push_front(e);
    return 0;
}

int DoBackground(cChara*, const cCmdRecord& cmd) {
    const int n = cmd.m_vParam[0];
    CheckedVector<cStageBg>& bgs = g_StageData.m_vBg;
    // Backgrounds are numbered from 1, so 0 and numbers past the last one change nothing.
    if (n < 1 || n > static_cast<int>(bgs.size())) return 0;
    int32_t& shown = bgs[n - 1].m_bShown;
    switch (cmd.m_vParam[1]) {
    case BG_SHOW: shown = 1; break;
    case BG_HIDE: shown = 0; break;
    case BG_TOGGLE: shown = shown ? 0 : 1; break;
    default: break;
    }
    return 0;
}

int DoPlaySe(cChara* owner, const cCmdRecord& cmd) {
    // The on-screen condition never silences the hero, nor a call without an owner.
    if (cmd.m_bSeOnScreenOnly && owner && owner->m_nKind != KIND_HERO && !owner->m_bInView) return 0;
    PlayDbSe(cmd.m_vParam[0]);
    return 0;
}

int DoPlayBgm(cChara*, const cCmdRecord& cmd) {
    const int number = cmd.m_vParam[0];
    const int loop = cmd.m_vParam[1];
    g_SaveData.m_nBgm = number;
    g_SaveData.m_nBgmOption = loop;
    RequestStageBgm(number, loop);
    return 0;
}

int DoArrange(ArrangeList& list, const cCmdRecord& cmd) {
    ArrangeParams record(ARRANGE_PARAMS, 0);
    // The copy has exactly five entries, however many parameters the command record holds.
    for (int i = 0; i < ARRANGE_PARAMS; ++i) record[i] = cmd.m_vParam[i];
    list.push_back(record);
    return 0;
}

int ExecGetItem(cChara* owner, cCmdRun* run) { return DoGetItem(owner, Cmd(run)); }
int ExecChangeGraphic(cChara* owner, cCmdRun* run) { return DoChangeGraphic(owner, Cmd(run)); }
int ExecChangeAnimeSet(cChara* owner, cCmdRun* run) {
    owner->SetAnimeSet(Cmd(run).m_vParam[0], 0);
    return 0;
}
int ExecRunAnime(cChara* owner, cCmdRun* run) { return DoRunAnime(owner, Cmd(run)); }
int ExecCharaEffect(cChara* owner, cCmdRun* run) {
    const cCmdRecord& cmd = Cmd(run);
    // p1 is narrowed to a signed byte and p2 to an unsigned one: 200 becomes -56 in the first but
    // stays 200 in the second.
    owner->m_EffectInst.Start(cmd.m_vParam[0], static_cast<int8_t>(cmd.m_vParam[1]),
                              static_cast<uint8_t>(cmd.m_vParam[2]));
    return 0;
}
int ExecBackground(cChara* owner, cCmdRun* run) { return DoBackground(owner, Cmd(run)); }
int ExecPlaySe(cChara* owner, cCmdRun* run) { return DoPlaySe(owner, Cmd(run)); }
int ExecPlayBgm(cChara* owner, cCmdRun* run) { return DoPlayBgm(owner, Cmd(run)); }
int ExecCode(cChara* owner, cCmdRun* run) {
    RunCode(Cmd(run).m_strText, owner);
    return 0;
}
int ExecArrange(cChara*, cCmdRun* run) {
    // The arrange waits in the running flow's list, where commands started later find it. Outside
    // a flow there is no list, and the command does nothing.
    cFlowRun* flow = g_pScenePlay ? g_pScenePlay->m_pCurFlow : nullptr;
    if (flow) DoArrange(flow->m_lstArranges, Cmd(run));
    return 0;
}
// Loops were expanded when the flows were built; one left in a list does nothing.
int ExecLoop(cChara*, cCmdRun*) { return 0; }
