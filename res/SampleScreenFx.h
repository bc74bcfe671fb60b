// The sample game's stage of screen effects: a character that, standing aside, shows a message and
// a picture for the whole stage, a sparkle on the hero, and then one screen effect after another:
// the picture pushed out to the right, a full turn, a blink, a mosaic and a zoom (both there and
// back). The database's screen-effect list carries the effects after the game's own.
#pragma once

class cDatabase;
class cStageData;

namespace res {

constexpr const char* SAMPLE_SCREENFX_STAGE_FILE = "data\\lvd7\\screenfx.lvd7_1010";

// Screen effects of the stage, numbered after the game's first one.
constexpr int SAMPLE_SCREENFX_FIRST = 2;
enum SampleScreenFx : int {
    SAMPLE_SCREENFX_MOVE = SAMPLE_SCREENFX_FIRST,  // (0, 0) to (640, 0) in a second
    SAMPLE_SCREENFX_ROTATE,                        // a full turn in a second
    SAMPLE_SCREENFX_BLINK,                         // hidden and shown by turns, six frames each
    SAMPLE_SCREENFX_MOSAIC,                        // blocks of 1 to 16 dots in a second
    SAMPLE_SCREENFX_ZOOM,                          // to twice the size in a second
};

// When the stage shows what, in frames from its start (a wait of 1.2 seconds after each effect of
// a second, 2.4 seconds after the effects that go there and back).
constexpr int SAMPLE_SCREENFX_MOVE_FRAMES = 60;
constexpr int SAMPLE_SCREENFX_STEP_FRAMES = 72;
// The message window's place on the screen (top-left, dots) and its text.
constexpr int SAMPLE_SCREENFX_MESSAGE_X = 64, SAMPLE_SCREENFX_MESSAGE_Y = 128;
constexpr const char* SAMPLE_SCREENFX_MESSAGE = "画面エフェクト";
// The message window's ID, for a message command that closes it.
constexpr int SAMPLE_SCREENFX_MESSAGE_ID = 1;

void AddSampleScreenFxDatabase(cDatabase& db);
void MakeSampleScreenFxStage(cStageData& stage);

}  // namespace res
