// Every stage of the sample game as a user meets it: played by the whole player headless from its
// stage file, each shows a sky or background of its own behind the stage and plays music.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "res/SampleDraw.h"
#include "res/SampleFloors.h"
#include "res/SampleModal.h"
#include "res/SampleProject.h"
#include "res/SampleRide.h"
#include "res/SampleScreenFx.h"
#include "res/SampleShots.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"
#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_stages_test {

using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

namespace {

constexpr int kFrames = 30;
// The stage's music slot in the sound trace's "bgm SLOT FILE" lines.
constexpr const char* kStageMusic = "bgm 6 ";
// The band of the screen between the status bar and the ground, where the sky shows.
constexpr int kSkyTop = 40, kSkyBottom = 300;

// The colour most dots of the sky's band show in the PNG, as 0xRRGGBB; -1 when it cannot be read.
long long MostSkyColour(const std::string& path) {
    SDL_Surface* png = IMG_Load(path.c_str());
    if (!png) return -1;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(png);
    if (!argb) return -1;
    std::map<uint32_t, int> dots;
    for (int y = kSkyTop; y < std::min(kSkyBottom, argb->h); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) ++dots[row[x] & 0xFFFFFF];
    }
    SDL_FreeSurface(argb);
    if (dots.empty()) return -1;
    return std::max_element(dots.begin(), dots.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

TEST(SampleStages, EveryStageShowsASkyBehindItAndPlaysMusic) {
    TempFolder game;
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game / "System.ini", "Direct3D=1\r\nWindowMode=1\r\nShowFps=0\r\nExit\r\n");
    std::vector<std::string> musicFiles;
    for (const res::SampleNamedFile& m : res::SampleMusicList())
        if (!m.file.empty()) musicFiles.push_back(m.file);

    std::vector<std::string> stages = {res::SAMPLE_STAGE_FILE,       res::SAMPLE_STAGE2_FILE,
                                       res::SAMPLE_SHOT_STAGE_FILE,  res::SAMPLE_RIDE_STAGE_FILE,
                                       res::SAMPLE_MODAL_STAGE_FILE, res::SAMPLE_DRAW_STAGE_FILE,
                                       res::SAMPLE_SCREENFX_STAGE_FILE, res::SAMPLE_FLOORS_STAGE_FILE,
                                       res::SAMPLE_STORY_STAGE_FILE};
    for (const char* file : res::SAMPLE_SERIES_FILES) stages.push_back(file);
    for (const char* file : res::SAMPLE_CHALLENGE_FILES) stages.push_back(file);
    for (const char* file : res::SAMPLE_MAP_STAGE_FILES) stages.push_back(file);
    for (size_t i = 0; i < stages.size(); ++i) {
        const std::string& stage = stages[i];
        SCOPED_TRACE(stage);
        const std::string run = game / ("run" + std::to_string(i));
        std::filesystem::create_directories(run);
        ASSERT_EQ(testsupport::RunPlayerToItsEnd({"--game-dir", game.Path(), stage},
                                                 {{"SDL_VIDEODRIVER", "dummy"},
                                                  {"SDL_AUDIODRIVER", "dummy"},
                                                  {"PLAYER_UNPACED", "1"},
                                                  {"PLAYER_FRAME_DUMP", run},
                                                  {"PLAYER_FRAME_DUMP_EVERY", std::to_string(kFrames - 5)},
                                                  {"PLAYER_SOUND_TRACE", run + "/sound.txt"}},
                                                 kFrames, run + "/stderr.txt"),
                  0)
            << ReadTextFile(run + "/stderr.txt");

        // The music it asked for: one of the game's pieces.
        std::string music;
        std::istringstream trace(ReadTextFile(run + "/sound.txt"));
        for (std::string line; std::getline(trace, line);) {
            const size_t at = line.find(kStageMusic);
            if (at != std::string::npos && music.empty()) music = line.substr(at + std::string(kStageMusic).size());
        }
        EXPECT_EQ(std::count(musicFiles.begin(), musicFiles.end(), music), 1) << "music '" << music << "'";

        // The last frame dumped shows a sky, not the black behind a stage without one.
        std::vector<std::string> frames;
        for (const auto& e : std::filesystem::directory_iterator(run))
            if (e.path().extension() == ".png") frames.push_back(e.path().string());
        ASSERT_FALSE(frames.empty());
        std::sort(frames.begin(), frames.end());
        const long long sky = MostSkyColour(frames.back());
        EXPECT_NE(sky, -1) << frames.back();
        EXPECT_NE(sky, 0) << "a black sky";
    }
}

}  // namespace

}  // namespace sample_stages_test
