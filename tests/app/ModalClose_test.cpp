// The whole player closing while a modal loop of the play runs: the loop's frames count towards
// PLAYER_EXIT_AFTER_FRAMES, and Escape ends the loop first; either way the player ends in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "records/StageData.h"
#include "res/SampleModal.h"
#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"

using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::ReadTextFile;
using testsupport::WriteTextFile;

namespace {

// The hero stops the game for five seconds when the fourth button (V) is pressed.
constexpr const char* kStage = "data\\lvd7\\wait.lvd7_1010";
constexpr uint8_t CMD_GAME_WAIT = 18;
// Five seconds: 300 frames of the pause thread's loop.
constexpr int32_t WAIT_TENTHS = 50;

int CountLines(const std::string& text) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TEST(ModalClose, TheExitCountAndEscapeEndAGameWaitOrAMessageAndThePlayerClosesInOrder) {
    struct Case {
        const char* what;
        const char* stage;  // button 4 makes the game wait, or opens a message that waits for OK
        const char* exitAfter;
        const char* script;
        int updatesBelow;  // play updates written before the close
    };
    const Case kCases[] = {
        {"the exit count reached inside the wait", kStage, "200", "", 200},
        {"Escape inside the wait", kStage, "2000", "150 down 27\n152 up 27\n", 150},
        {"the exit count reached while a message waits for OK", res::SAMPLE_MODAL_STAGE_FILE, "200", "", 200},
        {"Escape while a message waits for OK", res::SAMPLE_MODAL_STAGE_FILE, "2000", "150 down 27\n152 up 27\n", 150},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchFolder game;
        ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
        ASSERT_TRUE(testsupport::WriteTestStage(kStage, [](cStageData& stage) {
            testsupport::GiveHeroButton4Command(stage, CMD_GAME_WAIT, {WAIT_TENTHS});
        }));
        WriteTextFile(game.Path() + "/System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
        // The wait holds polls 101-401; the message all polls from 101 on.
        WriteTextFile(game.Path() + "/input.txt", std::string("100 down 86\n102 up 86\n") + c.script);

        std::string out;
        EXPECT_EQ(testsupport::RunPlayerToItsEnd({"--game-dir", game.Path(), c.stage},
                                                 {{"SDL_VIDEODRIVER", "dummy"},
                                                  {"PLAYER_INPUT_SCRIPT", game.Path() + "/input.txt"},
                                                  {"PLAYER_SEED", "3"},
                                                  {"PLAYER_STATE_HASH", game.Path() + "/hash.txt"}},
                                                 std::atol(c.exitAfter), game.Path() + "/stderr.txt", &out),
                  0)
            << ReadTextFile(game.Path() + "/stderr.txt");
        EXPECT_EQ(out, "testplay start 1\ntestplay end 1\n");
        const int updates = CountLines(ReadTextFile(game.Path() + "/hash.txt"));
        EXPECT_GT(updates, 0);
        EXPECT_LT(updates, c.updatesBelow) << "the close came while the game waited";
        const std::string report = ReadTextFile(game.Path() + "/Report_Game.txt");
        EXPECT_EQ(report.find("has not ended"), std::string::npos) << report;
    }
}

}  // namespace
