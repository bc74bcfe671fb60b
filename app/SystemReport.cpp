/*
 * Describes the machine and the running display as lines in the report log, and answers a few
 * system queries for other code. WriteSystemReport covers the operating system, processor, memory,
 * disk and font, using the query functions here and the platform layer. ReportDisplayMode covers
 * the display and hands over to ReportDirect3D when lpDTCon is set. Both return 0 without querying
 * anything while the report log has no path. Nothing is stored here, so every call asks for the
 * facts again.
 */
#include "app/SystemReport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/Log.h"
#include "base/StrFormat.h"
#include "gfx/Display.h"
#include "platform/DialogUi.h"
#include "platform/SystemInfo.h"

namespace {

// A double, so the quotient keeps its fraction: 1610612736 bytes print as 1536.000MB.
constexpr double kBytesPerMB = 1048576.0;

// One usage flag that ReportDirect3D tests twice, as a surface and as a texture, with a label for
// each result.
struct UsageRow {
    const char* surfaceLabel;
    const char* textureLabel;
    uint32_t usage;
};
constexpr UsageRow kUsages[] = {
    {"AU-SU", "AU-TE", D3DUSAGE_AUTOGENMIPMAP}, {"DE-SU", "DE-TE", D3DUSAGE_DEPTHSTENCIL},
    {"DM-SU", "DM-TE", D3DUSAGE_DMAP},          {"DO-SU", "DO-TE", D3DUSAGE_DONOTCLIP},
    {"DY-SU", "DY-TE", D3DUSAGE_DYNAMIC},       {"NP-SU", "NP-TE", D3DUSAGE_NPATCHES},
    {"PO-SU", "PO-TE", D3DUSAGE_POINTS},        {"RT-SU", "RT-TE", D3DUSAGE_RTPATCHES},
    {"RE-SU", "RE-TE", D3DUSAGE_RENDERTARGET},  {"SO-SU", "SO-TE", D3DUSAGE_SOFTWAREPROCESSING},
    {"WR-SU", "WR-TE", D3DUSAGE_WRITEONLY},
};

// The trailing space separates the two results of a row, as in "AU-SU○ AU-TE× ". The last mark
// takes every failure other than the two named codes.
const char* FormatMark(HRESULT hr) {
    if (!Failed(hr)) return "○ ";
    if (hr == D3DERR_NOTAVAILABLE) return "× ";
    if (hr == D3DERR_INVALIDCALL) return "？ ";
    return "－ ";
}

bool ReportOpen() { return !ReportLogPath().empty(); }

}  // namespace

// A null or zero-sized text is skipped, and a name too long for the buffer is cut but still
// terminated.
void GetWindowsName(char* text, int textSize, int* major, int* minor) {
    const platform::OsFacts os = platform::GetOsFacts();
    if (text && textSize > 0) std::snprintf(text, static_cast<size_t>(textSize), "%s %s", os.strName.c_str(), os.strVersion.c_str());
    if (major) *major = os.nMajor;
    if (minor) *minor = os.nMinor;
}

int IsOsVersionAtLeast(int, int) { return 1; }

void GetCpuName(CpuInfo* info) {
    if (!info) return;
    // Clearing first leaves no stray bytes behind the strings; this works because CpuInfo holds
    // only plain data, and a std::string member would break it.
    std::memset(info, 0, sizeof *info);
    const platform::CpuFacts cpu = platform::GetCpuFacts();
    std::snprintf(info->szBrand, sizeof info->szBrand, "%s", cpu.strBrand.c_str());
    std::snprintf(info->szVendor, sizeof info->szVendor, "%s", cpu.strVendor.c_str());
    info->bMmx = cpu.bMmx;
    info->bSse = cpu.bSse;
    info->bSse2 = cpu.bSse2;
    info->b3DNow = cpu.b3DNow;
    info->b3DNowExt = cpu.b3DNowExt;
    info->dClockHz = cpu.dClockHz;
}

// The kernel already measured the clock: no second of busy waiting at start.
double MeasureCpuClock() { return platform::GetCpuFacts().dClockHz; }

int64_t GetDiskFreeBytes(const char* path) { return static_cast<int64_t>(platform::GetDiskFreeBytes(path)); }

void GetVideoMemoryMB(int* totalMB, int* freeMB) {
    if (totalMB) *totalMB = 0;
    if (freeMB) *freeMB = 0;
}

int GetDdiVersion() { return platform::DIRECTX_LEVEL; }

int WriteSystemReport() {
    if (!ReportOpen()) return 0;
    char os[512];
    GetWindowsName(os, sizeof os, nullptr, nullptr);
    ReportLog("OS : %s", os);
    CpuInfo cpu;
    GetCpuName(&cpu);
    // Hertz become whole megahertz with the fraction dropped: 3.2e9 prints as 3200.
    ReportLog("CPU : %s %s %d", cpu.szVendor, cpu.szBrand, static_cast<int>(cpu.dClockHz * 1e-6));
    const platform::MemoryFacts mem = platform::GetMemoryFacts();
    // When the memory facts are unknown all four lines are left out, so the log shows no made-up
    // numbers.
    if (mem.bKnown) {
        ReportLog("Mem Total : %.3fMB", mem.nTotal / kBytesPerMB);
        ReportLog("Mem Free : %3.fMB", mem.nAvailable / kBytesPerMB);
        ReportLog("Vir Total : %.3fMB", mem.nVirtualTotal / kBytesPerMB);
        ReportLog("Vir Free : %3.fMB", mem.nVirtualFree / kBytesPerMB);
    }
    ReportLog("HD Free : %3.fMB", static_cast<double>(GetDiskFreeBytes(nullptr)) / kBytesPerMB);
    const platform::DesktopMode desktop = platform::GetDesktopMode();
    ReportLog("Display : (%d,%d)", desktop.nWidth, desktop.nHeight);
    const platform::SystemFontFacts font = platform::GetSystemFontFacts();
    std::string fontLine;
    StrFormat(fontLine, "System Font : %s (%d,%d) %u", font.strFace.c_str(), font.nWidth, font.nHeight,
              font.nPitchAndFamily);
    ReportLogText(fontLine.c_str());
    return 1;
}

// The mode and depth lines print globals as they stand at the call, so the display has to be set
// up beforehand. The return value tells only whether the log was open, not whether the Direct3D
// part was written.
int ReportDisplayMode(int withTable) {
    if (!ReportOpen()) return 0;
    ReportLogText(g_nDDWindowMode ? "Mode : Window" : "Mode : Fullscreen");
    ReportLog("Bpp : %d", g_nDDBpp);
    const platform::VideoFacts video = platform::GetVideoFacts();
    const platform::DesktopMode desktop = platform::GetDesktopMode();
    ReportLog("Video : %s %s", video.strDriver.c_str(), video.strRenderer.c_str());
    ReportLog("Desktop : (%d,%d) %dbpp %dHz", desktop.nWidth, desktop.nHeight, desktop.nBpp, desktop.nRefreshRate);
    if (lpDD) ReportLog("RR : %u", static_cast<unsigned>(desktop.nRefreshRate));
    if (lpDTCon) ReportDirect3D(withTable);
    return 1;
}

void ReportDirect3D(int withTable) {
    // This function can also be called directly, so it checks all three pointers itself and writes
    // nothing if one is missing.
    if (!lpD3D || !lpDevice || !lpDTCon) return;
    ReportLog("DirectX %d (software texture device)", GetDdiVersion());
    // The shift turns bytes into whole megabytes, rounding down. The figure belongs to the current
    // device, so it stands before the adapter loop.
    ReportLog("TextureMem : %dMB", static_cast<int>(lpDevice->GetAvailableTextureMem() >> 20));
    for (uint32_t a = 0; a < lpD3D->GetAdapterCount(); ++a) {
        ReportLog("---デバイス%d", static_cast<int>(a));
        D3DADAPTER_IDENTIFIER9 id;
        // A failed query drops only its own lines; the adapter's capabilities and table are still
        // tried.
        if (!Failed(lpD3D->GetAdapterIdentifier(a, 0, &id))) {
            ReportLog("Description : %s", id.Description);
            // Only the low 32 bits of the version are printed, as a signed number:
            // 0x0000000A00010002 gives 65538.
            ReportLog("Driver : %s %d", id.Driver, static_cast<int>(static_cast<int32_t>(id.DriverVersion & 0xFFFFFFFF)));
        }
        D3DCAPS9 caps;
        if (!Failed(lpD3D->GetDeviceCaps(a, lpDTCon->DeviceType, &caps))) {
            ReportLog("TextureMaxSize : (%d,%d)", static_cast<int>(caps.MaxTextureWidth), static_cast<int>(caps.MaxTextureHeight));
            ReportLog("TextureMaxBlend : (%d,%d)", static_cast<int>(caps.MaxTextureBlendStages),
                      static_cast<int>(caps.MaxSimultaneousTextures));
            // A capability name appears only when its bit is set, so a missing name means the bit
            // is clear or the query failed.
            if (caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ReportLogText("D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD");
            if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) ReportLogText("D3DPTEXTURECAPS_POW2");
            if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ReportLogText("D3DPTEXTURECAPS_SQUAREONLY");
            if (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) ReportLogText("D3DCAPS2_DYNAMICTEXTURES");
        }
        // The table costs 22 format checks per adapter, two for each of the 11 rows, hence the
        // switch.
        if (!withTable) continue;
        // The back buffer format serves as both the display format and the format tested, so the
        // marks say nothing about other texture formats.
        const D3DFORMAT display = lpDTCon->BackBufferFormat;
        for (const UsageRow& row : kUsages) {
            std::string line = row.surfaceLabel;
            // A failing result is an expected answer here: it becomes a mark in the line and does
            // not stop the loop.
            line += FormatMark(lpD3D->CheckDeviceFormat(a, lpDTCon->DeviceType, display, row.usage, D3DRTYPE_SURFACE, display));
            line += row.textureLabel;
            line += FormatMark(lpD3D->CheckDeviceFormat(a, lpDTCon->DeviceType, display, row.usage, D3DRTYPE_TEXTURE, display));
            ReportLogText(line.c_str());
        }
    }
}
