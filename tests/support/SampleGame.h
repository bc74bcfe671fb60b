// The sample game for the tests that play it. Writing it (pictures, sounds, music) costs seconds,
// and every writing of one build gives the same bytes: the first test of a build that asks for it
// has tools/make_sample_game write it into the build folder, and every test copies that.
#pragma once
#include <string>

namespace testsupport {

// As res::WriteSampleGame() into the current folder: "" when done, else what could not be written.
// A folder that holds anything is left to the writer itself, which keeps what the player saved.
std::string WriteSampleGame();

// The sample game as tools/make_sample_game writes it into folder: "" when done, else why not.
std::string MakeSampleGame(const std::string& folder);

}  // namespace testsupport
