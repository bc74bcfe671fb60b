// Effect and picture instances: the hit effect's place and its two random draws, the animation's
// frames, the picture's transform, time and places, and the picture list by ID.
#include "scenes/EffectInst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/Hero.h"
#include "base/Log.h"
#include "base/Random.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "platform/MessageBox.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "scenes/ScenePlay.h"
#include "scenes/StageImages.h"
#include "support/GfxFixtures.h"
#include "support/GoldenImage.h"
#include "sysdata/SystemData.h"

namespace testsupport::modes {

namespace {

// Each frame pair is a cell and its time in tenths of a second. The list is cleared first, so that
// an empty argument really gives an effect without frames.
cDbEffect EffectRecord(int width, int height, int scalable, std::vector<std::pair<int, int>> frames) {
    cDbEffect e;
    e.m_nCellWidth = width;
    e.m_nCellHeight = height;
    e.m_nScaleWithOwner = scalable;
    e.m_vFrame.clear();
    for (auto [cell, time] : frames) e.m_vFrame.push_back(cIntPairRecord(cell, time));
    return e;
}

class EffectInstTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Database.SetDefaults();
        // The tests pick effects by index: 0 has one frame, 1 has two frames of a tenth each, 2 is
        // 16 by 8 and grows with its owner, and 3 has no frames.
        g_Database.m_vEffect = {EffectRecord(32, 32, 0, {{0, 1}}), EffectRecord(32, 32, 0, {{3, 1}, {4, 1}}),
                                EffectRecord(16, 8, 1, {{0, 1}}), EffectRecord(32, 32, 0, {})};
        BuildEffectTable(EffectTable);
        // Two surfaces for each effect record, initialised but without images, because these tests
        // open no display.
        g_vEffectSurfaces.assign(2 * g_Database.m_vEffect.size(), DDSURFACEDATA{});
        for (DDSURFACEDATA& sd : g_vEffectSurfaces) InitSurfaceData(&sd);
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
    }
    void TearDown() override {
        // The global pointer is cleared before the play it points to is destroyed.
        g_pScenePlay = nullptr;
        play.reset();
        g_vEffectSurfaces.clear();
        g_Database.SetDefaults();
        g_SystemData.m_bPictureNoFit = 0;
        // An error report raises this flag, as the bad effect number does on purpose. Left set, it
        // would fail the checks for 0 in later tests.
        g_bClosing = 0;
    }
    std::unique_ptr<cScenePlay> play;
};

// Edges are inclusive: 0 to 31 is 32 dots wide.
cHitRect Box(double l, double t, double r, double b) { return cHitRect{l, t, r, b}; }

TEST_F(EffectInstTest, HitEffectSitsOnTheOverlapWithItsJitterDrawnXThenY) {
    struct Case {
        const char* name;
        int number, scale;
        cHitRect a, b;
        int x, y, w, h, jitter;
    };
    // The effect is centred on the overlap. In "overlap" the boxes share x 30..50, 21 dots, and y
    // 20..30, 11 dots, so the corner is 30 + 10 - 16 = 24 and 20 + 5 - 16 = 9 before the jitter.
    // Effect 1 is not scalable, so its scale of 3 changes neither size nor jitter. Effect 2 at
    // scale 3 becomes 48 by 24 and jitters by up to 12 dots.
    const Case kCases[] = {
        // Corner to corner: an overlap of one dot at (31, 31).
        {"corner", 1, 1, Box(0, 0, 31, 31), Box(31, 31, 60, 60), 31 - 16, 31 - 16, 32, 32, 4},
        // Apart: the all-zero overlap, so the effect lands at the stage's origin.
        {"apart", 1, 1, Box(0, 0, 10, 10), Box(100, 100, 120, 120), -16, -16, 32, 32, 4},
        {"overlap", 1, 3, Box(10, 20, 50, 40), Box(30, 0, 90, 30), 30 + 21 / 2 - 16, 20 + 11 / 2 - 16, 32, 32, 4},
        // A scalable effect grows with the attacker and jitters by four dots times the scale.
        {"scaled", 2, 3, Box(0, 0, 31, 31), Box(0, 0, 31, 31), 16 - 24, 16 - 12, 48, 24, 12},
        {"scale one", 2, 1, Box(0, 0, 31, 31), Box(0, 0, 31, 31), 16 - 8, 16 - 4, 16, 8, 4},
    };
    for (const Case& c : kCases) {
        // The expected jitter is drawn here from the same seed, x first and then y. The seed is
        // then set again, so AddHitEffect must draw the same two numbers in the same order.
        Srand(77);
        const int dx = RandRange(-c.jitter, c.jitter);
        const int dy = RandRange(-c.jitter, c.jitter);
        const unsigned after = RandState();
        Srand(77);
        play->AddHitEffect(c.number, c.a, c.b, c.scale);
        const cEffectInst& e = play->m_lstEffects.back();
        EXPECT_EQ(e.m_dX, c.x + dx) << c.name;
        EXPECT_EQ(e.m_dY, c.y + dy) << c.name;
        EXPECT_EQ(e.m_nWidth, c.w) << c.name;
        EXPECT_EQ(e.m_nHeight, c.h) << c.name;
        // Scalable effect 2 at scale 1 keeps its 16 dots and so does not count as stretched.
        EXPECT_EQ(e.m_bStretched, c.w != g_Database.m_vEffect[c.number].m_nCellWidth) << c.name;
        EXPECT_EQ(e.m_nLayer, 1) << c.name;
        // An equal state shows that no further random number was drawn; an extra draw would shift
        // everything random that follows in the play.
        EXPECT_EQ(RandState(), after) << c.name;
    }
    EXPECT_EQ(g_bClosing.load(), 0);
}

TEST_F(EffectInstTest, AnEffectShowsItsFramesThenEnds) {
    // Two frames of one tenth: 12 ticks, the last of which yields the end.
    play->m_lstEffects.emplace_back(1, 0, 0, 32, 32, 0, 0);
    int frames = 0;
    // The limit of 100 keeps a never-ending effect from hanging the test.
    while (!play->m_lstEffects.empty() && frames < 100) {
        play->DrawEffects(&BackBuffer, 0, 0);
        ++frames;
    }
    // A tenth of a second is 6 ticks at 60 a second, so two frames take 12.
    EXPECT_EQ(frames, 12);
    // Paused, an effect holds its frame unless it keeps running.
    play->m_lstEffects.emplace_back(1, 0, 0, 32, 32, 1, 0);
    play->m_lstEffects.emplace_back(1, 0, 0, 32, 32, 1, 1);
    // Twenty paused draws outlast the 12 ticks of the effect, so the one that keeps running ends
    // during the pause.
    for (int k = 0; k < 20; ++k) play->DrawEffects(&BackBuffer, 1, 1);
    // The one that ran on ended while paused: it stays listed until the next unpaused draw.
    ASSERT_EQ(play->m_lstEffects.size(), 2u);
    EXPECT_EQ(play->m_lstEffects.back().m_bEnded, 1);
    play->DrawEffects(&BackBuffer, 1, 0);
    ASSERT_EQ(play->m_lstEffects.size(), 1u);
    EXPECT_EQ(play->m_lstEffects.front().m_bKeepRunning, 0);
    // Draws are counted even while the frame is held: 20 paused and 1 unpaused.
    EXPECT_EQ(play->m_lstEffects.front().m_nDraws, 21);
    // The other layer is not touched; an effect without frames ends at once.
    play->DrawEffects(&BackBuffer, 0, 0);
    EXPECT_EQ(play->m_lstEffects.front().m_nDraws, 21);
    play->m_lstEffects.emplace_back(3, 0, 0, 32, 32, 0, 0);
    play->DrawEffects(&BackBuffer, 0, 0);
    // The one left is the effect on layer 1; the frameless effect on layer 0 went in its first
    // draw.
    EXPECT_EQ(play->m_lstEffects.size(), 1u);
    EXPECT_EQ(g_bClosing.load(), 0);
}

TEST_F(EffectInstTest, ABadEffectNumberIsReportedAndPlaysEffectZero) {
    // Only numbers 0 to 3 exist, so 9 is out of range. The constructor falls back to effect 0 and
    // raises the closing flag.
    cEffectInst e(9, 0, 0, 32, 32, 0, 0);
    EXPECT_EQ(e.m_nNumber, 0);
    EXPECT_EQ(g_bClosing.load(), 1);
}

// A picture of 64 by 32 tied to character ID 7, the ID the placement test gives its hero. It has
// no display time and no picture ID.
cPictureInst PictureInst(int mode, int unit, int x, int y, int ox, int oy, int keep, int stretch = 100, int mirrorX = 0) {
    return cPictureInst(1, mode, unit, x, y, ox, oy, 64, 32, keep, 0, stretch, 0, 100, mirrorX, 0, 0, 0, 0, 7, 0, 0);
}

TEST_F(EffectInstTest, PicturePlacesByModeAndAnchoring) {
    // The border shifts stage places by 10 cells of 32 dots, 320 on each axis.
    play->m_ScrollX.m_nBorder = 10;
    play->m_ScrollY.m_nBorder = 10;
    cHero hero;
    hero.m_nId = 7;
    hero.m_dX = 500;
    hero.m_dY = 400;
    hero.m_nBoxW = 32;
    hero.m_nBoxH = 32;
    play->m_Heroes.assign(1, hero);
    struct Case {
        const char* name;
        cPictureInst pic;
        int noFit;
        int a, b;    // camera at (100, 50)
        int a2, b2;  // after the camera moved to (110, 40)
    };
    // Worked places: "centre" is 320 - 32 + 5 = 293 and 240 - 16 + 6 = 230 on the 640 by 480
    // screen. "screen blocks" is 2 * 32 + 1 = 65, and the centred form moves it to 65 + 16 - 32 =
    // 49. "stage dots" is 10 + 320 + 1 - 100 = 231. Moving the camera by (10, -10) shifts a
    // picture that is not kept by (-10, 10), while a kept one stays.
    const Case kCases[] = {
        {"centre", PictureInst(0, 0, 0, 0, 5, 6, 0), 0, 293, 230, 283, 240},
        {"centre kept", PictureInst(0, 0, 0, 0, 5, 6, 1), 0, 293, 230, 293, 230},
        {"screen blocks", PictureInst(3, 0, 2, 3, 1, 2, 1), 0, 65, 98, 65, 98},
        {"screen centre blocks", PictureInst(4, 0, 2, 3, 1, 2, 1), 0, 49, 98, 49, 98},
        {"screen dots scrolls", PictureInst(3, 1, 2, 3, 1, 2, 0), 0, 3, 5, -7, 15},
        {"stage dots", PictureInst(5, 1, 10, 20, 1, 2, 0), 0, 231, 292, 221, 302},
        {"stage centre blocks", PictureInst(6, 0, 1, 1, 0, 0, 0), 0, 236, 302, 226, 312},
        {"stage kept", PictureInst(5, 1, 10, 20, 1, 2, 1), 0, 231, 292, 231, 292},
        // Without following, X and Y hold the stage place the command filled in.
        {"on chara once", PictureInst(1, 0, 490, 395, 0, 0, 0), 0, 390, 345, 380, 355},
        {"on chara", PictureInst(1, 0, 0, 0, 3, 0, 0), 1, 500 + 16 - 32 + 3 - 100, 400 + 16 - 16 - 50, 377, 360},
    };
    for (const Case& c : kCases) {
        g_SystemData.m_bPictureNoFit = c.noFit;
        // A fresh copy for each case, because a kept picture holds on to the place it had at its
        // first ScreenPosition call. The camera therefore has to be set before that call.
        cPictureInst p = c.pic;
        play->m_ScrollX.m_dPos = 100;
        play->m_ScrollY.m_dPos = 50;
        int a, b;
        p.ScreenPosition(&a, &b);
        EXPECT_EQ(a, c.a) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
        play->m_ScrollX.m_dPos = 110;
        play->m_ScrollY.m_dPos = 40;
        p.ScreenPosition(&a, &b);
        EXPECT_EQ(a, c.a2) << c.name;
        EXPECT_EQ(b, c.b2) << c.name;
    }
    // A followed character that is gone leaves the picture at its last centre.
    g_SystemData.m_bPictureNoFit = 1;
    cPictureInst p = PictureInst(2, 0, 0, 0, 0, 0, 0);
    int a, b;
    p.ScreenPosition(&a, &b);
    // Nobody with ID 7 is left to follow. The camera has not moved either, so the remembered
    // centre must give the same screen place.
    play->m_Heroes.clear();
    int a2, b2;
    p.ScreenPosition(&a2, &b2);
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
}

TEST_F(EffectInstTest, PictureTransformAndTime) {
    EXPECT_EQ(PictureInst(0, 0, 0, 0, 0, 0, 0).m_bTransformed, 0);
    const cPictureInst mirrored = PictureInst(0, 0, 0, 0, 0, 0, 0, 100, 1);
    // Mirroring alone marks the picture as transformed, although its size is unchanged.
    EXPECT_EQ(mirrored.m_bTransformed, 1);
    EXPECT_EQ(mirrored.m_nDrawWidth, 64);
    const cPictureInst half = PictureInst(0, 0, 0, 0, 0, 0, 0, 51);
    EXPECT_EQ(half.m_nDrawWidth, 33);  // 32.64 rounds up
    // 51 % of 32 is 16.32, which rounds down.
    EXPECT_EQ(half.m_nDrawHeight, 16);
    // With the separate height setting on, the height takes its own 150 %: 32 * 1.5 = 48, while
    // the width stays at 100 %.
    const cPictureInst separate(1, 0, 0, 0, 0, 0, 0, 64, 32, 0, 0, 100, 1, 150, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(separate.m_nDrawHeight, 48);
    EXPECT_EQ(separate.m_bTransformed, 1);
    // A timed picture counts down only while it may: its own wait, or an unpaused game.
    struct Case {
        int time, stops, pause, framesShown;
    };
    // A time of 3 needs four updates: three count down and the fourth reports the end. A time of 0
    // ends at the first. The third case counts on during the pause because of its own wait, and
    // the last one never ends and runs into the limit of 100.
    for (const Case& c : {Case{0, 0, 0, 1}, Case{3, 0, 0, 4}, Case{3, 1, 1, 4}, Case{3, 0, 1, 100}}) {
        cPictureInst p(1, 0, 0, 0, 0, 0, 0, 64, 32, 0, 0, 100, 0, 100, 0, 0, 2, c.time, c.stops, 0, 0, 0);
        int frames = 0;
        while (frames < 100) {
            ++frames;
            // A nonzero result from Update means the picture's time is over.
            if (p.Update(&BackBuffer, nullptr, c.pause)) break;
        }
        EXPECT_EQ(frames, c.framesShown) << c.time << " " << c.stops << " " << c.pause;
    }
}

// Each step changes what the play-state hash takes in, so each gives a hash not seen before.
TEST_F(EffectInstTest, PlayHashTakesInEffectsPicturesScreenEffectWindowsAndCharaEffects) {
    // The hero and the character are added before the first hash, so that later steps change only
    // what they name.
    play->m_Heroes.assign(1, cHero());
    play->m_Charas.push_back(std::make_unique<cStageChara>());
    std::vector<uint64_t> seen{play->StateHash()};
    // Compares with every earlier hash, not just the last one. The steps build on each other, so a
    // part left out of the hash would repeat the value before it.
    auto changed = [&](const char* what) {
        const uint64_t h = play->StateHash();
        EXPECT_EQ(std::find(seen.begin(), seen.end(), h), seen.end()) << what;
        seen.push_back(h);
    };
    play->m_lstEffects.emplace_back(1, 10, 20, 32, 32, 0, 0);
    changed("effect added");
    // Moves only the animation on; the place and number of the effect stay as they were.
    play->m_lstEffects.back().m_Anim.Advance();
    changed("effect's sequencer");
    play->m_lstEffects.back().m_dY = 21;
    changed("effect's place");
    play->m_lstPictures.push_back(PictureInst(0, 0, 0, 0, 0, 0, 0));
    changed("picture added");
    play->m_lstPictures.back().m_nDisplayTime = 5;
    changed("picture's time");
    play->m_ScrEffect.m_nNumber = 1;
    changed("screen effect");
    play->m_ScrEffect.m_dValue2 = 0.5;
    changed("screen effect's shake");
    cMessageArgs notice;
    notice.m_nKind = 2;
    play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(notice));
    changed("window added");
    play->m_MessageWindows.back()->m_nScreenX = 3;
    changed("window's place");
    play->m_MessageWindows.back()->m_strShown = "a";
    changed("window's text");
    play->m_Heroes.front().m_EffectInst.m_dValue = 2;
    changed("hero's character effect");
    play->m_Charas.front()->m_EffectInst.m_nNumber = 4;
    changed("character's character effect");
}

// With a display: the picture list by ID, and mirroring on each back-end.
class PictureListTest : public ::testing::TestWithParam<testsupport::EffectMode> {
protected:
    void SetUp() override {
        display = std::make_unique<DisplayRun>(GetParam());
        ASSERT_TRUE(display->Started());
        // The left half is one colour and the right half another, so a mirrored drawing can be
        // told from a plain one.
        res::BmpImage image = testsupport::SolidBmp(8, 4, 24, 0x102030);
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x) image.At(x, y) = 0x405060;
        folder.WriteBmp("bmp/picture.bmp", image);
        g_Database.SetDefaults();
        // Two records, because the pictures shown here use number 1.
        g_Database.m_vPicture.resize(2);
        g_Database.m_vPicture[1].m_strFile = "bmp\\picture.bmp";
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
    }
    void TearDown() override {
        g_pScenePlay = nullptr;
        // The play goes before the display: destroying it must empty the global list of picture
        // surfaces, and those belong to a display that is still open.
        play.reset();
        EXPECT_TRUE(g_lstPictureSurfaces.empty());
        display.reset();
        g_Database.SetDefaults();
        g_bClosing = 0;
    }
    // Places a kept picture at x in screen dots, on the top edge. Width and height are 0, so
    // ShowPicture takes them from the image, 8 by 4 here.
    static cPictureInst At(int x, int id, int useId, int mirror) {
        return cPictureInst(1, 3, 1, x, 0, 0, 0, 0, 0, 1, 0, 100, 0, 100, mirror, 0, 0, 0, 0, 0, useId, id);
    }
    GfxFolder folder;
    std::unique_ptr<DisplayRun> display;
    std::unique_ptr<cScenePlay> play;
};

TEST_P(PictureListTest, ReplacedByIdReusingItsSurfaceAndErased) {
    // ShowPicture returns the index in the list: the first picture gets 0, the next one 1.
    ASSERT_EQ(play->ShowPicture(At(0, 5, 1, 0)), 0);
    ASSERT_EQ(play->ShowPicture(At(10, 0, 0, 0)), 1);
    // The address is remembered to prove below that the replacement reuses this very surface, not
    // a new one in the same position.
    const DDSURFACEDATA* first = &g_lstPictureSurfaces.front();
    EXPECT_EQ(play->m_lstPictures.front().m_nWidth, 8);
    EXPECT_EQ(play->m_lstPictures.front().m_nHeight, 4);
    // The same ID takes the place and the surface of the picture shown before.
    ASSERT_EQ(play->ShowPicture(At(20, 5, 1, 0)), 0);
    EXPECT_EQ(play->m_lstPictures.size(), 2u);
    EXPECT_EQ(g_lstPictureSurfaces.size(), 2u);
    EXPECT_EQ(&g_lstPictureSurfaces.front(), first);
    EXPECT_EQ(play->m_lstPictures.front().m_nX, 20);
    // Erasing by ID takes the picture, its surface and its name.
    play->RemovePictureAt(play->FindPictureById(5));
    // Pictures, surfaces and names are parallel lists, so an index taken from one must fit the
    // others. Each has to lose its entry together.
    EXPECT_EQ(play->m_lstPictures.size(), 1u);
    EXPECT_EQ(g_lstPictureSurfaces.size(), 1u);
    EXPECT_EQ(g_lstPictureNames.size(), 1u);
    // -1 means that no picture has the ID.
    EXPECT_EQ(play->FindPictureById(5), -1);
    play->ClearPictures();
    EXPECT_TRUE(play->m_lstPictures.empty());
    EXPECT_TRUE(g_lstPictureNames.empty());
}

TEST_P(PictureListTest, MirroringDrawsReversedOnlyInDirect3D) {
    ASSERT_EQ(play->ShowPicture(At(0, 0, 0, 0)), 0);
    ASSERT_EQ(play->ShowPicture(At(20, 0, 0, 1)), 1);
    // Clears the back buffer so that the dots read below come from the pictures alone.
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 0);
    play->DrawPictures(&BackBuffer, 0, 0);
    const testsupport::Picture shown = ReadSurface(&BackBuffer);
    // Column 1 lies in the left half of the image and column 6 in the right half. The second
    // picture starts at 20, so the same columns are 21 and 26 there.
    const uint32_t left = shown.At(1, 1), right = shown.At(6, 1);
    EXPECT_NE(left, right);
    // lpDTCon is set only when Direct3D draws. There the halves are swapped; with DirectDraw the
    // mirror flag has no effect on the drawn picture.
    EXPECT_EQ(shown.At(21, 1), lpDTCon ? right : left);
    EXPECT_EQ(shown.At(26, 1), lpDTCon ? left : right);
}

// Runs each picture list test once per back-end and names the runs after it, so a failure shows
// which one it came from.
INSTANTIATE_TEST_SUITE_P(Backends, PictureListTest, ::testing::Values(kD3D32, kDD32),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace

}  // namespace testsupport::modes
