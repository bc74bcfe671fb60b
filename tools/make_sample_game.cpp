// make_sample_game GAME_DIR: makes the sample game's folder tree, pictures, sounds, music and
// project data (default\ and data\ with the database, common palette, world map, system data and
// stages). A folder that an older version of this tool made (or any folder without its version
// stamp) gets everything the tool writes replaced; the saves under user_data\ stay. A folder made
// by this version is left as it is. Either gets the options a player starts with when it has no
// options file; an older one's kept options file gets the saving of cleared plays turned on where that
// version's System.ini turned it on at every start.
#include <cstdio>
#include <filesystem>

#include "platform/Text.h"
#include "res/SampleProject.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_game GAME_DIR\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "make_sample_game: cannot use %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    const int before = res::ReadSampleGameVersion();
    std::string note;
    const std::string failed = res::WriteSampleGame(&note);
    if (!note.empty()) std::fprintf(stderr, "make_sample_game: %s\n", platform::SjisToUtf8(note).c_str());
    if (!failed.empty()) {
        std::fprintf(stderr, "make_sample_game: cannot write %s\n", failed.c_str());
        return 1;
    }
    if (before != res::SAMPLE_GAME_VERSION)
        std::printf("make_sample_game: wrote the sample game (version %d) in %s\n", res::SAMPLE_GAME_VERSION, argv[1]);
    return 0;
}
