// The player as a whole: start-up opens the sound, the close stops the music, and the trace that
// the environment names shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"

namespace testsupport {

namespace {

TEST(SoundInThePlayer, TheCloseStopsTheMusicAndTheTraceSaysWhen) {
    TempFolder game;
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game / "System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    EXPECT_EQ(RunPlayerToItsEnd({"--game-dir", game.Path()},
                                {{"SDL_VIDEODRIVER", "dummy"},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"PLAYER_SOUND_TRACE", game / "trace.txt"}},
                                10, game / "stderr.txt"),
              0)
        << ReadTextFile(game / "stderr.txt");
    const std::string trace = ReadTextFile(game / "trace.txt");
    // The title asks for its music in the first frame (none stops what plays). The close stops
    // the music; the game thread may poll a frame or two more while the window thread closes.
    const size_t firstEnd = trace.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << trace;
    EXPECT_EQ(trace.substr(0, 6), "0 bgm ") << trace;
    const std::string last = trace.substr(firstEnd + 1);
    const size_t space = last.find(' ');
    ASSERT_NE(space, std::string::npos) << trace;
    EXPECT_GE(std::atoi(last.substr(0, space).c_str()), 9);
    EXPECT_EQ(last.substr(space), " bgm stop\n");
    EXPECT_EQ(ReadTextFile(game / "Report_Game.txt").find("DSInit Err"), std::string::npos);
}

}  // namespace

}  // namespace testsupport
