// make_sample_game GAME_DIR: makes the sample game's folder tree and pictures in GAME_DIR.
#include <cstdio>
#include <filesystem>

#include "platform/Files.h"
#include "records/Database.h"
#include "res/SampleBitmaps.h"
#include "sysdata/Paths.h"
#include "sysdata/SystemData.h"

namespace {

template <typename T>
bool WriteDbList(const char* path, CheckedVector<T>& list) {
    if (platform::ProjectPathExists(path)) return true;
    return WriteDataFile(path, [&](FILE* fp) { return WriteList(fp, list); }) != 0;
}

// The built-in database of a new project; lists the game already has stay.
bool WriteDatabase() {
    if (!platform::IsProjectFolder("data\\database")) platform::CreateProjectFolder("data\\database");
    cDatabase db;
    return WriteDbList("data\\database\\AnimeSet.dat", db.m_vAnimeSet) &&
           WriteDbList("data\\database\\Anime.dat", db.m_vAnime) &&
           WriteDbList("data\\database\\Bmp_CharaExc.dat", db.m_vBmpCharaExc) &&
           WriteDbList("data\\database\\SwordType.dat", db.m_vSwordType) &&
           WriteDbList("data\\database\\Effect.dat", db.m_vEffect) &&
           WriteDbList("data\\database\\CharaEffect.dat", db.m_vCharaEffect) &&
           WriteDbList("data\\database\\ScrEffect.dat", db.m_vScrEffect) &&
           WriteDbList("data\\database\\Picture.dat", db.m_vPicture) &&
           WriteDbList("data\\database\\Sound.dat", db.m_vSound) && WriteDbList("data\\database\\Bgm.dat", db.m_vBgm);
}

}  // namespace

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
    // A new project's system data; one the game already has stays.
    nDataVersion = DATA_VERSION;
    if (!platform::ProjectPathExists(PathTable[PATH_SYSTEM_DAT])) {
        cSystemData systemData;
        if (!systemData.SaveToFile(PathTable[PATH_SYSTEM_DAT])) {
            std::fprintf(stderr, "make_sample_game: cannot write %s\n", PathTable[PATH_SYSTEM_DAT]);
            return 1;
        }
    }
    // Played in a window, without the drawing-mode question; a System.ini the game has stays.
    static const char kSystemIni[] = "Direct3D=1\r\nWindowMode=1\r\nExit\r\n";
    if (!platform::ProjectPathExists("System.ini") &&
        !platform::WriteFileSafely("System.ini", kSystemIni, sizeof kSystemIni - 1)) {
        std::fprintf(stderr, "make_sample_game: cannot write System.ini\n");
        return 1;
    }
    if (!WriteDatabase()) {
        std::fprintf(stderr, "make_sample_game: cannot write the database\n");
        return 1;
    }
    return 0;
}
