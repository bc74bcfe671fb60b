// The sample game for the tests that play it. Writing it (pictures, sounds, music) costs seconds,
// and every writing of one build gives the same bytes: the first test of a build that asks for it
// has tools/make_sample_game write it into the build folder, and every test copies that.
#pragma once
#include <string>

class cOptionData;

namespace testsupport {

// As res::WriteSampleGame() into the current folder: "" when done, else what could not be written.
// A folder that holds anything is left to the writer itself, which keeps what the player saved.
std::string WriteSampleGame();

// The sample game as tools/make_sample_game writes it into folder: "" when done, else why not. told,
// when given, receives what the tool said (nothing when the folder was empty and took a copy).
std::string MakeSampleGame(const std::string& folder, std::string* told = nullptr);

// The System.ini of the writers of versions 10 to 19: the window, and the key that turned the saving
// of cleared plays on at every start, whatever the options file held.
constexpr const char* kVersion19SystemIni =
    "Direct3D=1\r\nWindowMode=1\r\nShowFps=0\r\nReplay_AutomaticSave=1\r\nExit\r\n";
// Turns the sample in the current folder into what the writer of an earlier version left there: its
// version stamp and its System.ini, with the options the player kept since (user_data\Option.dat).
// False when a file could not be written.
bool MakeEarlierSample(int version, const std::string& systemIni, cOptionData& options);

}  // namespace testsupport
