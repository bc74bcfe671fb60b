/*
 * Gathers facts about the machine from uname, the /proc text files, statvfs and SDL, and returns
 * them as plain structs by value. Processor and memory facts take two steps: a file is read whole
 * into a string, then a parser that touches no system state picks out the fields, so it can be run
 * on any text. A source that cannot be read raises no error; the caller gets the struct's defaults
 * or 0. Nothing is cached, so each call asks the system again.
 */
#include "platform/SystemInfo.h"

#include <SDL2/SDL.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Presenter.h"

namespace platform {
namespace {

// An unreadable file gives an empty string, which the parsers turn into default facts. The stream
// is copied to its end because /proc files report no useful size in advance.
std::string ReadWholeFile(const char* path) {
    std::ifstream in(path);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Compares whole words, so "sse" is not found in a list that holds only "sse2".
bool HasWord(const std::string& list, const char* word) {
    std::istringstream words(list);
    std::string w;
    while (words >> w)
        if (w == word) return true;
    return false;
}

}  // namespace

OsFacts GetOsFacts() {
    OsFacts facts;
    struct utsname u;
    if (uname(&u) != 0) return facts;
    facts.strName = std::string(u.sysname) + " " + u.release + " " + u.machine;
    facts.strVersion = u.version;
    // Reading stops after the second number: "6.1.0-18-amd64" gives 6 and 1. A number that does
    // not parse keeps its default of 0.
    std::sscanf(u.release, "%d.%d", &facts.nMajor, &facts.nMinor);
    return facts;
}

CpuFacts ParseCpuInfo(const std::string& text) {
    CpuFacts facts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            // A blank line ends the first processor's block.
            if (Trim(line).empty() && !facts.strVendor.empty()) break;
            continue;
        }
        // The key is padded with tabs before the colon, so it must be trimmed before the exact
        // comparisons below.
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "vendor_id") facts.strVendor = value;
        else if (key == "model name") facts.strBrand = value;
        else if (key == "cpu MHz") facts.dClockHz = std::strtod(value.c_str(), nullptr) * 1e6;
        else if (key == "flags") {
            facts.bMmx = HasWord(value, "mmx");
            facts.bSse = HasWord(value, "sse");
            facts.bSse2 = HasWord(value, "sse2");
            facts.b3DNow = HasWord(value, "3dnow");
            facts.b3DNowExt = HasWord(value, "3dnowext");
        }
    }
    return facts;
}

CpuFacts GetCpuFacts() { return ParseCpuInfo(ReadWholeFile("/proc/cpuinfo")); }

MemoryFacts ParseMemInfo(const std::string& text) {
    MemoryFacts facts;
    uint64_t total = 0, available = 0, freeMem = 0, swapTotal = 0, swapFree = 0;
    bool haveAvailable = false;
    std::istringstream lines(text);
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        // Splitting at white space leaves the colon on the key, hence "MemTotal:" below. Lines
        // without a number in second place are skipped.
        if (!(fields >> key >> kb)) continue;
        const uint64_t bytes = kb * 1024;
        if (key == "MemTotal:") total = bytes;
        else if (key == "MemAvailable:") available = bytes, haveAvailable = true;
        else if (key == "MemFree:") freeMem = bytes;
        else if (key == "SwapTotal:") swapTotal = bytes;
        else if (key == "SwapFree:") swapFree = bytes;
    }
    // Without a total the other figures are dropped and bKnown stays false.
    if (total == 0) return facts;
    facts.bKnown = true;
    facts.nTotal = total;
    // Kernels that report no MemAvailable fall back to MemFree, which leaves out reclaimable cache
    // and so reads lower.
    facts.nAvailable = haveAvailable ? available : freeMem;
    facts.nVirtualTotal = total + swapTotal;
    facts.nVirtualFree = facts.nAvailable + swapFree;
    return facts;
}

MemoryFacts GetMemoryFacts() { return ParseMemInfo(ReadWholeFile("/proc/meminfo")); }

uint64_t GetDiskFreeBytes(const char* path) {
    struct statvfs fs;
    if (statvfs(path ? path : ".", &fs) != 0) return 0;
    // f_bavail counts blocks of f_frsize bytes open to unprivileged users; widening it first keeps
    // the product in 64 bits.
    const uint64_t bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    return bytes > DISK_FREE_CAP ? DISK_FREE_CAP : bytes;
}

DesktopMode GetDesktopMode() {
    DesktopMode mode;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return mode;
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) != 0) return mode;
    mode.nWidth = dm.w;
    mode.nHeight = dm.h;
    // SDL says 24 bits for a 32-bit desktop: the depth is the bytes per pixel.
    mode.nBpp = SDL_BYTESPERPIXEL(dm.format) * 8;
    // An unknown pixel format has 0 bytes per pixel, so the depth falls back to 32.
    if (mode.nBpp == 0) mode.nBpp = 32;
    mode.nRefreshRate = dm.refresh_rate;
    return mode;
}

VideoFacts GetVideoFacts() {
    VideoFacts facts;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver) facts.strDriver = driver;
    }
    facts.strRenderer = PresenterRendererName();
    SDL_version v;
    SDL_GetVersion(&v);
    // Version 2.26.5 becomes 2026005, so versions compare as plain integers.
    facts.nSdlVersion = v.major * 1000000 + v.minor * 1000 + v.patch;
    return facts;
}

uint64_t GetResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    // The second statm field counts pages: 1000 pages of 4096 bytes give 4096000.
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace platform
