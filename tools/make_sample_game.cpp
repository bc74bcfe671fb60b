// make_sample_game GAME_DIR: makes the sample game's folder tree, pictures and project data
// (default\ and data\ with the database, common palette, world map, system data and a stage).
#include <cstdio>
#include <filesystem>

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
    const std::string failed = res::WriteSampleGame();
    if (!failed.empty()) {
        std::fprintf(stderr, "make_sample_game: cannot write %s\n", failed.c_str());
        return 1;
    }
    return 0;
}
