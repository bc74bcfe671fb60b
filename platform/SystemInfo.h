// Facts about the machine for the system report and the display start: operating system,
// processor, memory, disk, desktop and video driver.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Screen.h"

namespace platform {

struct OsFacts {
    std::string strName;     // "Linux 6.1.0-18-amd64 x86_64"
    std::string strVersion;  // the kernel's build text
    int nMajor = 0;
    int nMinor = 0;
};
OsFacts GetOsFacts();

struct CpuFacts {
    std::string strVendor;  // empty when unknown
    std::string strBrand;   // empty when the processor names no model
    int bMmx = 0, bSse = 0, bSse2 = 0, b3DNow = 0, b3DNowExt = 0;
    double dClockHz = 0;
};
// From /proc/cpuinfo (the first processor).
CpuFacts GetCpuFacts();
CpuFacts ParseCpuInfo(const std::string& text);

struct MemoryFacts {
    uint64_t nTotal = 0;         // physical memory
    uint64_t nAvailable = 0;
    uint64_t nVirtualTotal = 0;  // physical memory and swap
    uint64_t nVirtualFree = 0;
    bool bKnown = false;
};
// From /proc/meminfo.
MemoryFacts GetMemoryFacts();
MemoryFacts ParseMemInfo(const std::string& text);

constexpr uint64_t DISK_FREE_CAP = 2147483647;
// Free bytes available to the player on the file system of path (null: the working folder),
// capped at DISK_FREE_CAP; 0 when it cannot be found.
uint64_t GetDiskFreeBytes(const char* path);

struct DesktopMode {
    int nWidth = SCREEN_WIDTH;
    int nHeight = SCREEN_HEIGHT;
    int nBpp = 32;          // bytes per pixel × 8
    int nRefreshRate = 0;   // 0 when the driver does not say
};
// The desktop's mode, or the defaults above while the video subsystem is not running.
DesktopMode GetDesktopMode();

struct VideoFacts {
    std::string strDriver;    // SDL video driver ("" when video is not running)
    std::string strRenderer;  // the presenter's renderer ("" before it runs)
    int nSdlVersion = 0;      // major × 1000000 + minor × 1000 + patch
};
VideoFacts GetVideoFacts();

// The DirectX level the software texture device stands for: 9.
constexpr int DIRECTX_LEVEL = 9;

// Resident memory of this process in bytes (0 when unknown).
uint64_t GetResidentBytes();

}  // namespace platform
