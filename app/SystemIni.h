// System.ini: the display and player switches a user may change by hand. Read once at start-up;
// the player never writes it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sysdata/SystemIniEntry.h"

// Positions in the key list.
enum SystemIniKey {
    SYSINI_DIRECT3D = 0,
    SYSINI_WINDOWMODE = 1,
    SYSINI_BPP = 2,
    SYSINI_VSYNC = 3,
    SYSINI_D3D_FONTCACHE = 4,
    SYSINI_DD_FONTCACHE = 5,
    SYSINI_DD_VIDEOSTRETCH = 6,
    SYSINI_SHOWFPS = 7,
    SYSINI_FREESTAGE = 8,
    SYSINI_ENGLISH = 9,
    SYSINI_MIDI_DIRECTMUSIC = 10,
    SYSINI_KEY_COUNT = SYSTEM_INI_KEY_COUNT,
};

constexpr size_t SYSINI_STAGE_BUFFER = 260;  // FreeStage holds 2 to 259 characters
constexpr size_t SYSINI_TEXT_BUFFER = 2048;  // keys and values are cut at 2047 bytes
constexpr int SYSINI_MAX_LINES = 10000;

struct cSystemIni {
    int m_nDirect3D = 0;
    int m_nWindowMode = 0;
    int m_nBpp = 0;
    int m_nVSync = 0;
    int m_nD3DFontCache = 0;
    int m_nDDFontCache = 0;
    int m_nDDVideoStretch = 0;
    int m_nShowFps = 0;
    int m_nEnglish = 0;
    int m_nMidiDirectMusic = 0;
    std::string m_strFreeStage;
    int m_bReplayOnGiven = 0, m_nReplayOn = 0;
    int m_bReplayAutoSaveGiven = 0, m_nReplayAutoSave = 0;
    int m_bReplayOrderGiven = 0, m_nReplayOrder = 0;
    int m_bReplayMsgProgressGiven = 0, m_nReplayMsgProgress = 0;
};

extern cSystemIni g_SystemIni;

// The player's own dialogs and questions speak English (English=1).
inline bool InEnglish() { return g_SystemIni.m_nEnglish != 0; }

void SetSystemIniDefaults(cSystemIni& ini, const std::vector<SystemIniEntry>& keys);
// 1 read, 0 failed (cannot open, or no "Exit" line before the end).
int LoadSystemIni(const char* fileName, cSystemIni& ini, const std::vector<SystemIniEntry>& keys);
// The reader itself over a byte source that returns -1 at the end.
int ReadSystemIni(const std::function<int()>& nextByte, cSystemIni& ini, const std::vector<SystemIniEntry>& keys);
int ReadSystemIniText(std::string_view text, cSystemIni& ini, const std::vector<SystemIniEntry>& keys);
