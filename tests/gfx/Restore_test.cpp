// Recovery after a lost display and message boxes over a full screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Log.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "gfx/Restore.h"
#include "gfx/SpriteBatch.h"
#include "gfx/Surface.h"
#include "gfx/Bitmap.h"
#include "platform/MessageBox.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/GoldenImage.h"

namespace {

using testsupport::DisplayRun;
using testsupport::GfxFolder;
using testsupport::Picture;
using testsupport::ReadSurface;

// A frame made of a picture from a file, a render target drawn by its owner and a line of text.
struct Scene {
    // The two surfaces recover differently: a restore reloads this one from its file, whereas the
    // target comes back with bLost set and its owner must draw it again.
    DDSURFACEDATA file{};
    DDSURFACEDATA target{};
    cFont font;

    // Needs a started display and a built font table, and SetEntries first if the colours matter.
    // A failed assertion leaves only this function, so the calling test goes on.
    void Create() {
        InitSurfaceData(&file);
        InitSurfaceData(&target);
        ASSERT_EQ(DDCreateSurfaceFromFile(&file, "bmp\\Pic.bmp", 1, 32, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 1,
                                          0, 0, 0),
                  0);
        ASSERT_TRUE(DDCreateSurface(&target, 64, 32, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
        DrawTarget();
        const FONTTABLE& t = FontTable[1];
        font.Create(t.szFace, t.nWidth, t.nHeight, t.nPitch, t.nLinePitch, t.nPalNum, 0, nullptr, 0, 0, nullptr, 1);
    }
    void DrawTarget() {
        DDFillRect(&target, 0, 0, 64, 32, 20);
        DDFillRect(&target, 8, 8, 16, 16, 21);
        // Clearing the mark is the owner's task once the content is drawn. Without it Frame would
        // redraw the target every time.
        target.bLost = 0;
    }
    Picture Frame() {
        // Must come before the target is copied to the back buffer, otherwise the first frame
        // after a recovery would show lost content.
        if (target.bLost) DrawTarget();
        // Starts from opaque black so that nothing of an earlier frame can make two pictures
        // differ or agree by chance.
        lpDevice->ColorFill(BackBuffer.lpDT->lpSurface, nullptr, 0xFF000000u);
        DDBltFast(&BackBuffer, 10, 10, 48, 40, &file, 0, 0, 1);
        DDBltFast(&BackBuffer, 100, 10, 64, 32, &target, 0, 0, 1);
        font.DrawText(&BackBuffer, 10, 100, "Score 123 あいう", 1);
        return ReadSurface(&BackBuffer);
    }
    // Uses the display's objects, so a Scene has to be declared after its DisplayRun and is then
    // destroyed before it.
    ~Scene() {
        font.Release();
        DDReleaseSurface(&file);
        DDReleaseSurface(&target);
    }
};

void SetEntries() {
    std::memset(PaletteEntries, 0, sizeof(PaletteEntries));
    PaletteEntries[20] = {0, 0, 200, 0};
    PaletteEntries[21] = {0, 220, 0, 0};
    PaletteEntries[241] = {255, 255, 255, 0};
    // The backup gets the same colours, so the two arrays agree when a test begins.
    std::memcpy(PaletteBackup, PaletteEntries, sizeof(PaletteEntries));
}

class RestoreD3D : public ::testing::Test {
protected:
    void SetUp() override {
        res::BmpImage pic = testsupport::SolidBmp(48, 40, 24, 0xC08040);
        folder.WriteBmp("bmp/Pic.bmp", pic);
        BuildFontTable();
    }
    GfxFolder folder;
};

TEST_F(RestoreD3D, LossMidSequenceGivesTheSameFramesAfterRecovery) {
    DisplayRun run(1, 32, 0);
    ASSERT_TRUE(run.Started());
    SetEntries();
    DDSetTransmitRGB(255, 0, 255);
    {
        Scene scene;
        scene.Create();
        const Picture before = scene.Frame();
        // The points sample each part of the frame. (20, 20) lies in the file picture placed at
        // (10, 10). (101, 11) is pixel (1, 1) of the target, entry 20 with blue 200 = 0xC8. (110,
        // 20) is its pixel (10, 10), inside the square of entry 21 with green 220 = 0xDC.
        EXPECT_EQ(before.At(20, 20), 0xFFC08040u);
        EXPECT_EQ(before.At(101, 11), 0xFF0000C8u);
        EXPECT_EQ(before.At(110, 20), 0xFF00DC00u);
        EXPECT_GT(before.Count(0xFF000000u), 48 * 40 + 64 * 32);
        before.WritePng("restore_before");

        // Lost in the middle of a frame: a batch open, the scene begun.
        DDBeginScene();
        DDBeginSpriteBatch(0);
        DDBltFast(&BackBuffer, 0, 0, 48, 40, &scene.file, 0, 0, 1);
        lpDevice->MarkLost();
        // The present must report the loss with 0 although a batch and the scene are still open.
        EXPECT_EQ(DDPresent(60, 0, 0), 0);

        EXPECT_EQ(DDRestoreSurface(), 1);
        EXPECT_EQ(lpDevice->TestCooperativeLevel(), D3D_OK);
        EXPECT_EQ(scene.file.bLost, 0);
        // Still marked at this point: the restore cannot know what the owner had drawn. The next
        // Frame redraws it and clears the mark.
        EXPECT_EQ(scene.target.bLost, 1);
        EXPECT_NE(scene.file.lpDT->lpTexture, nullptr);
        EXPECT_NE(scene.file.lpDT->lpPalIndex, nullptr);  // palette numbers survive the reload
        const Picture after = scene.Frame();
        after.WritePng("restore_after");
        EXPECT_EQ(after.argb, before.argb);
        EXPECT_EQ(scene.target.bLost, 0);
    }
}

TEST_F(RestoreD3D, WorkingDeviceIsLeftAlone) {
    DisplayRun run(1, 32, 0);
    ASSERT_TRUE(run.Started());
    Scene scene;
    scene.Create();
    // The addresses are kept to compare later: an unchanged pointer shows that the object was not
    // released and created anew.
    IDirect3DTexture9* texture = scene.file.lpDT->lpTexture;
    IDirect3DSurface9* back = BackBuffer.lpDT->lpSurface;
    // The length of the list shows whether recovery registers a surface twice or drops one.
    const size_t listSize = RestoreList.size();
    // A full-screen re-activation asks although nothing was lost.
    EXPECT_EQ(DDRestoreSurface(), 1);
    EXPECT_EQ(scene.file.lpDT->lpTexture, texture);
    EXPECT_EQ(BackBuffer.lpDT->lpSurface, back);
    EXPECT_EQ(scene.target.bLost, 0);
    EXPECT_EQ(RestoreList.size(), listSize);
    // Two losses in a row: the second restore finds nothing released twice.
    lpDevice->MarkLost();
    EXPECT_EQ(DDRestoreSurface(), 1);
    lpDevice->MarkLost();
    EXPECT_EQ(DDRestoreSurface(), 1);
    EXPECT_EQ(RestoreList.size(), listSize);
    EXPECT_NE(folder.DebugLog().find("Restore Out"), std::string::npos);
}

TEST_F(RestoreD3D, DeviceNotReadyReturnsZeroUntilTheUserIsBack) {
    DisplayRun run(1, 32, 0);
    ASSERT_TRUE(run.Started());
    Scene scene;
    scene.Create();
    lpDevice->MarkLost();
    // Keeps the device lost across restore attempts, as when the user is still in another program.
    // The restore succeeds once the knob is set back.
    DTTestKnobs().bHoldDeviceLost = true;
    EXPECT_EQ(DDRestoreSurface(), 0);
    EXPECT_EQ(DDRestoreSurface(), 0);  // released objects are not released again
    // The first failed attempt has already let the texture go, so until a restore succeeds the
    // file surface has nothing to draw from.
    EXPECT_EQ(scene.file.lpDT->lpTexture, nullptr);
    EXPECT_NE(folder.DebugLog().find("復旧失敗"), std::string::npos);
    DTTestKnobs().bHoldDeviceLost = false;
    EXPECT_EQ(DDRestoreSurface(), 1);
    EXPECT_NE(scene.file.lpDT->lpTexture, nullptr);
    EXPECT_EQ(scene.file.bLost, 0);
}

TEST(RestoreDD, NothingLostTouchesNothingAndMarkedSlotsComeBack) {
    GfxFolder folder;
    DisplayRun run(0, 8);
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(DDRestoreSurface(), 1);
    EXPECT_NE(folder.DebugLog().find("DDではDDRestoreSurfaceは未対応"), std::string::npos);
    // Changes the arrays alone. The display palette keeps its old colours, which lets the checks
    // below tell whether DDRestore has written it.
    SetEntries();
    EXPECT_TRUE(DDRestore());
    PALETTEENTRY shown[256];
    lpDDPalette->GetEntries(0, 256, shown);
    EXPECT_NE(shown[241].peRed, 255);  // nothing lost: the palette was not touched
    // The mark is set by hand in place of a real loss. It makes DDRestore clear the mark and send
    // the palette to the display again, so entry 241 turns white.
    PrimarySD.bLost = 1;
    EXPECT_TRUE(DDRestore());
    EXPECT_EQ(PrimarySD.bLost, 0);
    lpDDPalette->GetEntries(0, 256, shown);
    EXPECT_EQ(shown[241].peRed, 255);
}

TEST(DialogMode, BoxesAnswerAndTheCursorIsHiddenAgain) {
    GfxFolder folder;
    // Answers the boxes without a user: No for a yes-no box and OK for the others, so that the
    // test cannot hang waiting for a click.
    platform::SetMessageBoxResponder(
        [](const std::string&, const std::string&, unsigned type) { return type == MB_YESNO ? IDNO : IDOK; });
    {
        DisplayRun run(1, 32, 1);
        EXPECT_EQ(DDSetDialogMode(1), 1);
        EXPECT_EQ(DDCursorCountForTest(), 0);  // windowed: no switch
        EXPECT_EQ(DDMesBox("続けますか", "確認", MB_YESNO), IDNO);
    }
    {
        DisplayRun run(1, 32, 0);
        EXPECT_EQ(DDMesBox("エラー", "x", MB_OK), IDOK);
        // The count works like that of ShowCursor, where the cursor is hidden while it is below
        // zero. Over a full screen the box needs the cursor, and it has to be hidden again
        // afterwards.
        EXPECT_LT(DDCursorCountForTest(), 0);
        EXPECT_EQ(DDMesBox("続けますか", "確認", MB_YESNO), IDNO);
    }
    // Takes the responder out again so that it does not answer boxes in later tests of the same
    // program.
    platform::SetMessageBoxResponder(nullptr);
}

}  // namespace
