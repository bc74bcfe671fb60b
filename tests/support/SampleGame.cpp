#include "support/SampleGame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "records/DataRecord.h"
#include "res/SampleProject.h"
#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "sysdata/OptionData.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

std::string Tool() { return BuildDir() + "/tools/make_sample_game"; }

// The folder that holds the sample written by this build of the tool, named after the tool's file, so
// that a new build writes its own; "" when the tool cannot be found.
std::string CacheFolder() {
    struct stat tool{};
    if (stat(Tool().c_str(), &tool) != 0) return "";
    return BuildDir() + "/sample_game_cache/" + std::to_string(res::SAMPLE_GAME_VERSION) + "-" +
           std::to_string(tool.st_ino) + "-" + std::to_string(tool.st_size) + "-" +
           std::to_string(tool.st_mtim.tv_sec) + "." + std::to_string(tool.st_mtim.tv_nsec);
}

// Runs the tool into folder.
bool RunTool(const std::string& folder, const std::string& outputPath, std::string* why, std::string* told) {
    ChildProcess tool;
    if (!tool.Start(Tool(), {folder}, {}, outputPath)) {
        if (why) *why = "cannot start " + Tool();
        return false;
    }
    std::string out;
    const int code = tool.Wait(&out);
    if (told) *told = out + ReadTextFile(outputPath);
    if (code == 0) return true;
    if (why) *why = "make_sample_game ended with " + std::to_string(code) + ": " + out + ReadTextFile(outputPath);
    return false;
}

// The cache folder, written by the tool when it is not there yet. Tests run side by side: each
// writes into a folder of its own, renamed into place whole, and the first one there is kept.
std::string FilledCache(std::string* why) {
    const std::string cache = CacheFolder();
    std::error_code error;
    if (cache.empty() || fs::is_directory(cache, error)) return cache;
    const fs::path parent = fs::path(cache).parent_path();
    fs::create_directories(parent, error);
    std::string pattern = (parent / ".writing.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return "";
    const std::string output = pattern + ".txt";
    const bool written = RunTool(pattern, output, why, nullptr);
    std::remove(output.c_str());
    if (written && std::rename(pattern.c_str(), cache.c_str()) == 0) {
        // Earlier builds' samples go.
        for (const auto& entry : fs::directory_iterator(parent, error))
            if (entry.path() != cache && entry.path().filename().string()[0] != '.') fs::remove_all(entry.path(), error);
    }
    fs::remove_all(pattern, error);
    return written && fs::is_directory(cache, error) ? cache : "";
}

bool IsEmptyFolder(const std::string& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && fs::is_empty(folder, error) && !error;
}

bool CopyCache(const std::string& folder) {
    const std::string cache = FilledCache(nullptr);
    std::error_code error;
    if (!cache.empty()) fs::copy(cache, folder, fs::copy_options::recursive, error);
    return !cache.empty() && !error;
}

}  // namespace

std::string WriteSampleGame() {
    if (!IsEmptyFolder(".") || !CopyCache(".")) return res::WriteSampleGame();
    // As the writer leaves it.
    nDataVersion = DATA_VERSION;
    return "";
}

std::string MakeSampleGame(const std::string& folder, std::string* told) {
    if (told) told->clear();
    if (IsEmptyFolder(folder) && CopyCache(folder)) return "";
    std::string why;
    return RunTool(folder, folder + "/tool.txt", &why, told) ? "" : why;
}

bool MakeEarlierSample(int version, const std::string& systemIni, cOptionData& options) {
    const std::string stamp = std::to_string(version) + "\r\n";
    return platform::WriteFileSafely(res::SAMPLE_VERSION_FILE, stamp.data(), stamp.size()) &&
           platform::WriteFileSafely("System.ini", systemIni.data(), systemIni.size()) &&
           options.SaveToFile("user_data\\Option.dat") != 0;
}

}  // namespace testsupport
