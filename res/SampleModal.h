// A sample stage of the things that stop the game: the hero opens, on its buttons, a message that
// waits for OK, a two-way question whose answer it keeps and shows, a game wait of a second, a
// picture shown for a second, and a stage clear (whose tally may award extra lives). A character
// beside it carries an item, whose icon blinks over it.
#pragma once

class cStageData;

namespace res {

constexpr const char* SAMPLE_MODAL_STAGE_FILE = "data\\lvd7\\pause.lvd7_1010";

constexpr int MODAL_STAGE_WIDTH = 20, MODAL_STAGE_HEIGHT = 15;
constexpr int MODAL_HERO_X = 4;
// The cell column of the character that carries the stage's item, standing on the ground.
constexpr int MODAL_CARRIER_X = 9;
// The question's two answers: the first is the default, the second goes down one row.
constexpr int MODAL_ANSWER_FIRST = 10, MODAL_ANSWER_SECOND = 20;
// The stage variable that keeps the answer.
constexpr int MODAL_ANSWER_VAR = 1;
// Tenths of a second of the game wait, the picture and the answer's timed message.
constexpr int MODAL_WAIT_TENTHS = 10;
// The common palette's picture the stage shows.
constexpr int MODAL_PICTURE = 1;

// The hero's buttons (key-condition numbers): 2 the picture, 3 the question, 4 the message,
// 5 the game wait, 6 the stage clear.
void MakeSampleModalStage(cStageData& stage);

}  // namespace res
