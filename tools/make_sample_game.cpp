// make_sample_game GAME_DIR: makes the sample game's folder tree, pictures and project data
// (default\ and data\ with the database, common palette, world map, system data and a stage).
#include <cstdio>
#include <filesystem>

#include "platform/Files.h"
#include "res/SampleBitmaps.h"
#include "res/SampleProject.h"
#include "sysdata/Paths.h"
#include "records/DataRecord.h"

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
    for (const std::string& folder : res::SampleGameFolders()) {
        if (!platform::IsProjectFolder(folder)) platform::CreateProjectFolder(folder);
    }
    std::vector<res::SampleFile> files = res::MakeSampleBitmaps();
    files.push_back(res::MakeSampleBlendTable());
    for (const res::SampleFile& f : files) {
        if (!platform::WriteFileSafely(f.path, f.bytes.data(), f.bytes.size())) {
            std::fprintf(stderr, "make_sample_game: cannot write %s\n", f.path.c_str());
            return 1;
        }
    }
    nDataVersion = DATA_VERSION;
    // Played in a window, without the drawing-mode question; a System.ini the game has stays.
    static const char kSystemIni[] = "Direct3D=1\r\nWindowMode=1\r\nExit\r\n";
    if (!platform::ProjectPathExists("System.ini") &&
        !platform::WriteFileSafely("System.ini", kSystemIni, sizeof kSystemIni - 1)) {
        std::fprintf(stderr, "make_sample_game: cannot write System.ini\n");
        return 1;
    }
    if (!res::WriteSampleProject()) {
        std::fprintf(stderr, "make_sample_game: cannot write the project data\n");
        return 1;
    }
    return 0;
}
