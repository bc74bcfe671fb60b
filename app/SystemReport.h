// The system report: a description of the machine and, once the display runs, of the display,
// appended to the report log at every start; and the system queries other parts ask.
#pragma once
#include <cstdint>

struct CpuInfo {
    char szBrand[256];
    char szVendor[256];
    int bMmx, bSse, bSse2, b3DNow, b3DNowExt;
    double dClockHz;
};

int WriteSystemReport();
int ReportDisplayMode(int withTable);
// The Direct3D part of the display section (only while the Direct3D back-end runs).
void ReportDirect3D(int withTable);

// The operating system's name line and version numbers (each out may be null).
void GetWindowsName(char* text, int textSize, int* major, int* minor);
// The running system is always newer than the Windows versions the game tests for.
int IsOsVersionAtLeast(int major, int minor);
void GetCpuName(CpuInfo* info);
double MeasureCpuClock();
// Free bytes for the player on the drive of path (null: the working folder), capped at 2147483647.
int64_t GetDiskFreeBytes(const char* path);
// Video memory in MB; both 0 (there is no separate video memory to ask about).
void GetVideoMemoryMB(int* totalMB, int* freeMB);
// The display driver's DirectX level the display start needs: 9.
int GetDdiVersion();
